# The Linux release's build (-DWAVLOR_STATIC_DEPS=ON, in build/release-linux): the programs
# linked against their own static Allegro and libopenmpt (scripts/static-deps.sh builds them
# once into a cache), with libpng and zlib linked in too, so that they need only the desktop's
# X11 and ALSA libraries and the C and C++ runtimes. The C++ runtime stays shared: every Debian
# and Ubuntu has it (apt needs it), and linked in, it would ask for a C library newer than
# Ubuntu 22.04's (arc4random).

include(${CMAKE_SOURCE_DIR}/cmake/library-cache.cmake)
use_library_cache(WAVLOR_STATIC_PREFIX static-deps.sh "The static Allegro and libopenmpt")

find_package(Threads REQUIRED)
find_library(STATIC_PNG libpng16.a REQUIRED)
find_library(STATIC_Z libz.a REQUIRED)
foreach(library X11 Xext Xcursor Xpm Xxf86vm asound)
  find_library(SHARED_${library} ${library} REQUIRED)
endforeach()

# The libraries under the names the normal build finds them by. Allegro's drivers are built
# in: its X11 and ALSA libraries come with it.
add_library(PkgConfig::ALLEGRO INTERFACE IMPORTED)
target_include_directories(PkgConfig::ALLEGRO INTERFACE ${WAVLOR_STATIC_PREFIX}/include)
target_link_libraries(PkgConfig::ALLEGRO INTERFACE ${WAVLOR_STATIC_PREFIX}/lib/liballeg.a
  ${SHARED_Xxf86vm} ${SHARED_Xpm} ${SHARED_Xcursor} ${SHARED_Xext} ${SHARED_X11} ${SHARED_asound}
  Threads::Threads m ${CMAKE_DL_LIBS} rt)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${WAVLOR_STATIC_PREFIX}/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${WAVLOR_STATIC_PREFIX}/lib/libopenmpt.a)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE ${STATIC_PNG} ${STATIC_Z} m)
add_library(PkgConfig::X11 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::X11 INTERFACE ${SHARED_X11})
