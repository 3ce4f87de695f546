# The WebAssembly build of the two programs (cmake --preset web, into build/web): the headless
# backend alone, run under node, on Allegro and libopenmpt as scripts/web-deps.sh builds them.
# The generator stays native: the programs read the assets the native build wrote.

include(${CMAKE_SOURCE_DIR}/cmake/library-cache.cmake)
use_library_cache(WAVLOR_WEB_DEPS web-deps.sh "Allegro and libopenmpt for WebAssembly")
set(WAVLOR_ASSET_DIR ${CMAKE_SOURCE_DIR}/build/bin CACHE PATH
  "The native build's folder of programs and assets")

# WebAssembly SIMD, which the kernels written 16 pixels at a time map onto, and bulk memory:
# memcpy, memmove and memset as single instructions instead of calls into JavaScript. Every
# browser and node that plays the page has both; the libraries are built the same way.
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-msimd128 -mbulk-memory)
# The engines run a function in their baseline compiler until it is called often enough, and a
# scene's function is called once and loops for the whole scene: binaryen, which by default
# inlines every function that has one caller, would keep the scene's per-frame kernels in it, in
# baseline code. A function with one caller is inlined only as any other would be.
add_link_options(-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=0)

# The libraries under the names the native build finds them by.
add_library(PkgConfig::ALLEGRO INTERFACE IMPORTED)
target_include_directories(PkgConfig::ALLEGRO INTERFACE ${WAVLOR_WEB_DEPS}/include)
target_link_libraries(PkgConfig::ALLEGRO INTERFACE ${WAVLOR_WEB_DEPS}/lib/liballeg.a)
add_library(PkgConfig::OPENMPT INTERFACE IMPORTED)
target_include_directories(PkgConfig::OPENMPT INTERFACE ${WAVLOR_WEB_DEPS}/include)
target_link_libraries(PkgConfig::OPENMPT INTERFACE ${WAVLOR_WEB_DEPS}/lib/libopenmpt.a)

# The programs as node runs them; the page's programs (web/CMakeLists.txt) link otherwise.
function(WavlorLinkForNode)
  foreach(program ${ARGN})
    target_link_options(${program} PRIVATE
      # Node only, reading and writing the real files: the assets, the reports.
      -sENVIRONMENT=node -sNODERAWFS=1
      # exit() ends node with the program's status, after the files are flushed.
      -sEXIT_RUNTIME=1
      -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1
      # Node 20 will not compile the module asynchronously from a file.
      -sWASM_ASYNC_COMPILATION=0
      --pre-js ${CMAKE_SOURCE_DIR}/web/node_pre.js)
  endforeach()
endfunction()

# The programs look for their files beside themselves and in the working directory: the
# native build's assets appear in this build's folder of programs as links.
add_custom_target(assets ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WAVLOR_OUTPUT_DIR}
  COMMAND sh -c "for f in \"$0\"/*.dat \"$0\"/*.xm \"$0\"/*.asc; do ln -sf \"$f\" .; done"
    ${WAVLOR_ASSET_DIR}
  WORKING_DIRECTORY ${WAVLOR_OUTPUT_DIR}
  COMMENT "Linking the native build's assets into ${WAVLOR_OUTPUT_DIR}"
  VERBATIM)
