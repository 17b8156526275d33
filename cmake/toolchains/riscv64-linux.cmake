# Cross build for Linux on 64-bit RISC-V; programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
