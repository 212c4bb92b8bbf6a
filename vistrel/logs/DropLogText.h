// Reading the device's lost-connection log (Tesra_LostConetLogInfo) safely:
// counts and indexes are bounded by the record's 64 channel entries and 2048
// drop records, texts by their 32 (or 24) bytes, whatever the device sent.
#pragma once

#include <QByteArray>
#include <QString>

struct Tesra_LostConetChannelInfo;
struct Tesra_LostConetLogInfo;

namespace DropLogText {

// The channel count, within 0..64.
int channelCount(const Tesra_LostConetLogInfo &log);
// A fixed text field up to its first NUL or its end.
QString field(const char *text, int size);
QString ipAddress(const Tesra_LostConetChannelInfo &entry);
QString gatewayAddress(const Tesra_LostConetChannelInfo &entry);
QString macAddress(const Tesra_LostConetChannelInfo &entry);
// Whether drop record `index` exists in the record.
bool hasRecord(int index);
// The time text of drop record `index`; empty outside the record.
QString recordTime(const Tesra_LostConetLogInfo &log, int index);
// The drops of an entry that lie inside the record: first index and count.
void recordSpan(const Tesra_LostConetChannelInfo &entry, int *first, int *count);
// "--------" unless the channel's last drop record carries its own number.
QString lastLostTime(const Tesra_LostConetLogInfo &log, int channelIndex);
// The export file of one channel entry (IP, total, drops grouped by date).
QByteArray exportText(const Tesra_LostConetLogInfo &log, int channelIndex);
// A folder name made of a device name: no separators, no "." or "..", no
// control characters; "Device" when nothing is left.
QString safeFolderName(const QString &name);

} // namespace DropLogText
