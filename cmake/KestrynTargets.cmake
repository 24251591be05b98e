# Shared settings for every target of the suite.

# Amounts in the payroll are single-precision and must be rounded after every
# operation: no fused multiply-add, no x87 excess precision.
function(kestryn_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      -Wconversion -Wno-sign-conversion -ffp-contract=off)
    if(KESTRYN_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
  endif()
endfunction()

function(kestryn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kestryn_options(${name})
endfunction()

# A program: a few-line main over a library that holds its logic.
function(kestryn_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  kestryn_options(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# A GoogleTest binary, its cases registered with CTest one by one.
function(kestryn_test name)
  if(NOT KESTRYN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kestryn_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  kestryn_options(${name})
  target_compile_definitions(${name} PRIVATE
    KESTRYN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KESTRYN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
