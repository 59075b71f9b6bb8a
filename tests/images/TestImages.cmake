# Images that exist to test the shared Arm code in boardsim. Included by the flashloaders project;
# each lands in ${IMAGE_OUTPUT_DIR} beside the deliverables and passes the same layout check.
set(SMIF_DRIVER_TEST_ENTRIES
  Init UnInit
  T_SetTimeout T_ReadContext T_Init T_DeInit T_Enable T_SetMode T_SetModeWithBusyCheck
  T_CacheDisable
  T_TransmitCommand T_TransmitBlocking T_ReceiveBlocking T_TransmitData T_ReceiveData
  T_SendDummy T_TimeoutRun T_Lookup T_SetSequence
  T_WdtUnlock T_WdtDisable T_SystemInit T_ReadClockVars T_SetDelayClock
  T_GpioPinInit T_SetHsiom T_SmifPortInit
  T_DelayUs T_DelayCycles T_SysTickDelay T_SysTickDelayReentered T_WaitCoreCycle
  T_InitPathSourceTable T_PathSourceFrequency)

# Build variants of the shared code, one per image: the full SystemInit with the configuration
# record's eleventh byte, caches invalidated after the mode write and a bounded mode retry ...
flash_image(NAME smif-driver-test
  KIND FLASH_ALGORITHM MARKERS
  OPTIONS ${CMAKE_CURRENT_LIST_DIR}/smif-driver/OptionsMain.h
  ENTRIES ${SMIF_DRIVER_TEST_ENTRIES}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestEntries.cpp
          ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestDescriptor.cpp)

# ... and the short SystemInit, caches invalidated first, spinning time-out steps, a fixed SysTick
# wait, a smaller clock-path range and the spinning mode switch, as an Init-only image without
# markers.
flash_image(NAME smif-driver-test-alt
  KIND INIT_ONLY
  OPTIONS ${CMAKE_CURRENT_LIST_DIR}/smif-driver/OptionsAlt.h
  ENTRIES ${SMIF_DRIVER_TEST_ENTRIES}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestEntries.cpp)

# The clock bring-up with every image profile (tests/clocks): an Init-only image whose Init runs
# the profile its first argument names.
flash_image(NAME clock-bringup-test
  KIND INIT_ONLY
  ENTRIES Init T_BringUp T_Retune T_RetunePath T_SearchPll T_CoreFrequency T_ReadClockVars
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clock-bringup/ClockTestEntries.cpp ${CLOCK_BRINGUP_SOURCES})

# Deliberately broken images: the build must refuse each one, for the reason given. Built by the
# target layout-check-selftest (run by ctest), never by the normal build.
set(faults ${CMAKE_CURRENT_LIST_DIR}/layout-faults)
flash_image(NAME fault-pointer-table KIND INIT_ONLY ENTRIES Init AT_LINK
  SOURCES ${faults}/PointerTable.cpp EXPECT_FAULT "image needs load-time fix-ups")
flash_image(NAME fault-function-table KIND INIT_ONLY ENTRIES Init AT_LINK
  SOURCES ${faults}/FunctionTable.cpp EXPECT_FAULT "image needs load-time fix-ups")
flash_image(NAME fault-absolute-literal KIND INIT_ONLY ENTRIES Init
  SOURCES ${faults}/AbsoluteLiteral.cpp EXPECT_FAULT "PrgCode differs when linked at")
flash_image(NAME fault-extra-global KIND INIT_ONLY ENTRIES Init
  SOURCES ${faults}/ExtraGlobal.cpp EXPECT_FAULT "global symbols that are not entry points: Exported")
flash_image(NAME fault-missing-entry KIND INIT_ONLY ENTRIES Init UnInit
  SOURCES ${faults}/ExtraGlobal.cpp EXPECT_FAULT "missing global symbols: UnInit")
flash_image(NAME fault-thumb2 KIND INIT_ONLY ENTRIES Init
  SOURCES ${faults}/Thumb2Instruction.cpp EXPECT_FAULT "instructions outside the Cortex-M0 set")
flash_image(NAME fault-descriptor-version KIND FLASH_ALGORITHM MARKERS ENTRIES Init
  SOURCES ${faults}/BadDescriptor.cpp EXPECT_FAULT "FlashDevice.Vers is not 0x0101")
flash_image(NAME fault-descriptor-sectors KIND FLASH_ALGORITHM MARKERS ENTRIES Init
  SOURCES ${faults}/BadDescriptor.cpp
  EXPECT_FAULT "FlashDevice sector list does not end with its second entry")
