# Cross-compiles for 32-bit x86, whose x87 unit is a second real 80-bit
# long double, with Debian's toolchain; tests run under qemu.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
debian_linux_cross(i686 i686-linux-gnu qemu-i386)
