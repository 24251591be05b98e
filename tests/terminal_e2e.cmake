# The interactive programs in a real terminal under tmux, one test per case
# of terminal_events_test.sh: ending signals, a broken pipe, stop and
# continue (of a program, and of a program with a child), the suspend key,
# the menus after a stop,
# ending signals while a child runs, resize, 80x24, where the cursor ends,
# output into a file, locale, terminal type and size, control sequences in
# file text and file names, keys at tobasic's error report, and the line
# programs' clear; and the signal matrix, one test per event, each over
# every state with a child running.
foreach(case signals broken_pipe stop_continue suspend_key menu_repaint job_stop child_end resize short_window ending
             ascii_locale unfit output_elsewhere control_sequences report_keys line_clear
             child_stop child_bg_fg child_stop_cont_fg child_term child_hup child_kill child_closed
             child_quit child_int child_pipe child_alrm child_usr1 child_usr2)
  add_test(NAME e2e.${case}_terminal
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/terminal_events_test.sh ${case} $<TARGET_FILE_DIR:scrivo3>)
  set_tests_properties(e2e.${case}_terminal PROPERTIES TIMEOUT 300)
endforeach()

# The unit tests in a terminal of their own, traced: none changes its mode.
add_test(NAME e2e.unit_tests_leave_the_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/unit_tests_terminal_test.sh $<TARGET_FILE_DIR:console_tests>)
set_tests_properties(e2e.unit_tests_leave_the_terminal PROPERTIES TIMEOUT 600)
