# The interactive programs in a real terminal under tmux, one test per case
# of terminal_events_test.sh: ending signals, a broken pipe, stop and
# continue (of a program, and of a program with a child), ending signals
# while a child runs, resize, locale, terminal type and size, control
# sequences in file text and file names, and keys at tobasic's error report.
foreach(case signals broken_pipe stop_continue job_stop child_end resize ascii_locale unfit control_sequences
             report_keys)
  add_test(NAME e2e.${case}_terminal
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/terminal_events_test.sh ${case} $<TARGET_FILE_DIR:scrivo3>)
  set_tests_properties(e2e.${case}_terminal PROPERTIES TIMEOUT 300)
endforeach()

# The unit tests in a terminal of their own, traced: none changes its mode.
add_test(NAME e2e.unit_tests_leave_the_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/unit_tests_terminal_test.sh $<TARGET_FILE_DIR:console_tests>)
set_tests_properties(e2e.unit_tests_leave_the_terminal PROPERTIES TIMEOUT 600)
