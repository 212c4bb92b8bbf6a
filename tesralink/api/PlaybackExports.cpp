// Record search, playback, its controls, downloads and conversion, and the
// local record index. Everything but the index goes through the playback
// handle; the index answers from the storage database.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CNetManager.h"
#include "core/CPlaybackHandle.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "stores/CStorageManager.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <cstring>
#include <list>

using namespace ExportHelpers;

// The return value is always 0 and says nothing about the search: the arguments go to the network
// manager unchecked and no outcome is passed back.
int Tesra_Client_QueryDeviceRecord(
    int deviceId, int channel, int64_t beginTime, int64_t endTime, int recordType, int searchId, int searchOption)
{
    CNetManager::Instance().QueryDeviceRecord(
        deviceId, channel, beginTime, endTime, recordType, searchId, searchOption);
    return 0;
}

int Tesra_Client_PlaybackByFile(
    int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime, Tesra_PlayPosCallback callback, intptr_t user)
{
    return CPlaybackHandle::Instance()->PlaybackByFile(wnd, files, count, startTime, callback, user);
}

// The unnamed int and int64_t are ignored: one call hands over just the one span, and other values
// passed there change nothing.
int Tesra_Client_PlaybackByTime(
    int wnd, const Tesra_TimeRecordInfo *span, int, int64_t, Tesra_PlayPosCallback callback, intptr_t user)
{
    return CPlaybackHandle::Instance()->PlaybackByTime(wnd, span, callback, user);
}

// Stopping one window, pausing, seeking and the single-frame steps answer 1 whatever happened in
// the window, while the fast and slow calls and the status query pass on what the handle reports.
int Tesra_Client_StopPlayback(int wnd)
{
    CPlaybackHandle::Instance()->ClosePlaybackByWnd(wnd);
    return 1;
}

int Tesra_Client_StopAllPlayback(void)
{
    return CPlaybackHandle::Instance()->StopAllPlayback();
}

int Tesra_Client_PasuePlayback(int wnd)
{
    CPlaybackHandle::Instance()->PausePlayback(wnd);
    return 1;
}

int Tesra_Client_FastPlayback(int wnd)
{
    return CPlaybackHandle::Instance()->FastPlayback(wnd) ? 1 : 0;
}

int Tesra_Client_SlowPlayback(int wnd)
{
    return CPlaybackHandle::Instance()->SlowPlayback(wnd) ? 1 : 0;
}

int Tesra_Client_SeekPlayback(int wnd, int position)
{
    CPlaybackHandle::Instance()->SeekPlayback(wnd, position);
    return 1;
}

int Tesra_Client_GetPlaybackStatus(int wnd, int *status)
{
    return CPlaybackHandle::Instance()->GetPlaybackStatus(wnd, status);
}

int Tesra_Client_PlaybackNextFrame(int wnd)
{
    CPlaybackHandle::Instance()->NextFrame(wnd);
    return 1;
}

int Tesra_Client_PlaybackPreFrame(int wnd)
{
    CPlaybackHandle::Instance()->PreFrame(wnd);
    return 1;
}

// count is read as the capacity of records and comes back as the number written; the return value
// is the number of entries that could be listed, which may be larger. With 5 index hits, one of
// them without a usable name, and room for 3, the call writes 3 records, sets *count to 3 and
// returns 4, so the caller can tell that more room is needed.
int Tesra_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t beginTime, int64_t endTime,
    int recordType, Tesra_RecordInfo *records, int *count)
{
    if (!records || !count)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    std::list<RecordFileEntry> found;
    // found and paths are read in step, the n-th path belonging to the n-th entry, so the iterator
    // below has to advance once for each entry, skipped ones included. Should paths run out first,
    // the entries left over count as having no name.
    std::list<QString> paths;
    const int total = CStorageManager::Instance()->queryRecordsOfChannel(
        deviceId, channel, beginTime, endTime, &found, recordType, &paths);
    if (total <= 0) {
        *count = 0; // nothing written: the caller's capacity is no count of entries
        return 0;
    }
    int written = 0;
    int listed = total;
    auto whole = paths.begin();
    for (const RecordFileEntry &entry : found) {
        // The index keeps paths whole, however long; one the record's field
        // cannot hold goes out shortened from a folder on, never cut inside
        // a name, and the playback finds the whole path again.
        const QByteArray path
            = whole != paths.end() ? CPlaybackHandle::LocalRecordName(pathBytes(*whole++)) : QByteArray();
        if (path.isEmpty()) {
            --listed;
            continue;
        }
        // The loop goes on past a full array instead of stopping, because later entries without a
        // name must still lower listed.
        if (written >= *count)
            continue;
        Tesra_RecordInfo &record = records[written++];
        std::memset(&record, 0, sizeof(record));
        record.DeviceID = entry.deviceId;
        record.Channel = entry.channel;
        record.Ext8 = entry.wndNo;
        // Tesra_Client_StartDownloadRecordFile turns this 0 into a localFlag of 1, so a record
        // from here is taken as local there.
        record.Stream = 0; // a local file
        record.RecordType = entry.recordType;
        // A size of 2 GiB or more goes out negative: 3,000,000,000 becomes -1,294,967,296, and the
        // cast back to uint32_t in Tesra_Client_StartDownloadRecordFile restores it.
        record.FileSize = static_cast<int32_t>(entry.fileSize);
        record.Ext32 = entry.vendorType;
        copyTextField(record.FileName, sizeof(record.FileName), path);
        // The index keeps 32-bit times past 2038 as unsigned seconds.
        record.BeginTime = static_cast<int64_t>(entry.beginTime);
        record.EndTime = static_cast<int64_t>(entry.endTime);
    }
    *count = written;
    return listed;
}

// Answers the length of the whole path without its terminator, also when it did not fit, so the
// caller can come back with a larger buffer. A path of 120 bytes needs a size of 121; with 120 the
// call still returns 120 and leaves path an empty string.
int Tesra_Client_GetLocalRecordPath(const Tesra_RecordInfo *record, char *path, int size)
{
    if (!record || !path || size <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    path[0] = '\0';
    const QByteArray name = fieldBytes(record->FileName, sizeof(record->FileName));
    const QByteArray whole
        = CPlaybackHandle::LocalRecordPath(record->DeviceID, record->Channel, record->BeginTime, name);
    // A relative name handed back unchanged was not resolved to a file; an absolute one may come
    // back as it is and still counts as found.
    if (whole.isEmpty() || (!name.startsWith('/') && whole == name))
        return 0; // no indexed recording of that name
    // Whole or not at all: a cut path would name another file.
    if (whole.size() < size)
        std::memcpy(path, whole.constData(), size_t(whole.size()) + 1);
    return int(whole.size());
}

namespace {

// The download folder (a relative one below the application folder), at most
// 169 bytes (cut between characters); empty when none is set.
QByteArray DownloadFolder()
{
    char folder[170] = {};
    copyTextField(folder, sizeof(folder), storagePath(CDataCenter::Instance()->GetDownloadPath()));
    return QByteArray(folder);
}

} // namespace

int Tesra_Client_StartDownloadRecordFile(const Tesra_RecordInfo *record, Tesra_PlayPosCallback callback, intptr_t user)
{
    if (!record)
        return 1;
    const QByteArray folder = DownloadFolder();
    if (folder.isEmpty())
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    PlaybackFileSession session;
    session.callback = callback;
    session.user = user;
    session.deviceId = record->DeviceID;
    session.channel = record->Channel;
    PlaybackFileItem item;
    item.deviceId = record->DeviceID;
    item.localFlag = record->Stream == 0 ? 1 : 0;
    // Types from 7 up are handled as pictures: 6 gives a flag of 0, 7 a flag of 1.
    item.pictureFlag = record->RecordType >= 7 ? 1 : 0;
    item.tempPicture = record->Ext16;
    item.recordType = static_cast<uint8_t>(record->RecordType);
    item.channel = static_cast<uint8_t>(record->Channel);
    item.beginTime = static_cast<uint32_t>(record->BeginTime);
    item.endTime = static_cast<uint32_t>(record->EndTime);
    // The copy is as long as the item's field, so record->FileName must be at least that wide. It
    // does not stop at a terminator, hence the zero forced into the last byte.
    std::memcpy(item.fileName, record->FileName, sizeof(item.fileName));
    item.fileName[sizeof(item.fileName) - 1] = 0;
    item.fileSize = static_cast<uint32_t>(record->FileSize);
    session.files.append(item);
    CPlaybackHandle::Instance()->DownLoadNetSeries(session, folder);
    return 1;
}

int Tesra_Client_DownloadByTime(const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback callback, intptr_t user)
{
    if (!span)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const QByteArray folder = DownloadFolder();
    if (folder.isEmpty())
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    PlaybackTimeSession session;
    session.callback = callback;
    session.user = user;
    session.deviceId = span->DeviceID;
    session.channel = span->Channel;
    session.beginTime = static_cast<uint32_t>(span->BeginTime);
    session.endTime = static_cast<uint32_t>(span->EndTime);
    CPlaybackHandle::Instance()->DownLoadNetTime(session, folder, fieldBytes(span->Text, sizeof(span->Text)));
    return 1;
}

// Takes the handle of a file download only; one started by time is stopped through
// Tesra_Client_StopDownloadRecordByTime, which calls a different method of the playback handle.
int Tesra_Client_StopDownloadRecordFile(int handle)
{
    CPlaybackHandle::Instance()->StopNetSeriesDownLoad(handle);
    return 1;
}

int Tesra_Client_StopDownloadRecordByTime(int handle)
{
    CPlaybackHandle::Instance()->StopNetTimeDownLoad(handle);
    return 1;
}

int Tesra_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int flag)
{
    if (!source || !target)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CPlaybackHandle::Instance()->ConvertH264ToAvi(Text(source), Text(target), flag) ? 1 : 0;
}
