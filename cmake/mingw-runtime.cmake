# MinGW's runtime DLLs, which Windows does not have: the C++ library, GCC's
# support library, POSIX threads and the stack protector's checks. Windows
# looks for DLLs in the .exe's folder first, so they go there.
set(calc_mingw_dlls)
foreach(dll IN ITEMS libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll libssp-0.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not have ${dll}")
  endif()
  list(APPEND calc_mingw_dlls ${path})
endforeach()

# Copies them, and any further files, beside target's .exe.
function(calc_copy_beside target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${calc_mingw_dlls} ${ARGN} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
