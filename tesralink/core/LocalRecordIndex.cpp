#include "LocalRecordIndex.h"

#include "TesraLink.h"
#include "platform/CFileHold.h"
#include "platform/PathBytes.h"
#include "stores/CStorageManager.h"
#include "stores/RecordFileEntry.h"
#include "stores/RecordTag.h"

#include <algorithm>
#include <cstring>

namespace LocalRecordIndex {

namespace {

// A row never ends before it begins (the clock set back while it recorded):
// a search of the time it covers must find it.
uint32_t EndOf(const Recording &recording)
{
    return std::max(recording.endTime, recording.beginTime);
}

// The entry of a recording. Its name field gets the path only when the path
// fits whole (a cut path would name another file); the index takes the whole
// path beside it.
RecordFileEntry EntryOf(const Recording &recording, const Tesra_DeviceInfo &device, qint64 bytes)
{
    RecordFileEntry entry;
    const QByteArray path8 = pathBytes(recording.path);
    entry.deviceId = device.DeviceID;
    entry.recordType = uint8_t(recording.recordType);
    entry.channel = uint8_t(recording.channel);
    entry.wndNo = uint8_t(recording.wnd);
    entry.beginTime = recording.beginTime;
    entry.endTime = EndOf(recording);
    if (size_t(path8.size()) < sizeof(entry.fileName))
        std::memcpy(entry.fileName, path8.constData(), size_t(path8.size()));
    entry.fileSize = uint32_t(bytes / 1024);
    std::memcpy(entry.deviceAddress, device.Address, std::min(sizeof(entry.deviceAddress), sizeof(device.Address)));
    entry.deviceAddress[sizeof(entry.deviceAddress) - 1] = 0;
    entry.vendorType = device.Vendor;
    return entry;
}

// Writes the recording's tag, so that the index can file it from the disk
// alone (a row kept in memory when the run ended, a rebuilt index).
void WriteTag(const Recording &recording, const Tesra_DeviceInfo &device)
{
    RecordTag::Tag tag;
    tag.deviceId = device.DeviceID;
    tag.channel = recording.channel;
    tag.window = recording.wnd;
    tag.recordType = recording.recordType;
    tag.vendorType = device.Vendor;
    RecordTag::Write(recording.path, tag);
}

// Writes the tag of a recording whose tag is not there yet (one that could
// not be written when it started: its disk was full for the moment).
void WriteMissingTag(const Recording &recording, const Tesra_DeviceInfo &device)
{
    if (!pathState(RecordTag::PathOf(recording.path), true).exists)
        WriteTag(recording, device);
}

} // namespace

bool Add(const Recording &recording, const Tesra_DeviceInfo &device)
{
    const PathState info = pathState(recording.path, true);
    if (!info.file) {
        CFileHold::Release(recording.path);
        CStorageManager::Instance()->deleteOpenRecord(recording.path);
        return false;
    }
    if (info.size <= kSmallestRecording) {
        CFileHold::Release(recording.path);
        removePath(recording.path);
        CStorageManager::Instance()->deleteOpenRecord(recording.path);
        return false;
    }
    const RecordFileEntry entry = EntryOf(recording, device, info.size);
    const bool filed = CStorageManager::Instance()->insertRecord(&entry, recording.path);
    // After its row (filed or kept), as at its start: a filing of recordings
    // found on disk meanwhile must not file it a second time.
    WriteMissingTag(recording, device);
    // Finished: another program may take or delete it from now on.
    CFileHold::Release(recording.path);
    return filed;
}

bool Open(const Recording &recording, const Tesra_DeviceInfo &device)
{
    if (recording.path.isEmpty())
        return false;
    const PathState info = pathState(recording.path, true);
    // Ended before its start was told, and gone with its end (an AVI file
    // that got no picture is removed): nothing to file, hold or tag. Its end
    // is told next.
    if (!info.file)
        return false;
    const RecordFileEntry entry = EntryOf(recording, device, info.size);
    const bool filed = CStorageManager::Instance()->openRecord(&entry, recording.path);
    // Held until it is finished, before its tag tells whose it is: another
    // installation, machine or account that reads the tag finds it held, and
    // neither takes nor deletes it while it is being made.
    CFileHold::Hold(recording.path);
    // After its row (filed or kept): the filing of untagged-row recordings
    // must never take a recording that is being made for one without a row.
    WriteTag(recording, device);
    return filed;
}

QString PlaceOf(const QString &usual, const QString &other)
{
    // Looked up by its bytes: a folder name that is no UTF-8 is lost to Qt's file classes.
    const auto holds
        = [](const QString &path) { return pathState(path).exists || pathState(RecordTag::PathOf(path)).exists; };
    return !holds(usual) && holds(other) ? other : usual;
}

bool Grow(const Recording &recording, const Tesra_DeviceInfo &device)
{
    const PathState info = pathState(recording.path, true);
    if (!info.file)
        return false;
    // A tag its start could not write is written as soon as it can be.
    WriteMissingTag(recording, device);
    return CStorageManager::Instance()->growRecord(recording.path, EndOf(recording), uint32_t(info.size / 1024));
}

} // namespace LocalRecordIndex
