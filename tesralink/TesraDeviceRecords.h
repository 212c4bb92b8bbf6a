// The configuration records of decoders, plate cameras and lighting
// controllers as the device sends them, for the programs: the layouts are the
// device's (devicefacts/DeviceRecords.h, shared byte for byte with the
// stand-ins and the simulator); the configuration ids and function codes
// under which the client reads and saves them are the library's.
//
// Header only, C++.
#pragma once

#include "TesraAlarmRecords.h"
#include "TesraConfigRecords.h"
#include "devicefacts/DeviceRecords.h"

// Configuration ids and function codes of these records.
enum : int {
    TESRA_CFG_DIGIT_CHANNEL = tesraconfig::kDigitChannel,
    TESRA_CFG_REMOTE_CHANNEL_INFO = tesraconfig::kRemoteChannelInfo,
    TESRA_CFG_NET_SEARCH = tesraconfig::kNetSearch,
    TESRA_CFG_DEVICE_NETWORK = tesraconfig::kDeviceNetwork,
    TESRA_CFG_DECODER_STATE = tesraconfig::kDecoderState,
    TESRA_CFG_CHANNEL_MODE = tesraconfig::kChannelMode,
    TESRA_CFG_PLATE_CHECK = tesraconfig::kPlateCheck,
    TESRA_CFG_FACE_MOTION_CHECK = tesraconfig::kFaceMotionCheck,
    TESRA_CFG_LIGHTING = tesraconfig::kLighting,
    TESRA_CFG_LIGHTING_STATE = tesraconfig::kLightingState,
    TESRA_FUNC_LIGHT_CONTROL = 0,
    TESRA_FUNC_RECOGNIZE = 1,
    TESRA_FUNC_LED_SET = 3,
    TESRA_FUNC_RECOGNIZE_MODE = 4,
    TESRA_FUNC_LIST_MODE = 5,
    TESRA_FUNC_AUTO_GATE = 6,
    TESRA_FUNC_LIST_FILE = 7,
    TESRA_FUNC_LED_SHOW = 8,
    TESRA_FUNC_ENTRY_EXIT = 10,
    TESRA_FUNC_OPEN_GATE = 11,
    TESRA_FUNC_PLATE_AREA = 12,
    TESRA_FUNC_DECODER_SPLIT = 13,
};
