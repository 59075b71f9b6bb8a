# Sanitizer builds apply to every host target of the build folder. They run at -O1 with line
# tables: fast enough for the emulator suites, still exact file:line in their reports, and about
# half the object size of full debug information (the last -g option given wins).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(DOVREL_SANITIZE_DEBUG -gline-tables-only)
else()
  set(DOVREL_SANITIZE_DEBUG -g1)
endif()
if(DOVREL_SANITIZE STREQUAL "address")
  add_compile_options(-O1 ${DOVREL_SANITIZE_DEBUG} -fsanitize=address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(DOVREL_SANITIZE STREQUAL "thread")
  add_compile_options(-O1 ${DOVREL_SANITIZE_DEBUG} -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DOVREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DOVREL_SANITIZE must be empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
endif()
