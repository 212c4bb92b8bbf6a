// The alarm and smart-alert configuration records as the device sends them,
// for the programs: the layouts are the device's (devicefacts/AlarmRecords.h,
// shared byte for byte with the stand-ins and the simulator); the codes under
// which the client reads and saves them are the library's.
//
// Header only, C++.
#pragma once

#include "TesraConfigRecords.h"
#include "devicefacts/AlarmRecords.h"

// Configuration ids of these records.
enum : int {
    TESRA_CFG_ABNORMAL_ALARM = tesraconfig::kAbnormalAlarm,
    TESRA_CFG_MOTION_ALARM = tesraconfig::kMotionAlarm,
    TESRA_CFG_SHELTER_ALARM = tesraconfig::kShelterAlarm,
    TESRA_CFG_VIDEO_LOSS_ALARM = tesraconfig::kVideoLossAlarm,
    TESRA_CFG_BLUR_CHECK = tesraconfig::kBlurCheck,
    TESRA_CFG_FACE_CHECK = tesraconfig::kFaceCheck,
    TESRA_CFG_HUMAN_DETECT = tesraconfig::kHumanDetect,
    TESRA_CFG_PARKING_DETECT = tesraconfig::kParkingDetect,
    TESRA_CFG_CUSTOM_VOICE = 346,
    TESRA_CFG_CARSHAPE_DETECT = tesraconfig::kCarShapeDetect,
};
