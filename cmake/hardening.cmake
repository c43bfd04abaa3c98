# Debian's hardening flags (dpkg-buildflags with hardening=+all), applied to
# every target so that a build from this tree matches a distribution build.

# PIE lets ASLR move the executable itself, not only its libraries.
# WebAssembly has no address space to randomise.
if(NOT EMSCRIPTEN)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()

# Full RELRO: relocations are resolved at start-up and the GOT is then made
# read-only, so it cannot be overwritten to redirect a call. Only ELF has them.
if(NOT WIN32 AND NOT EMSCRIPTEN)
  add_link_options(LINKER:-z,relro,-z,now)
endif()

# WebAssembly keeps return addresses out of reach of memory writes, and
# emscripten has no stack protector.
if(EMSCRIPTEN)
  add_compile_options(-Wformat -Wformat-security)
else()
  add_compile_options(-fstack-protector-strong -Wformat -Wformat-security)
endif()
# MinGW's stack checks live in libssp, which only the linker driver adds.
if(MINGW)
  add_link_options(-fstack-protector-strong)
endif()

# glibc fortifies calls only in optimised code, where the optimiser knows the
# sizes of the buffers, and older glibc versions warn (an error under -Werror)
# when asked to without -O; so only the optimised configurations get it.
# AddressSanitizer does not support fortification either (it misses or
# misreports faults inside fortified calls), so sanitizer builds, the fuzzing
# one among them, go without. CALC_FORTIFY tells the hardening test whether to
# look for fortified calls.
set(CALC_FORTIFY OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT CALC_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(CALC_FORTIFY ON)
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()
