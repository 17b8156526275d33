# Builds the program as a distribution builds its own: a canary on every function with a local
# buffer, checked string and memory calls, probed stack growth, control-flow protection on x86,
# and an executable whose addresses change in every run, with read-only relocations and a stack
# that cannot run code.  Each flag is taken where this toolchain supports it.
#
# rovnice_harden(TARGET) applies the link part to an executable; the compile part applies to
# everything built after this file is included.  The sanitizer and fuzzer builds do without.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(ROVNICE_HARDENING_COMPILE_OPTIONS "")
set(ROVNICE_HARDENING_LINK_OPTIONS "")
# WebAssembly needs none of it: its call stack and code lie outside the memory a program can
# write, and its module is all there is to load (it is static by nature).
if(ROVNICE_HARDENED AND NOT ROVNICE_SANITIZE AND NOT ROVNICE_FUZZ AND NOT ROVNICE_WASM)
  set(CMAKE_REQUIRED_QUIET ON)
  set(flags -fstack-protector-strong -fcf-protection)
  # Windows probes every large stack frame page by page already (__chkstk), and MinGW's GCC 12
  # fails on its own unwind tables when asked to probe as well.
  if(NOT WIN32)
    list(APPEND flags -fstack-clash-protection)
  endif()
  foreach(flag ${flags})
    string(MAKE_C_IDENTIFIER "ROVNICE_HAS${flag}" has_flag)
    check_cxx_compiler_flag("${flag} -Werror" ${has_flag})
    if(${has_flag})
      list(APPEND ROVNICE_HARDENING_COMPILE_OPTIONS ${flag})
    endif()
  endforeach()
  # Level 3 where the C library knows it (glibc 2.34 on), else 2; it needs the optimiser.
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
  list(APPEND ROVNICE_HARDENING_COMPILE_OPTIONS -U_FORTIFY_SOURCE
       $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=${fortify}>)

  if(WIN32)
    # Loaded at a random address, high-entropy included, with data pages that cannot run.
    list(APPEND ROVNICE_HARDENING_LINK_OPTIONS LINKER:--dynamicbase LINKER:--high-entropy-va
         LINKER:--nxcompat)
  else()
    list(APPEND ROVNICE_HARDENING_LINK_OPTIONS LINKER:-z,relro LINKER:-z,now
         LINKER:-z,noexecstack)
    if(ROVNICE_STATIC)
      # Static and position-independent, where the C library ships its start-up for it.
      check_linker_flag(CXX -static-pie ROVNICE_HAS_STATIC_PIE)
    endif()
  endif()
  unset(CMAKE_REQUIRED_QUIET)
  add_compile_options(${ROVNICE_HARDENING_COMPILE_OPTIONS})
  if(ROVNICE_HAS_fstack_protector_strong)
    # At link time too: MinGW's driver then links the canary's run-time (libssp).
    add_link_options(-fstack-protector-strong)
  endif()
endif()

function(rovnice_harden target)
  target_link_options(${target} PRIVATE ${ROVNICE_HARDENING_LINK_OPTIONS})
  if(ROVNICE_STATIC AND NOT ROVNICE_WASM)
    if(ROVNICE_HAS_STATIC_PIE)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)  # -fPIE
      target_link_options(${target} PRIVATE -static-pie)
    else()
      target_link_options(${target} PRIVATE -static)
    endif()
  endif()
endfunction()
