# rundeck, tobasic and credits driven for real: through a pipe, and in a
# terminal under tmux.
add_test(NAME e2e.rundeck_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/rundeck_pipe_test.sh $<TARGET_FILE:rundeck>
          $<TARGET_FILE:kestryn_record_args>)
add_test(NAME e2e.tobasic_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/tobasic_pipe_test.sh $<TARGET_FILE:tobasic>)
add_test(NAME e2e.launcher_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/launcher_terminal_test.sh $<TARGET_FILE:rundeck>
          $<TARGET_FILE:kestryn_record_args> $<TARGET_FILE:tobasic>)
set_tests_properties(e2e.rundeck_pipe e2e.tobasic_pipe e2e.launcher_terminal PROPERTIES TIMEOUT 120)
add_test(NAME e2e.credits_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/credits_pipe_test.sh $<TARGET_FILE:credits>)
set_tests_properties(e2e.credits_pipe PROPERTIES TIMEOUT 60)
