# The interactive programs in a real terminal under tmux: ending signals,
# stop and continue, resize, locale, terminal type and size, and control
# sequences in file text and file names.
set(_kestryn_interactive scrivo2 scrivo3 tobasic paydex filewright fileflag rundeck kestryn_record_args)
set(_kestryn_all_there TRUE)
foreach(t ${_kestryn_interactive})
  if(NOT TARGET ${t})
    set(_kestryn_all_there FALSE)
  endif()
endforeach()
if(_kestryn_all_there)
  add_test(NAME e2e.terminal_events
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/terminal_events_test.sh $<TARGET_FILE_DIR:scrivo3>)
  set_tests_properties(e2e.terminal_events PROPERTIES TIMEOUT 600)
endif()

# The unit tests in a terminal of their own, traced: none changes its mode.
if(KESTRYN_TESTS AND TARGET platform_tests)
  add_test(NAME e2e.unit_tests_leave_the_terminal
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/unit_tests_terminal_test.sh $<TARGET_FILE_DIR:platform_tests>)
  set_tests_properties(e2e.unit_tests_leave_the_terminal PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
