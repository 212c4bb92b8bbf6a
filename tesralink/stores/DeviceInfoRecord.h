// Defaults of a device record that the library builds: user "admin", port
// 34567, device type 2, reference count 1; the released flag is left as it
// was. The life fields of a stored record belong to the devices store.
#pragma once

#include "TesraLink.h"

void initDeviceInfo(Tesra_DeviceInfo *record);
