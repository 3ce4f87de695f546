# Toolchain for the WebAssembly build (cmake --preset web): Debian's emscripten, given
# directly (emcmake adds a test emulator flag that node 20 refuses), with node able to find
# the modules emcc runs on, at configure time and at every compile and link. emcc runs on the
# system's python: a python3 found first on the PATH (a version manager's shim) can cost
# seconds a call.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ENV{NODE_PATH} /usr/share/nodejs)
set(ENV{EMSDK_PYTHON} /usr/bin/python3)
set(web_tool_environment ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
  EMSDK_PYTHON=/usr/bin/python3)
set(CMAKE_C_COMPILER_LAUNCHER ${web_tool_environment})
set(CMAKE_CXX_COMPILER_LAUNCHER ${web_tool_environment})
set(CMAKE_C_LINKER_LAUNCHER ${web_tool_environment})
set(CMAKE_CXX_LINKER_LAUNCHER ${web_tool_environment})
