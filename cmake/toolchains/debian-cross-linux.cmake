# Cross build for Linux with Debian's cross compiler, for CMAKE_SYSTEM_PROCESSOR, which the
# including file sets.  It may also set ROVNICE_CROSS_TRIPLE (the compiler's prefix, by default
# PROCESSOR-linux-gnu) and ROVNICE_QEMU (the qemu-user program that runs the target's programs
# here, by default qemu-PROCESSOR; empty where this machine runs them itself).
set(CMAKE_SYSTEM_NAME Linux)
if(NOT DEFINED ROVNICE_CROSS_TRIPLE)
  set(ROVNICE_CROSS_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
endif()
if(NOT DEFINED ROVNICE_QEMU)
  set(ROVNICE_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CMAKE_C_COMPILER ${ROVNICE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ROVNICE_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ROVNICE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ROVNICE_QEMU)
  find_program(ROVNICE_QEMU_PROGRAM ${ROVNICE_QEMU} REQUIRED)
  # -L: the target's libraries for the few programs linked dynamically (the tests).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROVNICE_QEMU_PROGRAM} -L /usr/${ROVNICE_CROSS_TRIPLE})
endif()
