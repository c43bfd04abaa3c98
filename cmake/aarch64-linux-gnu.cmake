# Cross-compiles for 64-bit ARM with Debian's toolchain; tests run under qemu.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
debian_linux_cross(aarch64 aarch64-linux-gnu qemu-aarch64)
