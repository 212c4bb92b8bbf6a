// The records of a recorder's maintenance as the device sends them, for the
// programs: the layouts are the device's (devicefacts/MaintenanceRecords.h,
// shared byte for byte with the simulator); the configuration ids under
// which the client reads and saves them are the library's.
//
// Header only, C++.
#pragma once

#include "TesraConfigRecords.h"
#include "devicefacts/MaintenanceRecords.h"

// Configuration ids of these records.
enum : int {
    TESRA_CFG_RESUME_DEFAULT = tesraconfig::kResumeDefault,
    TESRA_CFG_AUTO_MAINTAIN = tesraconfig::kAutoMaintain,
    TESRA_CFG_EXPORT_CONFIG = tesraconfig::kExportConfig,
    TESRA_CFG_EXPORT_IPC_LOG = 355,
    TESRA_CFG_EXPORT_CONFIG_PATH = 359,
    TESRA_CFG_IMPORT_CONFIG_PATH = 360,
};
