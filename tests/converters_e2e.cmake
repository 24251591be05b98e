# scrivo2 driven for real: through a pipe, and in a terminal under tmux.
add_test(NAME e2e.scrivo2_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scrivo2_pipe_test.sh $<TARGET_FILE:scrivo2>
          ${CMAKE_CURRENT_SOURCE_DIR}/e2e/golden)
add_test(NAME e2e.scrivo2_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scrivo2_terminal_test.sh $<TARGET_FILE:scrivo2>)
set_tests_properties(e2e.scrivo2_pipe e2e.scrivo2_terminal PROPERTIES TIMEOUT 120)
add_test(NAME e2e.keys_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/keys_terminal_test.sh $<TARGET_FILE:scrivo2> $<TARGET_FILE:fileflag>
          $<TARGET_FILE:tobasic> $<TARGET_FILE:rundeck>)
set_tests_properties(e2e.keys_terminal PROPERTIES TIMEOUT 120)
