# The same source gives the same bytes wherever it is built: no path of the
# machine that built it goes into the binaries, whether the source's (through
# __FILE__ in assertions, and debugging information) or the build folder's
# (moc's output lies there), and a Windows binary carries no time stamp,
# which MinGW's linker would otherwise write into its header.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
