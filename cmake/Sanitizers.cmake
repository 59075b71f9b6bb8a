# Sanitizer builds apply to every host target of the build folder. They run at -O1 with debug
# information: fast enough for the emulator suites, still exact in their reports.
if(DOVREL_SANITIZE STREQUAL "address")
  add_compile_options(-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(DOVREL_SANITIZE STREQUAL "thread")
  add_compile_options(-O1 -g -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT DOVREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DOVREL_SANITIZE must be empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
endif()
