# Cross-compiles for IBM Z, which is big-endian, with Debian's toolchain;
# tests run under qemu.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
debian_linux_cross(s390x s390x-linux-gnu qemu-s390x)
