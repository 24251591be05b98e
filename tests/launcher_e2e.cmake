# rundeck, tobasic and credits driven for real: through a pipe, and in a
# terminal under tmux.
if(TARGET rundeck AND TARGET kestryn_record_args)
  add_test(NAME e2e.rundeck_pipe
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/rundeck_pipe_test.sh $<TARGET_FILE:rundeck>
            $<TARGET_FILE:kestryn_record_args>)
  set_tests_properties(e2e.rundeck_pipe PROPERTIES TIMEOUT 120)
endif()
if(TARGET tobasic)
  add_test(NAME e2e.tobasic_pipe
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/tobasic_pipe_test.sh $<TARGET_FILE:tobasic>)
  set_tests_properties(e2e.tobasic_pipe PROPERTIES TIMEOUT 120)
endif()
if(TARGET credits)
  add_test(NAME e2e.credits_pipe
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/credits_pipe_test.sh $<TARGET_FILE:credits>)
  set_tests_properties(e2e.credits_pipe PROPERTIES TIMEOUT 60)
endif()
if(TARGET rundeck AND TARGET tobasic AND TARGET kestryn_record_args)
  add_test(NAME e2e.launcher_terminal
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/launcher_terminal_test.sh $<TARGET_FILE:rundeck>
            $<TARGET_FILE:kestryn_record_args> $<TARGET_FILE:tobasic>)
  set_tests_properties(e2e.launcher_terminal PROPERTIES TIMEOUT 120)
endif()
