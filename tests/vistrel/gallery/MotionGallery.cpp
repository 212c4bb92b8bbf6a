// Shows the "Motion Detect" page of a four-channel recorder inside the
// video-detect window, both motion region dialogs over a generated channel
// picture with a region selected, and the humanoid rule dialog with a
// pentagon alert area, in the default skin at one interface scale, and
// saves screenshots. Fails when a picture of the style sheet or one of the
// rule dialog's buttons is missing, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_motion_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/alarm/CAreaSelect.h"
#include "devconfig/alarm/CMotionDetectArea.h"
#include "devconfig/alarm/CPeaInHumanPed.h"
#include "devconfig/alarm/CPeaInHumanPedLabel.h"
#include "devconfig/alarm/CVDMotionDetect.h"
#include "devconfig/alarm/CVideoDetectConfig.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A road scene of flat shapes standing for a channel's picture.
QString makePicture(const QString &folder)
{
    QImage image(704, 576, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(120, 160, 210));
    sky.setColorAt(1, QColor(190, 210, 230));
    // The gradient also ends at y = 300, so the sky reaches its second colour exactly at the
    // horizon, and the ground fills the remaining 276 of the 576 rows.
    p.fillRect(0, 0, 704, 300, sky);
    p.fillRect(0, 300, 704, 276, QColor(80, 90, 80));
    p.setBrush(QColor(60, 60, 66));
    p.setPen(Qt::NoPen);
    // The road is a trapezoid: 104 pixels wide at the horizon, from 300 to 404, and the full 704
    // at the bottom edge.
    p.drawPolygon(QPolygon({ QPoint(300, 300), QPoint(404, 300), QPoint(704, 576), QPoint(0, 576) }));
    p.setBrush(QColor(170, 60, 50));
    p.drawRect(60, 180, 160, 120);
    p.setBrush(QColor(230, 200, 90));
    p.drawRect(420, 420, 90, 50);
    // The painter has to let go of the image before it is saved.
    p.end();
    const QString path = folder + QStringLiteral("/channel.bmp");
    image.save(path);
    return path;
}

// The record starts zeroed, so whatever is not set below reads as off, empty or zero. It lives on
// the heap and is owned by the caller, which copies it into the page's own buffer.
std::unique_ptr<MOTION_ALARM_CONFIG_INFO> motionRecord()
{
    auto record = std::make_unique<MOTION_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(MOTION_ALARM_CONFIG_INFO));
    MOTION_ALARM_CONFIG_INFO &r = *record;
    r.PhoneReportSupported = r.RecordSupported = r.SnapSupported = r.FtpSupported = 1;
    r.PtzSupported = r.LogSupported = r.VoiceSupportedType2 = r.VoiceSupported = 1;
    r.HumanoidSupported = r.HumanoidRulesSupported = r.IpcLinkSupported = 1;
    r.ChannelCount = 4;
    r.AlarmOutCount = 2;
    r.GridRows = 18;
    r.GridColumns = 22;
    r.Settings.Enable = 1;
    r.Settings.Sensitivity = 4;
    r.Settings.RegionGridFlag = 1;
    // Entries 6 to 13 get 0x0FF00, which sets bits 8 to 15. That makes eight entries of eight
    // bits, 64 in all, inside the grid of 18 rows and 22 columns declared above.
    for (int i = 6; i < 14; ++i)
        r.Settings.Region[i] = 0x0FF00u;
    Tesra_AlarmLinkage &b = r.Settings.Linkage;
    b.RecordDelay = 30;
    b.AlarmOutDelay = 20;
    b.Interval = 5;
    b.RecordChannels[0] = 1;
    b.RecordOn = 1;
    b.ShowMessage = 1;
    b.Voice = 1;
    b.VoiceId = 1;
    r.IpcSettings.Linkage.Voice = 1;
    r.IpcSettings.Linkage.VoiceId = TESRA_CUSTOM_VOICE_ID;
    // All three lists get the same two entries, so the voice ids chosen above, 1 and the custom
    // one, each have an entry to match. Copying at most one byte less than the name's size into
    // zeroed memory keeps the terminator.
    for (Tesra_AlarmVoiceList *list : { &r.Voices, &r.VoicesType2, &r.VoicesIpc }) {
        list->Count = 2;
        list->Entries[0].Id = 1;
        std::strncpy(list->Entries[0].Name, "Alarm", TESRA_ALARM_VOICE_NAME - 1);
        list->Entries[1].Id = TESRA_CUSTOM_VOICE_ID;
        std::strncpy(list->Entries[1].Name, "Custom", TESRA_ALARM_VOICE_NAME - 1);
    }
    for (Tesra_HumanRuleCapability &caps : r.RuleCapabilities) {
        caps.ShowRule = caps.ShowTraces = caps.AreaSupported = caps.LineSupported = 1;
        // 0xFC sets bits 2 to 7 and leaves bits 0 and 1 clear; the 7 below sets bits 0 to 2.
        caps.PolygonShapes = 0xFC;
        caps.LineDirections = caps.AreaDirections = 7;
    }
    // Channel 1: an alert area, five points, forbidden both ways.
    Tesra_HumanRuleEntry &rule = r.HumanRules[0];
    rule.RuleKind = 1;
    rule.AreaPointCount = 5;
    const int16_t points[5][2] = { { 2600, 1500 }, { 5600, 1300 }, { 6600, 4800 }, { 4200, 7000 }, { 1800, 5200 } };
    // The points are copied as raw bytes, five pairs of two 16-bit values or 20 bytes, so the
    // table's element type and pair order have to match the record's. AreaPointCount must stay
    // equal to the number of pairs, and shoot expects the same 5 in the rule dialog.
    std::memcpy(rule.AreaPoints, points, sizeof points);
    rule.AreaDirection = 2;
    return record;
}

// Each name becomes a path such as icons/rect1.bmp below the skin folder, and picturesLoad judges
// all twelve together, so several missing icons still add one failure in main.
bool iconsLoad()
{
    QStringList icons;
    for (const char *name : { "banLeft", "banRight", "banDouble", "selectSide3", "selectSide4", "selectSide5",
             "selectSide6", "selectSide7", "selectSide8", "rect1", "rect2", "rect3" })
        icons << skinPath() + QStringLiteral("/icons/%1.bmp").arg(QLatin1String(name));
    return picturesLoad(icons);
}

// The page inside the container hands out all three dialogs, so the container stays alive to the
// end of the function. The globals for login, channel and device ability must be set before the
// call. A wrong tab count is noted and the run goes on; without a motion page nothing further can
// be shown and the function returns.
void shoot(const QString &out, const QString &picture, int *failures)
{
    CVideoDetectConfig container;
    container.resize(px(1100), px(900));
    container.show();
    settle(200);
    CVDMotionDetect *page = container.motionPage();
    if (container.tabs()->count() != 3) {
        std::fprintf(stderr, "the container shows %d tabs, not 3\n", container.tabs()->count());
        ++*failures;
    }
    if (!page) {
        std::fprintf(stderr, "the container holds no motion page\n");
        ++*failures;
        return;
    }
    // The empty runner takes the place of running a dialog, so a dialog the page would open cannot
    // hold up the gallery. The dialogs are opened with show() below instead, which returns at once
    // and leaves room for the shot.
    page->setDialogRunner([](QWidget *) {});
    const auto record = motionRecord();
    // The copy takes the size of the whole structure, so the page's buffer must be at least that
    // large. The update call then passes this same buffer back, as if the record had arrived for
    // the current login and channel.
    std::memcpy(page->configBuffer(), record.get(), sizeof(MOTION_ALARM_CONFIG_INFO));
    page->onUpdateConfig(CVDMotionDetect::kConfigId, g_configLogin, g_configChannel, page->configBuffer(), 1);
    settle(300);
    saveShot(&container, out, QStringLiteral("motion_page"), failures);

    // The plain region dialog over the picture, with the record's region.
    page->onUpdateCapturePic(picture);
    CAreaSelect *area = page->areaDialog();
    area->show();
    settle(300);
    saveMaskedShot(area, out, QStringLiteral("motion_region_plain"), failures);
    area->close();

    // The second dialog with one rectangle.
    CBraskAreaSelect *brask = page->braskDialog();
    brask->setPicture(picture);
    brask->show();
    CMotionGridBase *grid = brask->grid();
    // Rows 4 to 11 and columns 5 to 14 are set, 8 by 10 or 80 cells. The bounds must stay inside
    // the grid of 18 rows and 22 columns.
    for (int r = 4; r < 12; ++r) {
        for (int c = 5; c < 15; ++c)
            grid->setCellValue(r, c, 1);
    }
    // update() merely schedules a repaint; the settling that follows gives it time to happen
    // before the shot.
    grid->update();
    settle(300);
    saveMaskedShot(brask, out, QStringLiteral("motion_region_rectangle"), failures);
    brask->close();

    // The rule dialog with the channel's pentagon.
    CPeaInHumanPed *rule = page->ruleDialog();
    // This dialog is given the picture directly, before it is shown, so that the pentagon is drawn
    // over it.
    rule->onUpdateCapturePic(picture);
    rule->show();
    settle(300);
    // The five points come from HumanRules[0], the entry for channel index 0, which main selects.
    // Changing g_configChannel or the record's point count calls for a change here too.
    if (rule->label()->pointCount() != 5) {
        std::fprintf(stderr, "the rule dialog shows no pentagon\n");
        ++*failures;
    }
    saveMaskedShot(rule, out, QStringLiteral("motion_rule_pentagon"), failures);
    rule->close();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_motion_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // Missing pictures are counted and do not stop the run, so the shots are still saved for
    // inspection. The style sheet and the icons count separately.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    if (!iconsLoad())
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    ability.Flags[13] = ability.Flags[14] = ability.Flags[15] = 1;
    // The global points at a local of main, so it is valid just until main ends and is reset to
    // null before the singletons go.
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;
    g_configDeviceType = 0;

    // The picture is drawn while the arguments are evaluated, so it exists before shoot begins. It
    // is written to the output folder, which mkpath has to have created by then.
    shoot(out, makePicture(out), &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
