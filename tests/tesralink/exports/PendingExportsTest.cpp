// The exports whose work needs modules that do not run yet answer with a
// failure, never with a success that no event would follow (an opening of
// live video is answered by the open-result events).
#include "CExportsFixture.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"

#include <cstring>

namespace {

struct PendingExports : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
};

} // namespace

TEST_F(PendingExports, DeviceAndWindowRequestsAnswerOfflineOrNotPlaying)
{
    // What the exports answer at once is checked, not what the live-view
    // module makes of their requests later: its thread is held, so the
    // opening of window 0 below cannot fail and close the window while the
    // table still counts it as playing.
    CMessageCenter::Instance()->GetLogicMdl()->Module(MODULE_MONITOR)->StopThread(-1);
    // Nothing answers at its address, whatever else runs on the machine.
    const int device = Tesra_Client_AddDeviceByIP(
        home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Cam", 0, 0, 2, 1);
    ASSERT_GT(device, 0);
    const int unknown = device + 100;
    char buffer[64] = {};
    Tesra_RecordInfo record;
    std::memset(&record, 0, sizeof(record));
    record.DeviceID = device;
    Tesra_TimeRecordInfo span;
    std::memset(&span, 0, sizeof(span));
    span.DeviceID = device;
    const int devices[] = { device };
    const QByteArray records = home.FilePath(QStringLiteral("records")).toLocal8Bit();
    const QByteArray picture = home.FilePath(QStringLiteral("x.bmp")).toLocal8Bit();

    struct Case
    {
        const char *what;
        int result;
        int expected;
    } cases[] = {
        { "StartPreview", Tesra_Client_StartPreview(device, 0, 0, 1, 0), 1 },
        { "StartPreview unknown", Tesra_Client_StartPreview(unknown, 0, 0, 1, 0), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST },
        { "SendPTZCommand", Tesra_Client_SendPTZCommand(3, 1, 0, 0), TESRA_CLIENT_ERROR_NOT_PLAYING },
        { "SendPTZCommand no slot", Tesra_Client_SendPTZCommand(999, 1, 0, 0), TESRA_CLIENT_ERROR_NO_WINDOW },
        // Recording and picture requests go to the live-view module, which
        // answers for the device and window (window 0 counts as playing).
        { "StartAlarmRecord", Tesra_Client_StartAlarmRecord(device, 0, 2, 0, 10), 1 },
        { "StartManualRecord", Tesra_Client_StartManualRecord(0, 0, records.constData()), 1 },
        { "StartManualRecord no slot", Tesra_Client_StartManualRecord(999, 0, ""), -1 },
        { "CaptureByWnd", Tesra_Client_CaptureByWnd(0, 0, picture.constData()) ? 1 : 0, 1 },
        { "CaptureByWnd idle", Tesra_Client_CaptureByWnd(1, 0, picture.constData()) ? 1 : 0, 0 },
        // Posted to the configuration module, which answers with an event.
        { "GetDeviceConfig", Tesra_Client_GetDeviceConfig(device, 0, 1, buffer, 64, 0), 1 },
        { "GetDeviceConfig_V2 command", Tesra_Client_GetDeviceConfig_V2(device, 0, 62, buffer, 0, 0),
            TESRA_CLIENT_ERROR_INVALID_PARAM },
        { "StartDeviceBatchUpgrade", Tesra_Client_StartDeviceBatchUpgrade("/tmp/fw.bin", 0, devices, 1), 1 },
        { "QueryDeviceLogInfo unknown name", Tesra_Client_QueryDeviceLogInfo("Nobody", 0, 0, 0, 0, 0), 0 },
        // Posted to the configuration module, which answers the offline device.
        { "QueryDeviceLogInfo", Tesra_Client_QueryDeviceLogInfo("Cam", 0, 0, 0, 0, 0), 0 },
        { "DevGetConfig position", Tesra_Client_DevGetConfig(5, 1, buffer, 64), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST },
        { "DeviceLoginOrLogout", Tesra_Client_DeviceLoginOrLogout(device, true), 1 },
        { "RebootDevice", Tesra_Client_RebootDevice(device), 1 },
        { "ClearDevLog", Tesra_Client_ClearDevLog("Cam"), 1 },
        // Posted to the playback module; an offline device is answered there.
        { "QueryDeviceRecord", Tesra_Client_QueryDeviceRecord(device, 0, 0, 100, 0, 0, 0), 0 },
        { "PlaybackByFile", Tesra_Client_PlaybackByFile(256, &record, 1, 0, nullptr, 0), TESRA_CLIENT_ERROR_NO_WINDOW },
        { "PlaybackByTime null", Tesra_Client_PlaybackByTime(0, nullptr, 1, 0, nullptr, 0),
            TESRA_CLIENT_ERROR_INVALID_PARAM },
        // Downloads and conversions only start here; the module or the converter tells the outcome.
        // A conversion whose source cannot be read does not start.
        { "StartDownloadRecordFile", Tesra_Client_StartDownloadRecordFile(&record, nullptr, 0), 1 },
        { "StartDownloadRecordFile null", Tesra_Client_StartDownloadRecordFile(nullptr, nullptr, 0), 1 },
        { "DownloadByTime", Tesra_Client_DownloadByTime(&span, nullptr, 0), 1 },
        { "DownloadByTime null", Tesra_Client_DownloadByTime(nullptr, nullptr, 0), TESRA_CLIENT_ERROR_INVALID_PARAM },
        { "ChangedRecordFormatFromH264ToAVI", Tesra_Client_ChangedRecordFormatFromH264ToAVI("/a.h264", "/a.avi", 1),
            0 },
        { "EnableAutoModDeviceIP", Tesra_Client_EnableAutoModDeviceIP(1), 1 },
        { "ModifyIPWithoutLogin unknown", Tesra_Client_ModifyIPWithoutLogin("SN_1", "127.0.0.9", 1, "", "", "", ""),
            0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    Tesra_LanDeviceInfo found[4];
    int count = 4;
    EXPECT_EQ(Tesra_Client_SearchDevice(found, &count, false, 100, 0), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Tesra_Client_IsTouring(), 0);
    EXPECT_FALSE(Tesra_Client_isSounding(0));
    Tesra_RecordInfo local[2];
    count = 2;
    EXPECT_EQ(Tesra_Client_QureyLocalRecordByChannel(device, 0, 0, 2000000000, 0, local, &count), 0);
    EXPECT_EQ(count, 0) << "nothing found, nothing written";
    EXPECT_EQ(
        Tesra_Client_QureyLocalRecordByChannel(device, 0, 0, 1, 0, local, nullptr), TESRA_CLIENT_ERROR_INVALID_PARAM);
}
