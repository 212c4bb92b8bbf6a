// The devices with a role of their own: a decoder, a plate camera and a
// lighting controller. A role gives a device description its defaults (type,
// channel counts, accounts) and seeds the records the role's pages read; the
// lighting controller keeps its lamps and sensors as live state (CSimLighting).
//
// Roles in a device description ("role"):
//   "decoder"     device type 3, 2 analog and 14 digital channels, two
//                 accounts; record 63 seeded so that every state a decoder
//                 screen shows occurs (a binding, not configured, multiple
//                 links, disabled) and record 70 with the channels' states;
//                 the only role whose channel logs can be exported;
//   "plateCamera" one channel, record 72 per channel (area 2048/2048/4096/4096,
//                 plate widths 160/100, an in-line);
//   "lighting"    four lamp channels behind commands 308 and 309.
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace simspecial {

// Role defaults: applied before the rest of the description, which may
// override each of them. False for an unknown role.
bool ApplyRoleDefaults(const QString &role, SimDeviceConfig &device);
// The role's seeded records, placed ahead of the description's own
// "configs" so that those win.
void SeedRoleRecords(SimDeviceConfig &device);

// Record 63 of a decoder. Digital channel k's states, in order of k:
// 0 bound to `bindAddress` channel 0 (port 34567), 1 enabled without a
// configuration, 2 enabled with an empty address, 3 multiple links,
// 4 disabled, 5 multiple links without a number; the rest bound to the same
// address at channel k.
QByteArray DecoderChannels(int digitalChannels, const QString &bindAddress);
// Record 70: one state per digital channel, named "D01" on.
QByteArray DecoderStates(int digitalChannels);
// Record 72 of one channel of a plate camera.
QByteArray PlateCheck(int channel);

} // namespace simspecial

// The lamps and sensors of a lighting controller. Its clock runs at an offset
// from the computer's that every write of 308 sets.
class CSimLighting
{
public:
    CSimLighting();

    // 308: the clock, version "105" and the four channels.
    QByteArray Read(const QDateTime &now) const;
    // 308 written: channel -1 replaces every channel; a channel 0 to 3 with
    // powerOnly 1 takes that channel's power alone, with powerOnly 0 its
    // whole record. Every write sets the clock. False for a short record or a
    // channel outside -1 to 3 (nothing changes then).
    bool Write(const QByteArray &record, const QDateTime &now);
    // 309: the channels' state, the sensors and the clock.
    QByteArray State(const QDateTime &now) const;
    // Sensor values by name (illum1, illum2, temp1, temp2, humidity, rs485Ok);
    // false when a value is not a number.
    bool SetSensors(const QJsonObject &values);

private:
    QByteArray m_record; // Tesra_EBM_CfgAll
    int m_sensors[5];
    int m_rs485Ok = 1;
    qint64 m_clockOffset = 0; // seconds ahead of the computer
};
