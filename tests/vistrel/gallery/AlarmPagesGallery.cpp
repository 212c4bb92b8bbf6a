// Shows the "Camera Masking" and "Video Loss" pages of a 16-channel device
// with every linkage row, two alarm outputs, PTZ items and a custom voice
// chosen, in the default skin at one interface scale, and saves screenshots.
// Fails when a picture of the style sheet is missing, or a shot is empty or
// not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarm_pages_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/alarm/CVDBlindDetect.h"
#include "devconfig/alarm/CVDVideoLoss.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// A 16-channel device's record with every linkage offered and some set.
template <typename Record> std::unique_ptr<Record> busyRecord()
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(Record));
    Record &r = *record;
    r.PhoneReportSupported = r.RecordSupported = r.SnapSupported = r.FtpSupported = 1;
    r.PtzSupported = r.LogSupported = r.VoiceSupportedType2 = r.VoiceSupported = 1;
    r.ChannelCount = 16;
    r.AlarmOutCount = 2;
    r.Enable = 1;
    Tesra_AlarmLinkage &b = r.Linkage;
    b.RecordDelay = 30;
    b.AlarmOutDelay = 20;
    b.RecordChannels[0] = b.RecordChannels[5] = 1;
    b.SnapChannels[2] = 1;
    b.AlarmOutputs[1] = 1;
    b.Ptz[0] = { 1, 12 };
    b.Ptz[2] = { 2, 7 };
    b.PtzOn = 1;
    b.ShowMessage = b.WriteLog = 1;
    b.Voice = 1;
    b.VoiceId = 550;
    const int ids[] = { 1, 550, -2 };
    const char *names[] = { "Alarm", "Custom", "Custom 2" };
    r.Voices.Count = 3;
    for (int i = 0; i < 3; ++i) {
        r.Voices.Entries[i].Id = ids[i];
        std::strncpy(r.Voices.Entries[i].Name, names[i], TESRA_ALARM_VOICE_NAME - 1);
    }
    return record;
}

template <typename Page, typename Record> void shoot(const QString &out, const QString &name, int *failures)
{
    Page page;
    page.resize(px(1000), px(860));
    page.show();
    settle(200);
    auto record = busyRecord<Record>();
    if constexpr (std::is_same_v<Record, SHELTER_ALARM_CONFIG_INFO>)
        record->Sensitivity = 4;
    std::memcpy(page.configBuffer(), record.get(), sizeof(Record));
    page.onUpdateConfig(Page::kConfigId, g_configLogin, g_configChannel, page.configBuffer(), 1);
    settle(300);
    saveShot(&page, out, name, failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_alarm_pages_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 16;
    g_configDigitalChannels = 0;
    g_configDeviceType = 0;

    shoot<CVDBlindDetect, SHELTER_ALARM_CONFIG_INFO>(out, QStringLiteral("alarm_camera_masking"), &failures);
    shoot<CVDVideoLoss, VIDEO_LOSS_ALARM_CONFIG_INFO>(out, QStringLiteral("alarm_video_loss"), &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
