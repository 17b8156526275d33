# Cross build for Linux on 32-bit ARM without a floating-point unit (Debian's armel: ARMv5 and
# later, the soft-float ABI, every double operation a library call); programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ROVNICE_CROSS_TRIPLE arm-linux-gnueabi)
set(ROVNICE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
