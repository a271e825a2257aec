# Deletes one picture (PICTURE) and builds quarn_assets in BUILD_DIR: the
# picture must be back afterwards.
if(NOT EXISTS "${PICTURE}")
  message(FATAL_ERROR "${PICTURE} is not there to begin with")
endif()
file(REMOVE "${PICTURE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target quarn_assets RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building quarn_assets failed (${rc})")
endif()
if(NOT EXISTS "${PICTURE}")
  message(FATAL_ERROR "${PICTURE} was not redrawn")
endif()
