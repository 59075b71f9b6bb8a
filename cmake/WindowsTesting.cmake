# The test helpers of the Windows build (cmake/windows), with the same calls as Testing.cmake and
# Fuzz.cmake so that the test folders' own CMakeLists serve both builds.
#
# GoogleTest is built from Debian's sources (package googletest). Each test program is one ctest
# test run under Wine: listing the cases would start Wine at build time, before any prefix exists.
set(DOVREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${DOVREL_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)

set(DOVREL_TEST_TIMEOUT 60 CACHE STRING "Seconds one test program may take under Wine")

function(dovrel_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads dovrel_warnings)
  target_compile_definitions(${name} PRIVATE DOVREL_SOURCE_DIR="${DOVREL_SOURCE_DIR}")
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${DOVREL_TEST_TIMEOUT} LABELS "${area};${T_LABELS}")
endfunction()

# No fuzzing in the Windows build.
function(dovrel_add_fuzzer name)
endfunction()
