# paydex driven through a pipe: a calculation, the run menu starting real
# child programs, and the exit codes; and in a terminal under tmux: the
# terminal's mode and Ctrl-C around a child program.
add_test(NAME e2e.paydex_pipe
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/paydex_pipe_test.sh $<TARGET_FILE:paydex>)
add_test(NAME e2e.paydex_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/paydex_terminal_test.sh $<TARGET_FILE:paydex>)
set_tests_properties(e2e.paydex_pipe e2e.paydex_terminal PROPERTIES TIMEOUT 120)
