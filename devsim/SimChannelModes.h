// Record 71 of a simulated recorder: its channel modes and custom channel
// module. The factory record lists three modes of an eight-channel hybrid
// recorder:
//   0  4 analog AHD-H + 4 network 1080P, playback 8 (default 4); the only mode
//      with a custom module: 4 or 8 channels of which 8 in all, 4 analog to
//      start with, at most 6 digital;
//   1  8 analog 1080N, playback 4;
//   2  8 network 4M, playback 8.
// Mode 0 is current, its module unused (channels 1-4 analog).
//
// The device runs one mode at a time: a saved record whose CurrentMode
// differs from the running one is kept with the running mode and answered
// with the restart code; the new mode runs after the next reboot.
#pragma once

#include <QByteArray>

namespace simchannels {

QByteArray FactoryChannelModes();
// The record's CurrentMode and ModeCount (at most the 32 it holds); -1 for a
// record of another size.
int CurrentModeOf(const QByteArray &record);
int ModeCountOf(const QByteArray &record);
// The record with CurrentMode replaced.
QByteArray WithCurrentMode(QByteArray record, int mode);

} // namespace simchannels
