// The clock profiles of the images that bring up the clock tree. Each lives in its own file
// under profiles/; an image links the bring-up and names its profile.
#pragma once

#include "flashloaders/bringup/ClockProfile.h"

extern "C" {
extern const ZuClockProfile zuClocksVelaflashSmif0;         // velaflash-smif0-loader
extern const ZuClockProfile zuClocksTarvisDq;               // tarvis-dq-loader
extern const ZuClockProfile zuClocksOmbrDq;                 // ombr-dq-loader
extern const ZuClockProfile zuClocksVelaramSmif1At166;      // velaram-smif1-166mhz-init
extern const ZuClockProfile zuClocksVelaramPowerSeq;        // velaram-powerseq-init
extern const ZuClockProfile zuClocksVelaramSmif0At64;       // velaram-smif0-64mhz-init
extern const ZuClockProfile zuClocksVelaramSmif0At64Plain;  // velaram-smif0-64mhz-plain-init
extern const ZuClockProfile zuClocksVelaramSmif0At66;       // velaram-smif0-66mhz-init
}
