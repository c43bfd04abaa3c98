# Cross-compiles for 32-bit ARM (hard-float) with Debian's toolchain; tests
# run under qemu.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
debian_linux_cross(arm arm-linux-gnueabihf qemu-arm)
