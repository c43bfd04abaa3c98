# Compiles for WebAssembly with Debian's emscripten; tests run under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Debian keeps the node modules that emscripten's linker and loader need in
# /usr/share/nodejs. The loader reads the .wasm file with fetch() when node
# has it, which fails for a path.
set(CMAKE_CXX_LINKER_LAUNCHER env;NODE_PATH=/usr/share/nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR env;NODE_PATH=/usr/share/nodejs;node;--no-experimental-fetch)
