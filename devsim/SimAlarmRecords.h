// The alarm and smart-alert records a simulated device keeps: which device
// commands carry them, how their channel is read, and the factory record of
// each, built from the device's profile (devicefacts/AlarmRecords.h has the
// layouts).
//
// Factory records offer every linkage (support bytes 1), count the device's
// analog and digital channels and its alarm outputs, and list three voices:
// 1 "Alarm", 550 "Custom" and -2 "Custom Record", in every voice list.
//
// The face-motion record lists one voice in list A (device type 2) and the
// three in list B.
//
// The motion record has an 18 x 22 region grid and humanoid detection with
// rules: every channel may draw a cordon line or an alert area of 3 to 8
// points, in every direction.
//
// The alarm input record (per channel) counts the device's alarm inputs,
// analog and digital channels and outputs, offers every linkage and lists
// two sounds: 1 "Alarm" and 550 "Custom".
//
// The alarm output record counts the device's outputs, odd ones Auto and
// even ones Manual.
//
// The plate detection record (per channel) offers every row and lists four
// channels and two outputs, delays 10 seconds, plate widths 100 to 160.
//
// Channels: the per-channel records are kept per channel; a read of channel
// -1 answers channel 0 and a write of channel -1 sets every channel. The
// parking-lot and alarm output records are one record for the whole device,
// read and written whatever channel the request names.
#pragma once

#include <QByteArray>

namespace simalarm {

struct Profile
{
    int analogChannels = 4;
    int digitalChannels = 0;
    int alarmOutputs = 1;
    int alarmInputs = 0;

    int Channels() const { return analogChannels + digitalChannels; }
};

// The device command of the parking-lot record.
constexpr int kParkingCommand = 328;

enum class ChannelRule {
    None, // not one of these records
    Device, // one record, the request's channel ignored
    PerChannel, // one record per channel; -1 reads channel 0 and writes all
};

ChannelRule RuleOf(int command);

// The factory record of a command for a channel (zeros where the command has
// no layout of its own here); empty for a command that is not one of these.
QByteArray Factory(int command, const Profile &profile);

} // namespace simalarm
