# Builds the program as a distribution builds its own: a canary on every function with a local
# buffer, checked string and memory calls, probed stack growth, control-flow protection on x86,
# and an executable whose addresses change in every run, with read-only relocations and a stack
# that cannot run code.  Each flag is taken where this toolchain supports it, and only where the
# flags the build was given (CMAKE_CXX_FLAGS, a distribution's own) do not already decide it: a
# distribution's choice is never overridden.
#
# rovnice_harden(TARGET) applies the link part to an executable; the compile part applies to
# everything built after this file is included; rovnice_position_independent(TARGET) makes a
# library of the program's code position-independent wherever its executable is.  The sanitizer
# and fuzzer builds do without.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(ROVNICE_HARDENING_COMPILE_OPTIONS "")
set(ROVNICE_HARDENING_LINK_OPTIONS "")
set(ROVNICE_PIE OFF)  # the program is a position-independent executable, static or not
if(ROVNICE_MUSL)
  set(ROVNICE_PIE ${ROVNICE_MUSL_STATIC_PIE})  # musl's link is static-pie wherever it can be
endif()

# The flags the build was given, for the build type at hand.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
set(given_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}}")
# given(VARIABLE REGEX): VARIABLE is true where the given compile flags match REGEX.
function(rovnice_given variable regex)
  if(given_compile_flags MATCHES "${regex}")
    set(${variable} ON PARENT_SCOPE)
  else()
    set(${variable} OFF PARENT_SCOPE)
  endif()
endfunction()

# WebAssembly needs none of it: its call stack and code lie outside the memory a program can
# write, and its module is all there is to load (it is static by nature).
if(ROVNICE_HARDENED AND NOT ROVNICE_SANITIZE AND NOT ROVNICE_FUZZ AND NOT ROVNICE_WASM)
  set(CMAKE_REQUIRED_QUIET ON)
  # Each flag with the pattern of the given flags that decide the same thing.
  set(flags "-fstack-protector-strong=-f(no-)?stack-protector" "-fcf-protection=-f(no-)?cf-protection")
  # Windows probes every large stack frame page by page already (__chkstk), and MinGW's GCC 12
  # fails on its own unwind tables when asked to probe as well.
  if(NOT WIN32)
    list(APPEND flags "-fstack-clash-protection=-f(no-)?stack-clash-protection")
  endif()
  foreach(pair ${flags})
    string(REGEX REPLACE "=.*" "" flag "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" decided_by "${pair}")
    rovnice_given(decided "${decided_by}")
    if(decided)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "ROVNICE_HAS${flag}" has_flag)
    check_cxx_compiler_flag("${flag} -Werror" ${has_flag})
    if(${has_flag})
      list(APPEND ROVNICE_HARDENING_COMPILE_OPTIONS ${flag})
    endif()
  endforeach()
  # Level 3 where the C library knows it (glibc 2.34 on), else 2; it needs the optimiser.
  rovnice_given(fortify_given "_FORTIFY_SOURCE")
  if(NOT fortify_given)
    check_cxx_source_compiles([=[
      #include <features.h>
      #if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
      #error no level 3
      #endif
      int main() { return 0; }]=] ROVNICE_HAS_FORTIFY_3)
    if(ROVNICE_HAS_FORTIFY_3)
      set(fortify 3)
    else()
      set(fortify 2)
    endif()
    # The compiler may define a level of its own by default; ours replaces that one only.
    list(APPEND ROVNICE_HARDENING_COMPILE_OPTIONS -U_FORTIFY_SOURCE
         $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=${fortify}>)
  endif()

  if(WIN32)
    # Loaded at a random address, high-entropy included, with data pages that cannot run.
    list(APPEND ROVNICE_HARDENING_LINK_OPTIONS LINKER:--dynamicbase LINKER:--high-entropy-va
         LINKER:--nxcompat)
  else()
    foreach(pair "relro=-z,?(no)?relro|-z (no)?relro" "now=-z,?(now|lazy)|-z (now|lazy)"
                 "noexecstack=-z,?(no)?execstack|-z (no)?execstack")
      string(REGEX REPLACE "=.*" "" keyword "${pair}")
      string(REGEX REPLACE "^[^=]*=" "" decided_by "${pair}")
      if(NOT given_link_flags MATCHES "${decided_by}")
        list(APPEND ROVNICE_HARDENING_LINK_OPTIONS LINKER:-z,${keyword})
      endif()
    endforeach()
    if(ROVNICE_STATIC)
      # Static and position-independent, where the C library ships its start-up for it (musl's
      # link decides for itself).
      check_linker_flag(CXX -static-pie ROVNICE_HAS_STATIC_PIE)
      if(ROVNICE_HAS_STATIC_PIE AND NOT ROVNICE_MUSL)
        set(ROVNICE_PIE ON)
      endif()
    else()
      # Position-independent as a distribution links its programs, unless the flags say otherwise.
      include(CheckPIESupported)
      check_pie_supported(OUTPUT_VARIABLE pie_message LANGUAGES CXX)
      rovnice_given(pie_given "-f(no-)?(pie|PIE)( |$)")
      if(CMAKE_CXX_LINK_PIE_SUPPORTED AND NOT pie_given)
        set(ROVNICE_PIE ON)
      endif()
    endif()
  endif()
  unset(CMAKE_REQUIRED_QUIET)
  add_compile_options(${ROVNICE_HARDENING_COMPILE_OPTIONS})
  if(ROVNICE_HAS_fstack_protector_strong)
    # At link time too: MinGW's driver then links the canary's run-time (libssp).
    add_link_options(-fstack-protector-strong)
  endif()
endif()

function(rovnice_position_independent target)
  if(ROVNICE_PIE)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)  # -fPIE
  endif()
endfunction()

# rovnice_harden(TARGET [TOOLCHAIN_C_LIBRARY]): linked with musl in a musl build, unless asked to
# keep the toolchain's own C library (the benchmarks' floors of each).
function(rovnice_harden target)
  set(musl ${ROVNICE_MUSL})
  if(ARGV1 STREQUAL "TOOLCHAIN_C_LIBRARY")
    set(musl OFF)
  endif()
  if(musl)
    # musl's start and -static-pie first: the linker keeps -z now only when it comes after -pie.
    rovnice_use_musl(${target})
  endif()
  target_link_options(${target} PRIVATE ${ROVNICE_HARDENING_LINK_OPTIONS})
  rovnice_position_independent(${target})
  if(ROVNICE_STATIC AND NOT ROVNICE_WASM AND NOT musl)  # musl's own link line says how
    if(ROVNICE_HAS_STATIC_PIE)
      target_link_options(${target} PRIVATE -static-pie)
    else()
      target_link_options(${target} PRIVATE -static)
    endif()
  endif()
endfunction()
