// Shows the "Alarm Output" page of a device with four outputs in mixed modes,
// the "Alarm Input" page of a recorder's local input with its linkage, and
// both as the two tabs of the alarm input and output container, in the
// default skin at one interface scale, and saves screenshots. Fails when a
// picture of the style sheet is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarm_io_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/alarm/CAlarmIOConfig.h"
#include "devconfig/alarm/CAlarmInputConfig.h"
#include "devconfig/alarm/CAlarmOutputConfig.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Four outputs: Auto, Manual (switched on), Closed, Manual.
ALARM_OUT_CONFIG_INFO outputRecord()
{
    ALARM_OUT_CONFIG_INFO r {};
    r.Count = 4;
    const int modes[]
        = { TESRA_ALARM_OUT_AUTO, TESRA_ALARM_OUT_MANUAL, TESRA_ALARM_OUT_CLOSED, TESRA_ALARM_OUT_MANUAL };
    for (int n = 0; n < 4; ++n)
        r.Outputs[n].Mode = modes[n];
    r.Outputs[1].Status = 1;
    return r;
}

// A recorder's local input 1, enabled, with every linkage offered and some set.
std::unique_ptr<ALARM_IN_CONFIG_INFO> inputRecord()
{
    auto record = std::make_unique<ALARM_IN_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(ALARM_IN_CONFIG_INFO));
    ALARM_IN_CONFIG_INFO &r = *record;
    r.PhoneReportSupported = r.FtpSupported = r.LogSupported = r.PtzSupported = 1;
    r.RecordSupported = r.SnapSupported = r.VoiceSupportedType2 = r.VoiceSupported = 1;
    r.KindSelectorShown = 1;
    r.LocalInputCount = 4;
    r.AnalogCount = 4;
    r.AlarmOutCount = 2;
    r.Local.Enable = 1;
    r.Local.SensorType = 1;
    Tesra_AlarmLinkage &b = r.Local.Linkage;
    b.RecordDelay = 30;
    b.AlarmOutDelay = 20;
    b.RecordChannels[0] = b.RecordChannels[2] = 1;
    b.RecordOn = 1;
    b.AlarmOutputs[0] = 1;
    b.AlarmOutOn = 1;
    b.Ptz[0] = { TESRA_PTZ_PRESET, 7 };
    b.PtzOn = 1;
    b.ShowMessage = b.WriteLog = 1;
    b.Voice = 1;
    b.VoiceId = 1;
    const int ids[] = { 1, TESRA_CUSTOM_VOICE_ID };
    const char *names[] = { "Alarm", "Custom" };
    r.Voices.Count = 2;
    for (int i = 0; i < 2; ++i) {
        r.Voices.Entries[i].Id = ids[i];
        std::strncpy(r.Voices.Entries[i].Name, names[i], TESRA_ALARM_VOICE_NAME - 1);
    }
    return record;
}

template <typename Page, typename Record> void fill(Page *page, const Record &record)
{
    std::memcpy(page->configBuffer(), &record, sizeof(Record));
    page->onUpdateConfig(Page::kConfigId, g_configLogin, g_configChannel, page->configBuffer(), 1);
}

void shootPages(const QString &out, int *failures)
{
    CAlarmOutputConfig output;
    output.resize(px(1000), px(600));
    output.show();
    settle(200);
    fill(&output, outputRecord());
    settle(300);
    saveShot(&output, out, QStringLiteral("alarm_output"), failures);

    CAlarmInputConfig input;
    input.resize(px(1000), px(860));
    input.show();
    settle(200);
    fill(&input, *inputRecord());
    settle(300);
    saveShot(&input, out, QStringLiteral("alarm_input"), failures);
}

void shootTabs(const QString &out, int *failures)
{
    CAlarmIOConfig tabs;
    tabs.resize(px(1000), px(900));
    tabs.show();
    settle(200);
    QTabWidget *tw = tabs.tabs();
    auto *input = qobject_cast<CAlarmInputConfig *>(tw->widget(0));
    auto *output = qobject_cast<CAlarmOutputConfig *>(tw->widget(1));
    if (!input || !output) {
        std::fprintf(stderr, "the tabs hold no alarm pages\n");
        ++*failures;
        return;
    }
    fill(input, *inputRecord());
    settle(300);
    saveShot(&tabs, out, QStringLiteral("alarm_io_tabs_input"), failures);
    tw->setCurrentIndex(1);
    settle(200);
    fill(output, outputRecord());
    settle(300);
    saveShot(&tabs, out, QStringLiteral("alarm_io_tabs_output"), failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_alarm_io_gallery <output folder> [zoom level]\n");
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
    g_configAnalogChannels = 4;
    g_configDigitalChannels = 0;
    g_configAlarmInputs = 4;
    g_configAlarmOutputs = 4;
    g_configDeviceType = 0;

    shootPages(out, &failures);
    shootTabs(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
