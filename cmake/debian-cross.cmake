# What every Linux cross toolchain here shares: Debian's <triplet>-gcc and
# -g++, the target's headers and libraries from /usr/<triplet>, the build
# machine's programs, and tests run by qemu-user against that same root.
macro(debian_linux_cross processor triplet qemu)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${processor})
  set(CMAKE_CXX_COMPILER ${triplet}-g++)
  set(CMAKE_C_COMPILER ${triplet}-gcc)
  set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu};-L;/usr/${triplet})
endmacro()
