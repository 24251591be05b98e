# tobasic shares nothing with the other converters: a library of its own.
kestryn_library(kestryn_tobasic SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tobasic.cpp DEPS kestryn_platform)
kestryn_program(tobasic SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tobasic_main.cpp DEPS kestryn_tobasic)
kestryn_test(tobasic_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tobasic_test.cpp DEPS kestryn_tobasic)
