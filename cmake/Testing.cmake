# dovrel_add_gtest(NAME SOURCES a.cpp ... LIBS lib ... [LABELS threads ...])
#
# One GoogleTest executable registered with ctest. Executables labelled "threads" are also
# collected in the target `threaded_tests`, which the ThreadSanitizer build compiles and runs alone.
# In the fuzz build the executables are still defined (so folders can add to them) but never built.
find_package(GTest REQUIRED)
include(GoogleTest)
add_custom_target(threaded_tests)

function(dovrel_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(DOVREL_FUZZ)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads dovrel_warnings)
  target_compile_definitions(${name} PRIVATE
    DOVREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DOVREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    DOVREL_IMAGES_DIR="${DOVREL_IMAGES_DIR}")
  if(DOVREL_FUZZ)
    return()
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()
