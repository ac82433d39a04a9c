# Data files the programs find beside them in <build>/bin/data/ (and <prefix>/bin/data/ once
# installed): the engine shaders of every owner and the files tools/make-layer-data generates.

set(HALIX_DATA_DIR "${CMAKE_BINARY_DIR}/bin/data")
set(HALIX_ENGINE_SHADER_DIR "${HALIX_DATA_DIR}/shaders/halix/")

# halix_engine_shaders(<folder>...): every file under <folder> (a "shaders/halix" folder) is
# copied to the same relative place under HALIX_ENGINE_SHADER_DIR by target halix-engine-shaders.
function(halix_engine_shaders)
  set(outputs "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
    foreach(f IN LISTS files)
      file(RELATIVE_PATH relative "${folder}" "${f}")
      set(out "${HALIX_ENGINE_SHADER_DIR}${relative}")
      add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${out}"
                         DEPENDS "${f}" VERBATIM)
      list(APPEND outputs "${out}")
    endforeach()
    install(DIRECTORY "${folder}/" DESTINATION bin/data/shaders/halix)
  endforeach()
  add_custom_target(halix-engine-shaders ALL DEPENDS ${outputs})
endfunction()
