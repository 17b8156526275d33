# Cross build of rovnice.wasm, a WebAssembly program for WASI (preview 1), with Debian's clang 19,
# wasi-libc and the wasm32 libc++; programs run under node through packaging/wasi/rovnice.mjs.
# The C++ run-time has no exception support here, which the program does not need.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The tests are built without exceptions too: the C++ library has none to give them.  They read
# long doubles back from text, for which the C library has a library of its own.  Only the first
# version of WebAssembly's instructions (-mcpu=mvp): the web page runs the module in browsers as old
# as Safari 12 (iOS 12), which lack the sign-extension instructions clang uses by default.
set(CMAKE_C_FLAGS_INIT "-mcpu=mvp")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=mvp -fno-exceptions")
set(ROVNICE_TEST_LINK_OPTIONS -lc-printscan-long-double)
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(ROVNICE_NODE node REQUIRED)
# The web page is made from the stripped module by Binaryen's wasm-opt, its script bundled by
# esbuild, the hosted page's icons drawn by librsvg's rsvg-convert (tools/make-page.mjs).
find_program(ROVNICE_WASM_STRIP NAMES llvm-strip-19 llvm-strip REQUIRED)
find_program(ROVNICE_WASM_OPT wasm-opt REQUIRED)
find_program(ROVNICE_ESBUILD esbuild REQUIRED)
find_program(ROVNICE_RSVG_CONVERT rsvg-convert REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROVNICE_NODE}
    ${CMAKE_CURRENT_LIST_DIR}/../../packaging/wasi/rovnice.mjs --module)
