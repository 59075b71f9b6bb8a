# dovrel_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ...)
#
# A libFuzzer target, built only in the clang fuzz build (DOVREL_FUZZ=ON) into build-fuzz/fuzz/.
# scripts/fuzz runs each one briefly over its kept inputs in tests/fuzz/corpus/NAME.
add_custom_target(fuzzers)
if(DOVREL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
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
