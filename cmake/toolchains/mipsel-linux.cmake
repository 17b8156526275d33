# Cross build for Linux on little-endian 32-bit MIPS (Debian's mipsel: the o32 ABI, the legacy
# not-a-number encoding); programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
