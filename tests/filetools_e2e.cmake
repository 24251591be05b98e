# fileflag through a pipe and filewright in a real terminal, on real files.
add_test(NAME e2e.fileflag_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fileflag_pipe_test.sh $<TARGET_FILE:fileflag>)
add_test(NAME e2e.filewright_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/filewright_terminal_test.sh $<TARGET_FILE:filewright>)
add_test(NAME e2e.filewright_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/filewright_pipe_test.sh $<TARGET_FILE:filewright>)
set_tests_properties(e2e.fileflag_pipe e2e.filewright_terminal e2e.filewright_pipe PROPERTIES TIMEOUT 120)
add_test(NAME e2e.fileflag_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fileflag_terminal_test.sh $<TARGET_FILE:fileflag>)
set_tests_properties(e2e.fileflag_terminal PROPERTIES TIMEOUT 120)
