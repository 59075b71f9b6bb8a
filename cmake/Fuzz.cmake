# dovrel_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ...)
#
# A libFuzzer target, built only when DOVREL_FUZZ is on (clang, in the AddressSanitizer build)
# into <build>/fuzz/. Every host source of that build is compiled for coverage
# (fuzzer-no-link), so the libraries serve the tests and the fuzzers alike; only the fuzz targets
# link libFuzzer's main. scripts/test replays the kept inputs (tests/fuzz/corpus/NAME) and gives
# each target a short fresh run; scripts/fuzz runs them longer.
add_custom_target(fuzzers)
if(DOVREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DOVREL_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(NOT DOVREL_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "DOVREL_FUZZ goes with DOVREL_SANITIZE=address")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(dovrel_add_fuzzer name)
  if(NOT DOVREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()
