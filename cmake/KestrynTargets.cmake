# Shared settings for every target of the suite.
#
# Target names: an installed program is named as the program; a library is
# kestryn_<part> and its GoogleTest binary <part>_tests; helper programs are
# kestryn_<what they do>; fuzz targets <area>_fuzzer; benchmarks <area>_bench. CTest names beside the
# discovered GoogleTest cases are <kind>.<what>: e2e.*, man.*, docs.*.
# Each folder lists its sources and tests by name in its CMakeLists.txt.

include(CheckCXXCompilerFlag)

# Control-flow protection (IBT and shadow-stack markers) where the compiler
# and the target take it: x86. Whether a linked program carries the marker
# depends on the C library's start files too (docs/install.md).
check_cxx_compiler_flag(-fcf-protection KESTRYN_HAS_CF_PROTECTION)

# Release builds and the package drop the code nothing calls: every function
# and datum in a section of its own, unused sections left out at the link.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(gc_default ON)
else()
  set(gc_default OFF)
endif()
option(KESTRYN_GC_SECTIONS "Leave unused functions and data out of the programs (on for Release builds)" ${gc_default})

# The libraries as shared libraries: for the edit loop (the default preset),
# where a change relinks the library it is in and the programs and tests
# whose own sources changed, not every program over it. The programs of a
# release and the package link them statically.
option(KESTRYN_SHARED_LIBS "Build the suite's libraries as shared libraries (for development)" OFF)
if(KESTRYN_SHARED_LIBS)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
endif()

# The payroll's figures are single-precision, rounded after every operation,
# whatever the compiler and target: no fused multiply-add, no fast-math, no
# wider x87 intermediates (its sources also refuse to build when floats would
# be evaluated wider). Set for every target, so the payroll's tests and fuzz
# target compute as the program does.
function(kestryn_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      -Wconversion -Wno-sign-conversion -ffp-contract=off -fno-fast-math)
    if(KESTRYN_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(KESTRYN_HAS_CF_PROTECTION)
      target_compile_options(${target} PRIVATE -fcf-protection)
    endif()
    if(KESTRYN_GC_SECTIONS)
      target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64|amd64)$")
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /fp:precise /fp:contract-)
  endif()
endfunction()

# A library of the suite; TESTING marks one that only tests and tools link,
# never installed.
function(kestryn_library name)
  cmake_parse_arguments(ARG "TESTING" "" "SOURCES;DEPS" ${ARGN})
  if(KESTRYN_SHARED_LIBS)
    add_library(${name} SHARED ${ARG_SOURCES})
    if(NOT ARG_TESTING)
      install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${KESTRYN_PACKAGE})
    endif()
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kestryn_options(${name})
endfunction()

# The link of a program or a test.
function(kestryn_link_options target)
  if(KESTRYN_GC_SECTIONS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
endfunction()

# A program: a few-line main over a library that holds its logic.
function(kestryn_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  kestryn_options(${name})
  kestryn_link_options(${name})
  if(KESTRYN_SHARED_LIBS)
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/${KESTRYN_PACKAGE}")
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# A GoogleTest binary, its cases registered with CTest one by one. DEPS
# names the libraries under test and the test-support layers the test uses
# (kestryn_test_text, kestryn_test_system, kestryn_test_posix,
# kestryn_test_console: platform/testing/CMakeLists.txt), so that a change
# rebuilds only the tests over it; a test that names no layer gets them all
# (kestryn_test_support), unless it says NO_TEST_SUPPORT.
function(kestryn_test name)
  if(NOT KESTRYN_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_TEST_SUPPORT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(support kestryn_test_support)
  if(ARG_NO_TEST_SUPPORT)
    set(support "")
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^kestryn_test_")
      set(support "")
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${support} GTest::gtest GTest::gtest_main GTest::gmock)
  kestryn_options(${name})
  kestryn_link_options(${name})
  target_compile_definitions(${name} PRIVATE
    KESTRYN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    KESTRYN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
