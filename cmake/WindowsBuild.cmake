# Builds dovrel for Windows (cmake/windows) with the mingw-w64 cross compiler, when it is
# installed, into ${CMAKE_BINARY_DIR}/win64: dovrel.exe, fwimage.exe and the Windows unit tests.
# scripts/test-wine runs its ctest under Wine.
find_program(DOVREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT DOVREL_MINGW_CXX)
  message(STATUS "x86_64-w64-mingw32-g++-posix not found: the Windows programs are not built")
  return()
endif()

include(ExternalProject)
ExternalProject_Add(win64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/windows
  BINARY_DIR ${CMAKE_BINARY_DIR}/win64
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DDOVREL_WERROR=${DOVREL_WERROR}
    -DDOVREL_HOST_BUILD_DIR=${CMAKE_BINARY_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
