# Allegro and libopenmpt as one of scripts/*-deps.sh builds them, once, into a cache keyed by
# what they are built from. The script is asked at every configure, and a change to it
# configures again: a build folder never links the libraries an older script built.
function(use_library_cache variable script description)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/${script})
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/${script} --print-prefix
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${prefix}")
    message(FATAL_ERROR "${description} are missing (scripts/${script})")
  endif()
  set(${variable} ${prefix} PARENT_SCOPE)
endfunction()
