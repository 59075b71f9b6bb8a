# Compile and link flags of every Arm image: Cortex-M0 Thumb, soft float, position independent
# through PC-relative references only, freestanding C++ without run-time support.
set(IMAGE_CPU_FLAGS -mcpu=cortex-m0 -mthumb -mfloat-abi=soft)

add_compile_options(
  ${IMAGE_CPU_FLAGS}
  -fPIE -mpic-data-is-text-relative -mno-single-pic-base
  -ffreestanding -ffunction-sections -fdata-sections -fno-common
  # Zero-initialised variables stay in PrgData as zero bytes: nothing clears memory at run time.
  -fno-zero-initialized-in-bss
  # Keep our own memcpy/memset from being turned into calls to themselves.
  -fno-tree-loop-distribute-patterns
  -fno-unwind-tables -fno-asynchronous-unwind-tables
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>
  $<$<COMPILE_LANGUAGE:CXX>:-fno-use-cxa-atexit>
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wcast-align -Wimplicit-fallthrough
  -Werror)

set(IMAGE_LINK_FLAGS
  ${IMAGE_CPU_FLAGS}
  -nostdlib -static
  -Wl,-e,0
  -Wl,--gc-sections
  -Wl,-z,max-page-size=4
  -Wl,--orphan-handling=error
  -Wl,--build-id=none
  # One read-write-execute segment is the contract: the host copies it to RAM and runs it there.
  -Wl,--no-warn-rwx-segments
  -Wl,--fatal-warnings)
