# Builds flashloaders/ as its own CMake project with the arm-none-eabi toolchain.
# Images land in ${DOVREL_IMAGES_DIR}/<deliverable>.elf.
include(ExternalProject)
ExternalProject_Add(arm_images
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/flashloaders
  BINARY_DIR ${CMAKE_BINARY_DIR}/flashloaders
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/flashloaders/toolchain-arm-none-eabi.cmake
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DDOVREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DIMAGE_OUTPUT_DIR=${DOVREL_IMAGES_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
