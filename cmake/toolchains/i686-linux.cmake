# Cross build for Linux on 32-bit x86 (Debian's i386).  The tests are linked statically, as rovnice
# is (this machine has no i386 libraries to load).  Where the kernel runs 32-bit x86 programs
# itself (most x86-64 kernels do) they run natively; where it does not, under qemu-i386.  Which
# one is decided once, by building and starting a probe program; it changes nothing that is built.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ROVNICE_CROSS_TRIPLE i686-linux-gnu)
set(ROVNICE_TEST_LINK_OPTIONS -static)
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile AND NOT DEFINED CACHE{ROVNICE_I686_RUNS_NATIVELY})
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/i686-probe)
  file(WRITE ${probe}.c "int main(void) { return 0; }\n")
  execute_process(COMMAND ${ROVNICE_CROSS_TRIPLE}-gcc -static -o ${probe} ${probe}.c
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${probe} RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  if(built EQUAL 0 AND ran EQUAL 0)
    set(native ON)
  else()
    set(native OFF)
  endif()
  set(ROVNICE_I686_RUNS_NATIVELY ${native} CACHE BOOL "This machine's kernel runs i686 programs")
endif()
if(ROVNICE_I686_RUNS_NATIVELY)
  set(ROVNICE_QEMU "")
else()
  set(ROVNICE_QEMU qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
