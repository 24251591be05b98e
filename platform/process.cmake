# A small child program that the process tests start: it records its
# arguments and current directory.
if(KESTRYN_TESTS)
  add_executable(kestryn_record_args ${CMAKE_CURRENT_SOURCE_DIR}/testdata/record_args.cpp)
  kestryn_options(kestryn_record_args)
  add_dependencies(platform_tests kestryn_record_args)
endif()
