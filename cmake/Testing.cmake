# dovrel_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [LABELS threads ...])
#
# One GoogleTest executable registered with ctest. Executables labelled "threads" are also
# collected in the target `threaded_tests`, which the ThreadSanitizer build compiles and runs alone.
# Every test has a time-out (DOVREL_TEST_TIMEOUT seconds): a hang costs one minute, not the run.
find_package(GTest REQUIRED)
include(GoogleTest)
add_custom_target(threaded_tests)
set(DOVREL_TEST_TIMEOUT 60 CACHE STRING "Seconds one test may take before ctest stops it")

function(dovrel_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads dovrel_warnings)
  target_compile_definitions(${name} PRIVATE
    DOVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DOVREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    DOVREL_IMAGES_DIR="${DOVREL_IMAGES_DIR}")
  set(properties TIMEOUT ${DOVREL_TEST_TIMEOUT})
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60)
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()
