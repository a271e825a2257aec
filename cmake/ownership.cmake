# The ownership check: the position and the rules' counters change only in
# rules/, the computer's memory only in ai/, the flow's flags and the
# player's drag only in game/. Each file of tests/ownership/
# stands for a folder's code; it is compiled once as it is (it must build)
# and once per write it tries (each must fail with the compiler's read-only
# or private-member error, so that no unrelated error can pass the check).
# The targets are not built by default; ctest builds them.
set(_own_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests/ownership)
set(_own_cases
    "ai\;OK" "ai\;POSITION" "ai\;POSITION_FIELD"
    "game\;OK" "game\;POSITION" "game\;POSITION_FIELD" "game\;MEMORY" "game\;MEMORY_FIELD")
if(QUARN_BUILD_GUI)
  list(APPEND _own_cases "ui\;OK" "ui\;MEMORY" "ui\;MEMORY_FIELD" "ui\;FLOW" "ui\;INPUT")
endif()
foreach(c ${_own_cases})
  list(GET c 0 folder)
  list(GET c 1 write)
  string(TOLOWER "quarn_ownership_${folder}_${write}" target)
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${_own_dir}/from_${folder}.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder STREQUAL "ui")
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  if(NOT write STREQUAL "OK")
    target_compile_definitions(${target} PRIVATE QUARN_WRITE_${write})
  endif()
  add_test(NAME ${target} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target})
  # One build of the tree at a time.
  set_tests_properties(${target} PROPERTIES RESOURCE_LOCK quarn_build_tree TIMEOUT 120)
  if(NOT write STREQUAL "OK")
    set_tests_properties(${target} PROPERTIES PASS_REGULAR_EXPRESSION "read-only|is private within")
  endif()
endforeach()
