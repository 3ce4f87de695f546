# The 64-bit Windows build of the two programs (scripts/build-windows.sh, into build/windows):
# the live and headless backends on Allegro's DirectX drivers and libopenmpt, both static, as
# scripts/windows-deps.sh builds them; no recorder. The generator stays native: the programs
# read the assets the native build wrote, copied beside them.

include(${CMAKE_SOURCE_DIR}/cmake/library-cache.cmake)
use_library_cache(WAVLOR_WINDOWS_DEPS windows-deps.sh "Allegro and libopenmpt for Windows")
set(WAVLOR_ASSET_DIR ${CMAKE_SOURCE_DIR}/build/bin CACHE PATH
  "The native build's folder of programs and assets")

# The libraries under the names the native build finds them by. Allegro linked statically, with
# the program's own main (no WinMain of Allegro's) and the system libraries its drivers use.
file(GLOB allegro_library ${WAVLOR_WINDOWS_DEPS}/lib/liballeg*.a)
add_library(PkgConfig::ALLEGRO INTERFACE IMPORTED)
target_include_directories(PkgConfig::ALLEGRO INTERFACE ${WAVLOR_WINDOWS_DEPS}/include)
target_compile_definitions(PkgConfig::ALLEGRO INTERFACE ALLEGRO_STATICLINK ALLEGRO_NO_MAGIC_MAIN)
target_link_libraries(PkgConfig::ALLEGRO INTERFACE ${allegro_library} kernel32 user32 gdi32
  comdlg32 ole32 dinput ddraw dxguid winmm dsound)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${WAVLOR_WINDOWS_DEPS}/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${WAVLOR_WINDOWS_DEPS}/lib/libopenmpt.a
  ole32 rpcrt4)

# The POSIX names the file checks use, given their Windows meanings.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/cmake/windows-posix.h>)

# Each program one .exe with no DLLs beside it and no console window of its own, with the
# console set-up (files in binary mode, the text's destination), through which every exit passes
# to show a failure in a message box.
function(WavlorLinkForWindows)
  foreach(program ${ARGN})
    target_sources(${program} PRIVATE ${CMAKE_SOURCE_DIR}/platform/win_console.cpp)
    target_link_options(${program} PRIVATE -static -mwindows -Wl,--wrap=exit)
  endforeach()
endfunction()

# The native build's assets, copied beside the programs.
set(windows_assets wavlor.dat wavlor.xm world.asc cube.asc patate.asc bizar.asc bizar2.asc
  wavlor2.dat wavlor2.xm)
set(copied)
foreach(file ${windows_assets})
  add_custom_command(OUTPUT ${WAVLOR_OUTPUT_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${WAVLOR_ASSET_DIR}/${file} ${WAVLOR_OUTPUT_DIR}/${file}
    DEPENDS ${WAVLOR_ASSET_DIR}/${file})
  list(APPEND copied ${WAVLOR_OUTPUT_DIR}/${file})
endforeach()
add_custom_target(assets ALL DEPENDS ${copied})
