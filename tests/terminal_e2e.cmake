# The interactive programs in a real terminal under tmux: ending signals,
# stop and continue, resize, locale, terminal type and size, and control
# sequences in file text and file names.
add_test(NAME e2e.terminal_events
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/terminal_events_test.sh $<TARGET_FILE_DIR:scrivo3>)
set_tests_properties(e2e.terminal_events PROPERTIES TIMEOUT 600)

# The unit tests in a terminal of their own, traced: none changes its mode.
add_test(NAME e2e.unit_tests_leave_the_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/unit_tests_terminal_test.sh $<TARGET_FILE_DIR:console_tests>)
set_tests_properties(e2e.unit_tests_leave_the_terminal PROPERTIES TIMEOUT 600)
