# scrivo3 in a real terminal under tmux.
add_test(NAME e2e.scrivo3_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scrivo3_terminal_test.sh $<TARGET_FILE:scrivo3>)
set_tests_properties(e2e.scrivo3_terminal PROPERTIES TIMEOUT 180)

# The mouse in scrivo3's and filewright's menus under tmux.
add_test(NAME e2e.menu_mouse_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/menu_mouse_terminal_test.sh $<TARGET_FILE:scrivo3> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.menu_mouse_terminal PROPERTIES TIMEOUT 180)
