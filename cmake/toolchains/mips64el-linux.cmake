# Cross build for Linux on little-endian 64-bit MIPS (Debian's mips64el: the n64 ABI, the legacy
# not-a-number encoding); programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(ROVNICE_CROSS_TRIPLE mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
