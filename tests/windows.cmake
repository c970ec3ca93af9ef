# The test programs that run on Windows too, cross-built for it (tools/windows-check.sh runs
# them under Wine): the whole-show regressions and transcripts, and the vector code chosen
# at run time (the smoke step, the scaler). Built with GoogleTest from Debian's sources;
# not discovered at build time, as they cannot run on the build machine.
find_package(GTest REQUIRED)
set(SMOKEDOTS_WINDOWS_TESTS
  example_regression_tests long_show_tests scaler_tests
  show_regression_tests smoke_step_tests timing_tests)
foreach(name ${SMOKEDOTS_WINDOWS_TESTS})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE smokedots_driver GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SMOKEDOTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows-tests.txt
     CONTENT "$<JOIN:${SMOKEDOTS_WINDOWS_TESTS},\n>\n")
