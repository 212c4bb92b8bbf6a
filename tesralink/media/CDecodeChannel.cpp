/*
 * Carries the volume scale shared by sessions.
 */
#include "CDecodeChannel.h"

#include <algorithm>

CDecodeChannel::CDecodeChannel(int port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{ }

CDecodeChannel::~CDecodeChannel() = default;

int CDecodeChannel::VolumeToPlayer(int level)
{
    return std::clamp(level, 0, 10) * kMaxVolume / 10;
}

int CDecodeChannel::VolumeFromPlayer(int value)
{
    // Adding half of 65535 rounds: level 3 becomes 19660 and reads back as 3.
    return (std::clamp(value, 0, kMaxVolume) * 10 + kMaxVolume / 2) / kMaxVolume;
}
