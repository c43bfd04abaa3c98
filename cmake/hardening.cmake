# Debian's hardening flags (dpkg-buildflags with hardening=+all), applied to
# every target so that a build from this tree matches a distribution build.

# PIE lets ASLR move the executable itself, not only its libraries.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

# Full RELRO: relocations are resolved at start-up and the GOT is then made
# read-only, so it cannot be overwritten to redirect a call.
add_link_options(LINKER:-z,relro,-z,now)

add_compile_options(-fstack-protector-strong -Wformat -Wformat-security)

# glibc's fortified functions need the optimiser's object-size analysis and
# warn (an error under -Werror) when built without it, so Debug builds go
# without. AddressSanitizer does not support fortification either (it misses
# or misreports faults inside fortified calls), so the sanitizer and fuzzing
# builds go without as well.
if(NOT CALC_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
