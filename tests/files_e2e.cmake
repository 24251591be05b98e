# Command lines, standard options and failed writes, driving the built programs.
set(_programs "")
foreach(p ${KESTRYN_PROGRAMS})
  list(APPEND _programs $<TARGET_FILE:${p}>)
endforeach()
add_test(NAME e2e.standard_options
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/standard_options_test.sh ${_programs})
add_test(NAME e2e.converter_command
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/converter_command_test.sh
          $<TARGET_FILE:scrivo2> $<TARGET_FILE:scrivo3> $<TARGET_FILE:tobasic>)
add_test(NAME e2e.converter_failure
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/converter_failure_test.sh $<TARGET_FILE:scrivo2> $<TARGET_FILE:tobasic>)
add_test(NAME e2e.fileflag_command
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fileflag_command_test.sh $<TARGET_FILE:fileflag>)
set_tests_properties(e2e.standard_options e2e.converter_command e2e.converter_failure e2e.fileflag_command
  PROPERTIES TIMEOUT 300)
