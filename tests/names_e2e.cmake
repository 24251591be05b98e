# Tab at a file name prompt in a real terminal: a line program and a screen
# program.
add_test(NAME e2e.names_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/names_terminal_test.sh $<TARGET_FILE:scrivo2> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.names_terminal PROPERTIES TIMEOUT 120)
