// Record search, playback, downloads and conversion, and the local record
// index. Record search and remote playback go through the playback handle
// and module; controls and downloads answer that nothing plays or that the
// device is unavailable until they are wired. The local record index answers
// from the storage database.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CMessageCenter.h"
#include "core/CNetManager.h"
#include "core/CPlaybackHandle.h"
#include "stores/CStorageManager.h"

#include <cstring>
#include <list>

using namespace ExportHelpers;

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

int Tesra_Client_PlaybackByTime(
    int wnd, const Tesra_TimeRecordInfo *span, int, int64_t, Tesra_PlayPosCallback callback, intptr_t user)
{
    return CPlaybackHandle::Instance()->PlaybackByTime(wnd, span, callback, user);
}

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
    return WindowUnavailable(wnd);
}

int Tesra_Client_FastPlayback(int)
{
    return 0;
}

int Tesra_Client_SlowPlayback(int)
{
    return 0;
}

int Tesra_Client_SeekPlayback(int wnd, int)
{
    return WindowUnavailable(wnd);
}

int Tesra_Client_GetPlaybackStatus(int wnd, int *status)
{
    if (!status)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return 0;
    *status = slot->GetPlayKind();
    return slot->GetPlayState();
}

int Tesra_Client_PlaybackNextFrame(int wnd)
{
    return WindowUnavailable(wnd);
}

int Tesra_Client_PlaybackPreFrame(int wnd)
{
    return WindowUnavailable(wnd);
}

int Tesra_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t beginTime, int64_t endTime,
    int recordType, Tesra_RecordInfo *records, int *count)
{
    if (!records || !count)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    std::list<RecordFileEntry> found;
    const int total
        = CStorageManager::Instance()->queryRecordsOfChannel(deviceId, channel, beginTime, endTime, &found, recordType);
    if (total <= 0)
        return 0;
    int written = 0;
    for (const RecordFileEntry &entry : found) {
        if (written >= *count)
            break;
        Tesra_RecordInfo &record = records[written++];
        std::memset(&record, 0, sizeof(record));
        record.DeviceID = entry.deviceId;
        record.Channel = entry.channel;
        record.Ext8 = entry.wndNo;
        record.Stream = 0; // a local file
        record.RecordType = entry.recordType;
        record.FileSize = static_cast<int32_t>(entry.fileSize);
        record.Ext32 = entry.vendorType;
        std::memcpy(record.FileName, entry.fileName, sizeof(record.FileName));
        record.FileName[sizeof(record.FileName) - 1] = 0;
        // The index keeps 32-bit times past 2038 as unsigned seconds.
        record.BeginTime = static_cast<int64_t>(entry.beginTime);
        record.EndTime = static_cast<int64_t>(entry.endTime);
    }
    *count = written;
    return total;
}

int Tesra_Client_StartDownloadRecordFile(const Tesra_RecordInfo *record, Tesra_PlayPosCallback, intptr_t)
{
    if (!record)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(record->DeviceID);
}

int Tesra_Client_DownloadByTime(const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback, intptr_t)
{
    if (!span)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(span->DeviceID);
}

int Tesra_Client_StopDownloadRecordFile(int)
{
    return 1;
}

int Tesra_Client_StopDownloadRecordByTime(int)
{
    return 1;
}

int Tesra_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int)
{
    if (!source || !target)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return 0; // no player runs the conversion yet
}
