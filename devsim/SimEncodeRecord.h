// The encode record (command 1008, ENCODE_CONFIG_INFO) a simulated device
// answers until a client stores one: it describes the streams the device
// really sends. Each channel's main and extra halves carry its codec (H.264
// 7, H.265 8), the resolution table entry of its picture size (the exact
// size where the table has one, else the entry nearest in width and height:
// 640x360 is "NHD", 320x180 "QVGA"), its frame rate, bit rate, key-frame
// interval in seconds (1-12) and audio switch. The offered resolutions are
// the factory set (SetvaneEncodeProfile.h) plus the channels' own; the
// encode capacity is exactly what all local channels use, as the factory
// profile has it. Digital channels are listed as connected, with their own
// streams in their first block.
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QVector>

namespace simencode {

struct Streams
{
    int analogChannels = 0;
    int digitalChannels = 0;
    QVector<SimChannelConfig> channels; // by channel counted from 0, analog first
};

Streams StreamsOf(const SimDeviceConfig &device);

// The resolution table entry for a picture size.
int ResolutionOf(int width, int height);
// The record; SETVANE_ENCODE_CONFIG_SIZE bytes.
QByteArray Build(const Streams &streams);

} // namespace simencode
