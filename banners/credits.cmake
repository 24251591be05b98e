kestryn_library(kestryn_credits SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/credits.cpp DEPS kestryn_platform)
kestryn_program(credits SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/credits_main.cpp DEPS kestryn_credits)
kestryn_test(credits_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/credits_test.cpp DEPS kestryn_credits)
