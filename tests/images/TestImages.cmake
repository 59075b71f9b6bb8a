# Images that exist to test the shared Arm code in boardsim. Included by the flashloaders project;
# each lands in ${IMAGE_OUTPUT_DIR} beside the deliverables and passes the same layout check.
set(SMIF_DRIVER_TEST_ENTRIES
  Init UnInit
  T_SetTimeout T_ReadContext T_Init T_DeInit T_Enable T_SetMode T_CacheDisable
  T_TransmitCommand T_TransmitBlocking T_ReceiveBlocking T_TransmitData T_ReceiveData
  T_SendDummy T_TimeoutRun T_Lookup T_SetSequence
  T_WdtUnlock T_WdtDisable T_SystemInit T_ReadClockVars T_SetDelayClock
  T_GpioPinInit T_SetHsiom T_SmifPortInit
  T_DelayUs T_DelayCycles T_SysTickDelay T_SysTickDelayReentered T_WaitCoreCycle
  T_InitPathSourceTable T_PathSourceFrequency)

# Build variants of the shared code, one per image: the full SystemInit with the configuration
# record's eleventh byte and caches invalidated after the mode write ...
flash_image(NAME smif-driver-test
  KIND FLASH_ALGORITHM MARKERS
  OPTIONS ${CMAKE_CURRENT_LIST_DIR}/smif-driver/OptionsMain.h
  ENTRIES ${SMIF_DRIVER_TEST_ENTRIES}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestEntries.cpp
          ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestDescriptor.cpp)

# ... and the short SystemInit, caches invalidated first, spinning time-out steps, a fixed SysTick
# wait and a smaller clock-path range, as an Init-only image without markers.
flash_image(NAME smif-driver-test-alt
  KIND INIT_ONLY
  OPTIONS ${CMAKE_CURRENT_LIST_DIR}/smif-driver/OptionsAlt.h
  ENTRIES ${SMIF_DRIVER_TEST_ENTRIES}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/smif-driver/DriverTestEntries.cpp)
