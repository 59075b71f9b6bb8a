# Warnings that catch real faults; scripts/build turns them into errors.
add_library(dovrel_warnings INTERFACE)
target_compile_options(dovrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion -Wsign-conversion
  -Wcast-align -Wformat=2 -Wnull-dereference -Wimplicit-fallthrough)
if(DOVREL_WERROR)
  target_compile_options(dovrel_warnings INTERFACE -Werror)
endif()
