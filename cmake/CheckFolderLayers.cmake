# cmake -DROOT=<source folder> -P CheckFolderLayers.cmake
#
# The toolkit library's folders are layers: a header or source may include headers of its own
# folder and of folders on a lower layer, never of one on its own layer or above. Folders are
# named after the first component under Halix/Tavorin/; a file directly there is the entry, on
# top. Tests mirror the folders but may use any of them (a reload test drives the whole
# application), so they are not checked. TavorinExport.h, the library's export macro, is on no
# layer. The GUI layer (lib/halix-imgui) sits below the library and includes none of its headers.
# Fails with one line per include that breaks this.

set(layer_Settings 1)
set(layer_Scene 1)
set(layer_Beat 2)
set(layer_PostFx 3)
set(layer_Player 4)
set(layer_DemoParts 5)
set(layer_Record 5)
set(layer_Reload 5)
set(layer_Editor 6)
set(layer_Setup 6)
set(layer_top 7)

set(lib "${ROOT}/lib/halix-tavorin")
set(faults "")

# folder_of(<out> <path relative to a Halix/Tavorin/ or tests/ root>)
function(folder_of out relative)
  if(relative MATCHES "^([A-Za-z]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} top PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files "${lib}/include/*.h" "${lib}/src/*.h" "${lib}/src/*.cpp")
foreach(f IN LISTS files)
  file(RELATIVE_PATH relative "${lib}" "${f}")
  string(REGEX REPLACE "^(include|src)/Halix/Tavorin/" "" inside "${relative}")
  folder_of(own "${inside}")
  if(NOT DEFINED layer_${own})
    list(APPEND faults "${relative}: folder ${own} has no layer (add it to cmake/CheckFolderLayers.cmake)")
    continue()
  endif()
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Halix/Tavorin/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]Halix/Tavorin/([^>\"]*)[>\"].*$" "\\1" target "${line}")
    if(target STREQUAL "TavorinExport.h")
      continue()
    endif()
    folder_of(theirs "${target}")
    if(NOT DEFINED layer_${theirs})
      list(APPEND faults "${relative}: includes ${target}, in a folder without a layer")
    elseif(NOT theirs STREQUAL own AND NOT layer_${theirs} LESS layer_${own})
      list(APPEND faults "${relative} (${own}) includes ${target} (${theirs}), not on a lower layer")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE gui "${ROOT}/lib/halix-imgui/include/*.h" "${ROOT}/lib/halix-imgui/src/*.cpp"
     "${ROOT}/lib/halix-imgui/src/*.h")
foreach(f IN LISTS gui)
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Halix/Tavorin/")
  if(includes)
    file(RELATIVE_PATH relative "${ROOT}" "${f}")
    list(APPEND faults "${relative}: the GUI layer includes the toolkit library (${includes})")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the folder layers:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "Folder layers kept in ${count} files")
