# The layers, and the check that keeps them: a file of a folder in this table
# may name in `#include "<folder>/…"` only the folders its row lists. From the
# bottom: rules < base < ai < game < ui < app; sim and site stand on game
# beside the Qt layers. Folders not in the table (tools, tests, bench, fuzz,
# packaging) are free. No folder of the table may define StateTestAccess,
# the tests' way into the parts of the game state only their owners change.
set(QUARN_LAYER_rules rules)
set(QUARN_LAYER_base base rules)
set(QUARN_LAYER_ai ai base rules)
set(QUARN_LAYER_game game ai base rules)
set(QUARN_LAYER_ui ui game ai base rules)
set(QUARN_LAYER_app app ui game ai base rules)
set(QUARN_LAYER_sim sim game ai base rules)
set(QUARN_LAYER_site site game ai base rules)
set(QUARN_LAYER_sound_player sound_player)
set(QUARN_LAYERED_FOLDERS rules base ai game ui app sim site sound_player)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DROOT=<source folder> -DSTAMP=<file> -P layers.cmake: checks every
  # header and source of the folders above and touches STAMP when all is well.
  file(GLOB entries RELATIVE ${ROOT} ${ROOT}/*)
  set(folders "")
  foreach(e ${entries})
    if(IS_DIRECTORY ${ROOT}/${e})
      list(APPEND folders ${e})
    endif()
  endforeach()
  set(faults 0)
  foreach(layer ${QUARN_LAYERED_FOLDERS})
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
    foreach(f ${files})
      # The tests' way into the position and the computer's memory is theirs alone.
      file(STRINGS ${ROOT}/${f} backdoor REGEX "struct[ \t]+(quarn::)?StateTestAccess[ \t]*{")
      if(backdoor)
        message(SEND_ERROR "layers: ${f}: defines StateTestAccess, which only tests/ may define")
        math(EXPR faults "${faults} + 1")
      endif()
      file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/.*$" "\\1" named "${line}")
        list(FIND folders ${named} known)
        list(FIND QUARN_LAYER_${layer} ${named} allowed)
        if(known GREATER -1 AND allowed EQUAL -1)
          string(REPLACE ";" ", " may "${QUARN_LAYER_${layer}}")
          message(SEND_ERROR "layers: ${f}: ${line}\n  ${layer}/ may include only ${may} (cmake/layers.cmake)")
          math(EXPR faults "${faults} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults GREATER 0)
    message(FATAL_ERROR "layers: ${faults} include(s) reach a layer they may not")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

# In the build: the check runs again whenever a file of a layered folder
# changes, before anything of the project is compiled.
set(_layer_globs "")
foreach(layer ${QUARN_LAYERED_FOLDERS})
  list(APPEND _layer_globs ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
endforeach()
file(GLOB_RECURSE QUARN_LAYERED_SOURCES CONFIGURE_DEPENDS ${_layer_globs})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/layers.stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${CMAKE_BINARY_DIR}/layers.stamp
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${QUARN_LAYERED_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking that every folder includes only the layers below it"
  VERBATIM)
add_custom_target(quarn_layers DEPENDS ${CMAKE_BINARY_DIR}/layers.stamp)
