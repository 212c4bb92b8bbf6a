// Where the "Overlay" page (config id 42) finds its fields in the device's
// display record. The record holds all 64 channels and travels whole, with
// the device's general record (and its clock) behind it; the page edits it
// in place through these offsets and sends every other byte back as the
// device gave it. Little-endian, packed.
#pragma once

#include "tesralink/TesraConfigRecords.h"

namespace overlay_layout {

constexpr int kSize = tesraconfig::kOutputModeLength;
constexpr int kChannels = 64;
constexpr int kMaxResolutions = 32;

constexpr int kOsdOffered = 1; // uint8: the device takes OSD text lines
constexpr int kFullControls = 6; // uint8: every control of a channel shows
constexpr int kAnalogCount = 8;
constexpr int kDigitalCount = 12;
constexpr int kOsdMode = 16; // set to 4 by a save that shows the OSD row

// Channel blocks: eight area entries (0-3 the privacy masks), the title and
// time entries and the title text.
constexpr int kChannelBlocks = 24;
constexpr int kChannelBlockSize = 360;
constexpr int kAreaEntrySize = 28;
constexpr int kMaskEntries = 4;
constexpr int kTitleEntry = 224;
constexpr int kTimeEntry = 252;
constexpr int kTitleText = 280;
constexpr int kTitleTextSize = kChannelBlockSize - kTitleText;
// Fields of an area entry (and of the title and time entries).
constexpr int kEntryLeft = 8;
constexpr int kEntryTop = 12;
constexpr int kEntryRight = 16;
constexpr int kEntryBottom = 20;
constexpr int kEntryEnable = 25;

constexpr int kNames = 23064;
constexpr int kNameSize = 64;
constexpr int kNamesSize = kChannels * kNameSize;
constexpr int kTransparency = 27160;
constexpr int kAlarmStatus = 27166;
constexpr int kRecordStatus = 27167;
constexpr int kAntiShake = 27174;
constexpr int kResolutionCount = 27180;
constexpr int kResolutions = 27184;
constexpr int kResolutionSize = 10;
constexpr int kResolutionSecond = 27504;
constexpr int kResolutionFirst = 27508;

// OSD blocks: position, two switch bytes and four lines of text.
constexpr int kOsdBlocks = 27536;
constexpr int kOsdBlockSize = 796;
constexpr int kOsdLeft = 8;
constexpr int kOsdTop = 12;
constexpr int kOsdSwitch = 24;
constexpr int kOsdEnable = 25;
constexpr int kOsdLines = 28;
constexpr int kOsdLineSize = 64;
constexpr int kOsdLineCount = 4;

// The dot matrices the page renders on save: width, height, bits.
constexpr int kOsdMatrix = 78484;
constexpr int kTitleMatrix = 115356;
constexpr int kMatrixBits = 8;
constexpr int kMatrixRoom = 36864;

// Regions handed through the channel names dialog untouched.
constexpr int kNamesRegion1 = 152228;
constexpr int kNamesRegion1Size = 1238784;
constexpr int kNamesRegion2 = 1391012;
constexpr int kNamesRegion2Size = 13696;

// The device's general record behind the display record, and its clock.
constexpr int kGeneral = 1404712;
constexpr int kClockYear = 1413332;
constexpr int kClockMonth = 1413336;
constexpr int kClockDay = 1413340;
constexpr int kClockHour = 1413348;
constexpr int kClockMinute = 1413352;
constexpr int kClockSecond = 1413356;
constexpr int kDateOrder = 1413456;
constexpr int kDateSeparator = 1413460;
constexpr int kTimeFormat = 1413464;

constexpr int channelBlock(int channel)
{
    return kChannelBlocks + kChannelBlockSize * channel;
}
constexpr int maskEntry(int channel, int index)
{
    return channelBlock(channel) + kAreaEntrySize * index;
}
constexpr int nameSlot(int channel)
{
    return kNames + kNameSize * channel;
}
constexpr int osdBlock(int channel)
{
    return kOsdBlocks + kOsdBlockSize * channel;
}
constexpr int osdLine(int line)
{
    return kOsdLines + kOsdLineSize * line;
}

} // namespace overlay_layout
