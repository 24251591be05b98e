# scrivo3 in a real terminal under tmux.
add_test(NAME e2e.scrivo3_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scrivo3_terminal_test.sh $<TARGET_FILE:scrivo3>)
set_tests_properties(e2e.scrivo3_terminal PROPERTIES TIMEOUT 180)
