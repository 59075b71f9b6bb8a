# flash_image(NAME <deliverable>
#             KIND FLASH_ALGORITHM | INIT_ONLY
#             ENTRIES <symbol>...      the entry points, the only global symbols besides FlashDevice
#             SOURCES <file>...        the image's own sources; the shared code is added to every image
#             [OPTIONS <header>]       build options of the shared code, force-included everywhere
#             [MARKERS]                PrgData starts with 0xA5A5A5A5 and ends with 0x5A5A5A5A
#             [OPEN_MARKERS]           PrgData starts with 0xA5A5A5A5 and ends with 0xA5A5A5A5, 0
#             [EXPECT_FAULT <text>]    a deliberately broken image: the link or the check must fail
#             [AT_LINK])               naming <text>; built only by the target layout-check-selftest
#
# Links the image at 0 and, as a check of position independence, a second time at another base;
# check/check-image.sh then checks the layout and compares both. Only a checked image is copied
# to ${IMAGE_OUTPUT_DIR}/<deliverable>.elf, so a broken one fails the build.
get_filename_component(FLASH_IMAGE_LINK_DIR ${CMAKE_CURRENT_LIST_DIR}/../link ABSOLUTE)
get_filename_component(FLASH_IMAGE_CHECK ${CMAKE_CURRENT_LIST_DIR}/../check/check-image.sh ABSOLUTE)
get_filename_component(FLASH_IMAGE_EXPECT_FAULT ${CMAKE_CURRENT_LIST_DIR}/../check/expect-fault.sh
                       ABSOLUTE)
add_custom_target(layout-check-selftest)
# Word-aligned but not on any larger boundary, to shake out every absolute reference.
set(FLASH_IMAGE_SECOND_BASE 0x00012344)

function(flash_image)
  cmake_parse_arguments(I "MARKERS;OPEN_MARKERS;AT_LINK" "NAME;KIND;OPTIONS;EXPECT_FAULT" "ENTRIES;SOURCES"
                        ${ARGN})
  if(NOT I_NAME OR NOT I_ENTRIES OR NOT I_SOURCES)
    message(FATAL_ERROR "flash_image: NAME, ENTRIES and SOURCES are required")
  endif()
  if(I_KIND STREQUAL "FLASH_ALGORITHM")
    set(kind_dir flash-algorithm)
    set(check_kind --descriptor)
  elseif(I_KIND STREQUAL "INIT_ONLY")
    set(kind_dir init-only)
    set(check_kind)
  else()
    message(FATAL_ERROR "flash_image(${I_NAME}): KIND must be FLASH_ALGORITHM or INIT_ONLY")
  endif()
  if(I_MARKERS)
    set(marker_dir with-markers)
    set(check_markers --markers)
  elseif(I_OPEN_MARKERS)
    set(marker_dir with-open-markers)
    set(check_markers --open-markers)
  else()
    set(marker_dir no-markers)
    set(check_markers)
  endif()

  # A broken image is built only on request and from its own sources alone.
  set(exclude)
  set(common ${FLASHLOADER_COMMON_SOURCES})
  if(I_EXPECT_FAULT)
    set(exclude EXCLUDE_FROM_ALL)
    set(common)
  endif()
  set(objects ${I_NAME}_objects)
  add_library(${objects} OBJECT ${exclude} ${I_SOURCES} ${common})
  if(I_OPTIONS)
    get_filename_component(options "${I_OPTIONS}" ABSOLUTE)
    target_compile_options(${objects} PRIVATE -include ${options})
    set_property(TARGET ${objects} APPEND PROPERTY OBJECT_DEPENDS ${options})
  endif()

  # The library path must be known before the script that INCLUDEs from it.
  set(link_flags ${IMAGE_LINK_FLAGS}
    -Wl,-L,${FLASH_IMAGE_LINK_DIR}/${kind_dir}
    -Wl,-L,${FLASH_IMAGE_LINK_DIR}/${marker_dir}
    -Wl,-T,${FLASH_IMAGE_LINK_DIR}/image.ld)
  foreach(entry ${I_ENTRIES})
    list(APPEND link_flags -Wl,--undefined=${entry})
  endforeach()
  file(GLOB link_scripts ${FLASH_IMAGE_LINK_DIR}/*.ld ${FLASH_IMAGE_LINK_DIR}/*/*.ld)

  if(I_EXPECT_FAULT AND I_AT_LINK)
    # The linker itself must refuse these objects.
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${I_NAME}.refused)
    add_custom_command(OUTPUT ${stamp}
      COMMAND sh ${FLASH_IMAGE_EXPECT_FAULT} "${I_EXPECT_FAULT}"
              ${CMAKE_CXX_COMPILER} ${link_flags} $<TARGET_OBJECTS:${objects}> -lgcc
              -o ${CMAKE_CURRENT_BINARY_DIR}/${I_NAME}.refused.elf
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ${link_scripts} ${FLASH_IMAGE_EXPECT_FAULT}
      COMMENT "Checking that the link refuses ${I_NAME}"
      COMMAND_EXPAND_LISTS VERBATIM)
    add_custom_target(${I_NAME} DEPENDS ${stamp})
    add_dependencies(layout-check-selftest ${I_NAME})
    return()
  endif()

  foreach(variant linked rebased)
    set(target ${I_NAME}_${variant})
    add_executable(${target} ${exclude} $<TARGET_OBJECTS:${objects}>)
    set_target_properties(${target} PROPERTIES
      OUTPUT_NAME ${I_NAME}.${variant}.elf SUFFIX ""
      LINK_DEPENDS "${link_scripts}")
    target_link_options(${target} PRIVATE ${link_flags})
    target_link_libraries(${target} PRIVATE gcc)
  endforeach()
  # Before the script, which reads it.
  target_link_options(${I_NAME}_rebased BEFORE PRIVATE
    -Wl,--defsym=IMAGE_BASE=${FLASH_IMAGE_SECOND_BASE})

  set(linked $<TARGET_FILE:${I_NAME}_linked>)
  set(rebased $<TARGET_FILE:${I_NAME}_rebased>)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/${I_NAME}.elf)
  set(output ${IMAGE_OUTPUT_DIR}/${I_NAME}.elf)
  string(REPLACE ";" " " entry_text "${I_ENTRIES}")
  set(check sh ${FLASH_IMAGE_CHECK} --tools arm-none-eabi- --entries "${entry_text}"
            ${check_kind} ${check_markers} ${staged} ${staged}.rebased)
  # Only the entry points and FlashDevice stay global; everything else becomes local.
  set(localize
    COMMAND ${CMAKE_OBJCOPY} --localize-hidden ${linked} ${staged}
    COMMAND ${CMAKE_OBJCOPY} --localize-hidden ${rebased} ${staged}.rebased)

  if(I_EXPECT_FAULT)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${I_NAME}.refused)
    add_custom_command(OUTPUT ${stamp}
      ${localize}
      COMMAND sh ${FLASH_IMAGE_EXPECT_FAULT} "${I_EXPECT_FAULT}" ${check}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${I_NAME}_linked ${I_NAME}_rebased ${FLASH_IMAGE_CHECK} ${FLASH_IMAGE_EXPECT_FAULT}
      COMMENT "Checking that the layout check refuses ${I_NAME}"
      VERBATIM)
    add_custom_target(${I_NAME} DEPENDS ${stamp})
    add_dependencies(layout-check-selftest ${I_NAME})
    return()
  endif()

  add_custom_command(OUTPUT ${output}
    ${localize}
    COMMAND ${check}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${IMAGE_OUTPUT_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${staged} ${output}
    DEPENDS ${I_NAME}_linked ${I_NAME}_rebased ${FLASH_IMAGE_CHECK}
    COMMENT "Checking image ${I_NAME}"
    VERBATIM)
  add_custom_target(${I_NAME} ALL DEPENDS ${output})
endfunction()
