# Cross-compiles for 64-bit RISC-V with Debian's toolchain; tests run under qemu.
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
debian_linux_cross(riscv64 riscv64-linux-gnu qemu-riscv64)
