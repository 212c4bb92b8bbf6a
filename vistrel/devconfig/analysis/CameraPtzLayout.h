// Where the camera page (config id 45) and the PTZ page (config id 44) find
// their fields in the device's records. Both records hold all 64 channels
// and travel whole; the pages edit them in place through these offsets and
// send every other byte back as the device gave it. Little-endian, packed.
#pragma once

#include "devconfig/kit/RecordFields.h"
#include "tesralink/TesraConfigRecords.h"

namespace camera_layout {

constexpr int kSize = tesraconfig::kCameraParamLength;
constexpr int kChannels = 64;

// Feature bytes of the device at 0..7.
constexpr int kFeatureWideDynamic = 0;
constexpr int kFeatureDefog = 2;
constexpr int kFeatureCorridor = 3;
constexpr int kFeatureFisheye = 4;
constexpr int kFeatureMotionDayNight = 5; // day/night value 3
constexpr int kFeatureWarmLight = 6; // day/night values 4 and 5, the adjustment level

// Extended settings of channel c (int32 fields).
constexpr int kExtended = 8;
constexpr int kExtendedSize = 264;
constexpr int kWideDynamicUpper = 0;
constexpr int kWideDynamic = 4;
constexpr int kVideoStyle = 8;
constexpr int kCorridorMode = 32;
constexpr int kNoRedFace = 40;
constexpr int kDayNightLevel = 48;
constexpr int kLdcLevel = 52;

// Basic settings of channel c (int32 fields).
constexpr int kBasic = 16904;
constexpr int kBasicSize = 84;
constexpr int kScene = 0;
constexpr int kDayNightMode = 4;
constexpr int kAeReference = 8;
constexpr int kAutoIris = 12;
constexpr int kBacklight = 16;
constexpr int kExposureMode = 20;
constexpr int kExposureMin = 24;
constexpr int kExposureMax = 28;
constexpr int kAgcUpper = 32;
constexpr int kAgc = 36;
constexpr int kFlip = 40;
constexpr int kMirror = 44;
constexpr int kAntiFlicker = 48;
constexpr int kSlowShutter = 52;
constexpr int kIrCut = 56;
constexpr int kDncThreshold = 60;
constexpr int kAeSensitivity = 64;
constexpr int kDayNoiseLevel = 68;
constexpr int kNightNoiseLevel = 72;
constexpr int kIrSwap = 76;

// The manual exposure times (uint32 microseconds): a count, then the list,
// which has room for 35 entries before the next field.
constexpr int kExposureCount = 22280;
constexpr int kExposureTimes = 22284;
constexpr int kMaxExposureTimes = 35;
constexpr int kNoRedFaceSupported = 22426;
constexpr int kLdcSupported = 22427;
constexpr int kLdcMin = 22428; // int16
constexpr int kLdcMax = 22430; // int16

// Defog settings of channel c: the switch byte, the level as int32.
constexpr int kDefog = 22456;
constexpr int kDefogSize = 12;
constexpr int kDefogSwitch = 0;
constexpr int kDefogLevel = 4;

constexpr int kFisheyeMount = 23224;
constexpr int kFisheyeView = 23228;

// Channel entries of which only the first byte is the page's.
constexpr int kEntry = 23288;
constexpr int kEntrySize = 1056;

constexpr int basic(int channel, int field)
{
    return kBasic + kBasicSize * channel + field;
}
constexpr int extended(int channel, int field)
{
    return kExtended + kExtendedSize * channel + field;
}
constexpr int defogBlock(int channel, int field)
{
    return kDefog + kDefogSize * channel + field;
}
constexpr int channelEntry(int channel)
{
    return kEntry + kEntrySize * channel;
}
constexpr int exposureTime(int index)
{
    return kExposureTimes + 4 * index;
}

} // namespace camera_layout

namespace ptz_layout {

constexpr int kSize = tesraconfig::kPtzConfigLength;
constexpr int kChannels = 64;

constexpr int kPowerOnSupported = 4;
constexpr int kControlModeSupported = 5;
constexpr int kPowerOnEnable = 8;
constexpr int kTourOn = 12;
constexpr int kTourNumber = 16;
constexpr int kPresetOn = 44;
constexpr int kPresetNumber = 48;
constexpr int kPowerOffStateOn = 52;
constexpr int kPowerOffStateNumber = 56;

// One line's settings (60 bytes).
constexpr int kLineSize = 60;
constexpr int kProtocol = 0; // char[32], NUL-padded, no terminator when full
constexpr int kNameSize = 32;
constexpr int kAddress = 32;
constexpr int kDataBits = 44;
constexpr int kStopBits = 48;
constexpr int kParity = 52;
constexpr int kBaudRate = 56;

constexpr int kLines = 3084;
constexpr int kProtocolCount = 6924;
constexpr int kProtocols = 6928;
constexpr int kRs485Lines = 10128;
constexpr int kRs485ProtocolCount = 13968;
constexpr int kRs485Protocols = 13972;
constexpr int kMaxProtocols = 100;
constexpr int kControlModes = 17172; // int32 per channel

constexpr int channelLine(int channel)
{
    return kLines + kLineSize * channel;
}
constexpr int protocolName(int names, int index)
{
    return names + kNameSize * index;
}
constexpr int channelControlMode(int channel)
{
    return kControlModes + 4 * channel;
}

} // namespace ptz_layout

// The names the pages' tests read and write these records with.
inline int32_t recordI32(const char *record, int offset)
{
    return RecordFields::readI32(record, offset);
}
inline void setRecordI32(char *record, int offset, int32_t value)
{
    RecordFields::writeI32(record, offset, value);
}
