# dovrel_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [LABELS threads])
#
# One GoogleTest executable registered with ctest, each of its cases a test of its own.
# Executables labelled "threads" are also collected in the target `threaded_tests`, which the
# ThreadSanitizer build compiles and runs alone.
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
  # Every test is labelled with its folder (ctest -L tarnel) besides the label it names.
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set_property(DIRECTORY APPEND PROPERTY LABELS ${area})
  set(properties TIMEOUT ${DOVREL_TEST_TIMEOUT})
  if(T_LABELS)
    list(LENGTH T_LABELS count)
    if(count GREATER 1)
      message(FATAL_ERROR "${name}: one label at most (the folder is a label already)")
    endif()
    list(APPEND properties LABELS ${T_LABELS})
  endif()
  # Parameterised cases are named by their index or name, never by the bytes of their value.
  gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()
