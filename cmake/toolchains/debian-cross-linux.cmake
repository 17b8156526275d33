# Cross build for Linux with Debian's cross compiler for CMAKE_SYSTEM_PROCESSOR, which the including
# file sets; programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(ROVNICE_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
# -L: the target's libraries for the few programs linked dynamically (the tests).
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROVNICE_QEMU} -L /usr/${triple})
