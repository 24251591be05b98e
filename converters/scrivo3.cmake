# The pull-down-menu converter: its logic in a library, a main of one line.
kestryn_library(kestryn_scrivo3 SOURCES scrivo3.cpp DEPS kestryn_converters kestryn_windows)
kestryn_program(scrivo3 SOURCES scrivo3_main.cpp DEPS kestryn_scrivo3)
kestryn_test(scrivo3_tests SOURCES scrivo3_test.cpp DEPS kestryn_scrivo3)
