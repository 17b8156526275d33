# Links the program with musl, Debian's musl-dev for the target's architecture, instead of the
# toolchain's own C library: a static program that starts with almost no work of its own and is a
# small fraction of glibc's static size.  The compiler stays the toolchain's GCC.  There is no C++
# library built for musl, and the program needs none: it takes libstdc++'s headers only (its
# templates and constexpr code), over musl's C headers, and links musl's libc.a and libgcc.a, with
# no libstdc++ or libsupc++ on the link line at all.
#
# Only the program and the libraries made for it use musl (rovnice_use_musl); the test programs,
# which GoogleTest's C++ library needs, stay on the toolchain's C library and test the same sources.
#
# Sets ROVNICE_MUSL_STATIC_PIE: musl and the toolchain make a static-pie program, found by linking
# one and running it (else the program is plainly static).
if(NOT ROVNICE_STATIC)
  message(FATAL_ERROR "ROVNICE_MUSL links statically: set ROVNICE_STATIC as well")
endif()

# Debian's multiarch name for musl on the compiler's target: x86_64-linux-gnu is
# x86_64-linux-musl, arm-linux-gnueabihf arm-linux-musleabihf, i686-linux-gnu i386-linux-musl.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE machine
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^i[3-6]86-" "i386-" musl_triple "${machine}")
string(REGEX REPLACE "-gnueabi" "-musleabi" musl_triple "${musl_triple}")
string(REGEX REPLACE "-gnu(abi64)?$" "-musl" musl_triple "${musl_triple}")
# Where Debian puts them, unless the caller names other folders.
if(NOT ROVNICE_MUSL_LIBRARY_DIR)
  set(ROVNICE_MUSL_LIBRARY_DIR /usr/lib/${musl_triple})  # libc.a and the start files
endif()
if(NOT ROVNICE_MUSL_INCLUDE_DIR)
  set(ROVNICE_MUSL_INCLUDE_DIR /usr/include/${musl_triple})  # the C headers
endif()
if(NOT EXISTS ${ROVNICE_MUSL_LIBRARY_DIR}/libc.a OR NOT EXISTS ${ROVNICE_MUSL_INCLUDE_DIR}/stdio.h)
  message(FATAL_ERROR "musl for ${machine} is not installed (no ${ROVNICE_MUSL_LIBRARY_DIR}/libc.a): "
                      "install Debian's musl-dev for this architecture (tools/check-toolchain does)")
endif()

# compiler_file(VARIABLE NAME): the compiler's own file NAME (its include folder, crtbegin.o,
# libgcc.a), or nothing where it has none.
function(compiler_file variable name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE file
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
    set(file "")
  endif()
  set(${variable} "${file}" PARENT_SCOPE)
endfunction()

# libstdc++'s header folders, as the compiler searches them (the C++ ones of its search list).
file(WRITE ${PROJECT_BINARY_DIR}/CMakeFiles/musl-probe.cpp
     "#include <cstring>\nint main(int, char** argv) { return std::strlen(argv[0]) == 0; }\n")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v ${PROJECT_BINARY_DIR}/CMakeFiles/musl-probe.cpp
                OUTPUT_QUIET ERROR_VARIABLE search)
string(REGEX MATCH "#include <...> search starts here:\n(.*)End of search list" search "${search}")
string(REGEX REPLACE "\n" ";" search "${CMAKE_MATCH_1}")
set(libstdcxx_includes "")
foreach(folder IN LISTS search)
  string(STRIP "${folder}" folder)
  if(folder MATCHES "/c\\+\\+/")
    file(REAL_PATH "${folder}" folder)
    list(APPEND libstdcxx_includes "${folder}")
  endif()
endforeach()
compiler_file(gcc_include include)
if(NOT libstdcxx_includes OR NOT gcc_include)
  message(FATAL_ERROR "libstdc++'s or GCC's own headers not found for ${CMAKE_CXX_COMPILER}")
endif()

# The C library's headers are musl's alone: libstdc++'s first (C++ only: its <stdlib.h> wraps the
# C one), then musl's, then the compiler's own (<stddef.h>, <stdint.h>'s compiler part).
# libstdc++'s configuration was made for glibc and asks for glibc's version through
# __GLIBC_PREREQ, which musl does not define: no version of glibc is there.
set(ROVNICE_MUSL_COMPILE_OPTIONS -nostdinc)
set(probe_options -nostdinc)  # the same for the C++ probe below, as plain words
foreach(folder IN LISTS libstdcxx_includes)
  list(APPEND ROVNICE_MUSL_COMPILE_OPTIONS "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-isystem ${folder}>")
  list(APPEND probe_options -isystem ${folder})
endforeach()
list(APPEND ROVNICE_MUSL_COMPILE_OPTIONS "SHELL:-isystem ${ROVNICE_MUSL_INCLUDE_DIR}"
     "SHELL:-isystem ${gcc_include}" "$<$<COMPILE_LANGUAGE:CXX>:-D__GLIBC_PREREQ(major,minor)=0>")
list(APPEND probe_options -isystem ${ROVNICE_MUSL_INCLUDE_DIR} -isystem ${gcc_include}
     "-D__GLIBC_PREREQ(major,minor)=0")

# The link, all of it named: musl's start files around GCC's, the objects, then musl's libc.a and
# libgcc.a (soft-float and wide-division helpers where the processor lacks them), and nothing else.
compiler_file(libgcc libgcc.a)
set(musl_libraries ${ROVNICE_MUSL_LIBRARY_DIR}/libc.a ${libgcc})
# GCC's start and end files for a position-independent program, and for a plainly static one.
compiler_file(crtbegin_pie crtbeginS.o)
compiler_file(crtend_pie crtendS.o)
compiler_file(crtbegin_static crtbeginT.o)
if(NOT crtbegin_static)
  compiler_file(crtbegin_static crtbegin.o)
endif()
compiler_file(crtend_static crtend.o)
# musl_link_line(PIE BEFORE AFTER): the link options before the objects and the items after them,
# static-pie where PIE is on, else plainly static.
function(musl_link_line pie before after)
  if(pie)
    set(crtbegin ${crtbegin_pie})
    set(crtend ${crtend_pie})
    # What -static-pie asks of the linker, said to it directly: the GCC drivers for 32-bit ARM and
    # MIPS would name a dynamic loader.
    set(head -static -nostdlib LINKER:-pie LINKER:--no-dynamic-linker LINKER:-z,text
        ${ROVNICE_MUSL_LIBRARY_DIR}/rcrt1.o)
  else()
    set(crtbegin ${crtbegin_static})
    set(crtend ${crtend_static})
    set(head -static -nostdlib ${ROVNICE_MUSL_LIBRARY_DIR}/crt1.o)
  endif()
  set(${before} ${head} ${ROVNICE_MUSL_LIBRARY_DIR}/crti.o ${crtbegin} PARENT_SCOPE)
  set(${after} -Wl,--start-group ${musl_libraries} -Wl,--end-group ${crtend}
      ${ROVNICE_MUSL_LIBRARY_DIR}/crtn.o PARENT_SCOPE)
endfunction()

# Static-pie where a program linked so names no dynamic loader and runs (under the build's emulator).
if(NOT DEFINED CACHE{ROVNICE_MUSL_STATIC_PIE})
  set(probe ${PROJECT_BINARY_DIR}/CMakeFiles/musl-probe)
  musl_link_line(ON before after)
  list(TRANSFORM before REPLACE "^LINKER:" "-Wl,")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${probe_options} -fPIE ${before} ${probe}.cpp
                          ${after} -o ${probe} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  set(static_pie OFF)
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_READELF} -hlW ${probe} OUTPUT_VARIABLE headers)
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${probe} RESULT_VARIABLE failed
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed AND NOT headers MATCHES "INTERP" AND headers MATCHES "Type: +DYN")
      set(static_pie ON)
    endif()
  endif()
  set(ROVNICE_MUSL_STATIC_PIE ${static_pie} CACHE BOOL "musl and this toolchain link static-pie")
endif()

# rovnice_use_musl(TARGET): compile TARGET over musl's headers and, for an executable, link it
# with musl alone.
function(rovnice_use_musl target)
  target_compile_options(${target} PRIVATE ${ROVNICE_MUSL_COMPILE_OPTIONS})
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    musl_link_line(${ROVNICE_MUSL_STATIC_PIE} before after)
    target_link_options(${target} PRIVATE ${before})
    target_link_libraries(${target} PRIVATE ${after})
  endif()
endfunction()
