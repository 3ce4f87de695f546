# Toolchain for the 64-bit Windows build (scripts/build-windows.sh): Debian's mingw-w64
# compilers with POSIX threads, finding headers and libraries only in the target's own tree and
# programs on the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WAVLOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WAVLOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WAVLOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WAVLOR_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WAVLOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Allegro's own build looks for the DirectX headers and libraries under MINGDIR, which it
# would otherwise guess from the compiler's folder (/usr, the host's).
set(ENV{MINGDIR} /usr/${WAVLOR_MINGW_TRIPLE})
