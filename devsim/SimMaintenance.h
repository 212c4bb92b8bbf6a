// The maintenance side of a simulated recorder: its configuration file and
// upgrade image formats, its automatic maintenance and upgrade records
// (commands 1036 and 1037) and which records a restore of defaults (1007)
// brings back.
//
// Configuration files and upgrade images are of one format of our own:
//   magic   8 bytes ("TSLCFG1\0" for a configuration, "TSLIMG1\0" for an image)
//   board  32 bytes, the board the file is for, NUL-padded
//   length  4 bytes, little-endian: the payload's size
//   payload
//   SHA-256 of everything before it, 32 bytes
// A file is taken only whole: its magic, board, length and digest must match.
#pragma once

#include "CDevsimConfig.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace simmaint {

constexpr char kConfigMagic[] = "TSLCFG1";
constexpr char kImageMagic[] = "TSLIMG1";
constexpr int kHeadSize = 8 + 32 + 4;
constexpr int kDigestSize = 32;

// The board every simulated recorder names in its files and upgrade record.
QString Board(const SimDeviceConfig &device);

QByteArray Pack(const char *magic, const QString &board, const QByteArray &payload);
// The payload of a whole file for this board; nothing otherwise.
std::optional<QByteArray> Unpack(const char *magic, const QString &board, const QByteArray &file);

// Record 1036 as a new device has it: reboot every Tuesday at 02:00, no
// automatic deletion, automatic upgrade offered and off.
QByteArray AutoMaintainRecord();
// Record 1037: the board, the firmware date (the build time) and an online
// offer of `nextVersion` dated a year after the build.
QByteArray UpgradeRecord(const SimDeviceConfig &device, const QString &nextVersion);

// The commands whose records a restore request (the 14-byte record 1007)
// brings back to their defaults; the network record that holds the device's
// address is never among them.
std::vector<int> RestoredCommands(const QByteArray &request);

} // namespace simmaint
