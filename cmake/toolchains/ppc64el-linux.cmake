# Cross build for Linux on little-endian 64-bit POWER (Debian's ppc64el); programs run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(ROVNICE_CROSS_TRIPLE powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
