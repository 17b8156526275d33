# Cross build for Linux on 32-bit ARM with the hardware floating-point ABI (Debian's armhf);
# programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ROVNICE_CROSS_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
