// Shows the human detection, vehicle-shape, blur-check and face detection
// pages filled from records of a four-channel recorder, and the face area
// dialog over a captured picture, in the default skin at one interface scale,
// and saves screenshots. Fails when a picture of the style sheet is missing,
// the area dialog shows no picture, or a shot is empty or not of the
// widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_smart_detect_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CCarShapeDetect.h"
#include "devconfig/smart/CDVRHumanDetect.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Marks only some of the channels, so a page shows set and clear boxes side by side: of channels 0
// to 3, recording takes 0 and 2, the tour 1 and snapshots 3. Fields not assigned here keep what
// the caller's record held. The indices must stay below the counts that support() writes, 4
// channels and 2 alarm outputs.
void busyLinkage(Tesra_AlarmLinkage &b)
{
    b.RecordChannels[0] = b.RecordChannels[2] = 1;
    b.RecordDelay = 30;
    b.TourChannels[1] = 1;
    b.SnapChannels[3] = 1;
    b.AlarmOutputs[0] = 1;
    b.AlarmOutDelay = 20;
    b.Interval = 60;
    b.Ptz[0] = { 1, 5 };
    b.Ptz[2] = { 2, 3 };
    b.SendEmail = b.WriteLog = 1;
}

// Offers two voices. The human and face records select one by id through Linkage.VoiceId, so the
// id 550 used there has to stay in this list.
void voices(Tesra_AlarmVoiceList &list)
{
    const int ids[] = { 1, 550 };
    const char *names[] = { "Alarm", "Custom" };
    list.Count = 2;
    for (int i = 0; i < 2; ++i) {
        list.Entries[i].Id = ids[i];
        // The bound leaves the last byte of the name untouched; strncpy fills what is left after a
        // shorter name with zeros.
        std::strncpy(list.Entries[i].Name, names[i], TESRA_ALARM_VOICE_NAME - 1);
    }
}

// A template because the human, blur and face records are separate types that share these field
// names. The counts repeat g_configAnalogChannels and g_configAlarmOutputs from main(), so change
// them together.
template <typename Record> void support(Record &r)
{
    r.PhoneReportSupported = r.RecordSupported = r.SnapSupported = r.FtpSupported = 1;
    r.PtzSupported = r.LogSupported = 1;
    r.ChannelCount = 4;
    r.AlarmOutCount = 2;
}

// A 16:9 stand-in for a captured picture: a corridor with a face-sized oval.
QString writePicture(const QString &folder)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    // Both ends have y = 0, so the colour changes from left to right only.
    QLinearGradient wall(0, 0, 1280, 0);
    wall.setColorAt(0, QColor(150, 140, 120));
    wall.setColorAt(1, QColor(90, 85, 80));
    painter.fillRect(image.rect(), wall);
    // The floor takes the lowest quarter: 540 + 180 = 720, the full height.
    painter.fillRect(0, 540, 1280, 180, QColor(70, 60, 55));
    painter.setBrush(QColor(220, 180, 150));
    // The oval spans x from 560 to 720, which centres it on 640, half the width.
    painter.drawEllipse(560, 180, 160, 210);
    painter.end();
    const QString path = folder + QStringLiteral("/capture.jpg");
    // Qt picks the format from the .jpg suffix. The file lies in the caller's folder and lasts
    // only as long as that folder does.
    image.save(path);
    return path;
}

// Lives at file scope because main() sets its flag and showPage() points g_deviceAbility back at
// it after each page is shown.
Tesra_DeviceAbility g_ability {};

// Callers fill the record and call onUpdateConfig only after this returns, so the update runs with
// g_ability in place. Setting the pointer before show() would not last.
template <typename Page> void showPage(Page &page)
{
    page.resize(px(960), px(760));
    page.show();
    settle(200);
    // Showing a page brings up the configuration window, whose panel points
    // the ability record at its own (empty) one.
    g_deviceAbility = &g_ability;
}

// Each page has its own block, so it is destroyed before the next one is built. Within a block the
// order is fixed: show the page, write into its own buffer, pass that buffer to onUpdateConfig,
// let it settle, then shoot. Failures are added to the caller's count, which becomes the exit
// code.
void shoot(const QString &out, int *failures)
{
    {
        CDVRHumanDetect human;
        showPage(human);
        // A typed view of the page's own bytes, not a copy; what is written through it is what
        // onUpdateConfig receives below.
        auto *r = reinterpret_cast<HUMAN_MOTION_DETECT_CONFIG *>(human.configBuffer());
        support(*r);
        r->VoiceSupported = 1;
        // Entry 0 goes with g_configChannel, which main() sets to 0.
        Tesra_HumanDetectEntry &e = r->Entries[0];
        e.Enable = 1;
        e.WanderingTime = 10;
        e.Sensitivity = 4;
        busyLinkage(e.Linkage);
        e.Linkage.Voice = 1;
        // Selects the "Custom" entry that voices() adds.
        e.Linkage.VoiceId = 550;
        voices(r->Voices);
        human.onUpdateConfig(CDVRHumanDetect::kConfigId, g_configLogin, g_configChannel, human.configBuffer(), 1);
        settle(300);
        saveShot(&human, out, QStringLiteral("human_detect"), failures);
    }
    {
        CCarShapeDetect shape;
        showPage(shape);
        // The library carries the channel's part at the record's start.
        Tesra_HumanDetectEntry e {};
        e.Enable = 1;
        e.WanderingTime = 10;
        e.Sensitivity = 5;
        busyLinkage(e.Linkage);
        // Only the first TESRA_CARSHAPE_PART bytes are copied, so a field of the entry that lies
        // beyond them would not reach the page.
        std::memcpy(shape.configBuffer(), &e, TESRA_CARSHAPE_PART);
        shape.onUpdateConfig(CCarShapeDetect::kConfigId, g_configLogin, g_configChannel, shape.configBuffer(), 1);
        settle(300);
        saveShot(&shape, out, QStringLiteral("carshape_detect"), failures);
    }
    {
        CBlurCheckAlarmConfig blur;
        showPage(blur);
        auto *r = reinterpret_cast<BLUR_CHECK_ALARM_CONFIG_INFO *>(blur.configBuffer());
        support(*r);
        r->Enable = 1;
        r->Level = 3;
        r->CheckFrequency = 5;
        busyLinkage(r->Linkage);
        blur.onUpdateConfig(CBlurCheckAlarmConfig::kConfigId, g_configLogin, g_configChannel, blur.configBuffer(), 1);
        settle(300);
        saveShot(&blur, out, QStringLiteral("blur_check"), failures);
    }
    {
        CFaceDetectConfig face;
        showPage(face);
        auto *r = reinterpret_cast<FACE_CHECK_ALARM_CONFIG_INFO *>(face.configBuffer());
        support(*r);
        r->VoiceSupported = 1;
        r->Enable = 1;
        // Kept as a local because the same four values go twice: into the record here and to the
        // area dialog further down.
        const int32_t area[4] = { 2048, 1024, 3072, 4096 };
        std::memcpy(r->Area, area, sizeof area);
        busyLinkage(r->Linkage);
        r->Linkage.Voice = 1;
        r->Linkage.VoiceId = 550;
        voices(r->Voices);
        face.onUpdateConfig(CFaceDetectConfig::kConfigId, g_configLogin, g_configChannel, face.configBuffer(), 1);
        settle(300);
        saveShot(&face, out, QStringLiteral("face_detect"), failures);

        // Must outlive the dialog's use of the picture; the folder and its file are deleted at the
        // end of this block, after the dialog is hidden.
        QTemporaryDir folder;
        const QString picture = writePicture(folder.path());
        // The dialog is obtained from the page, so it is used only while face exists and is hidden
        // here, not deleted.
        CFaceDetectSelectAreaConfig *dialog = face.areaDialog();
        dialog->setArea(reinterpret_cast<const char *>(area), picture);
        dialog->show();
        settle(300);
        auto *label = qobject_cast<QLabel *>(dialog->pictureLabel());
        // A label that is not a QLabel casts to null and counts like a missing picture. The shot
        // is still taken afterwards.
        if (!label || label->pixmap().isNull()) {
            std::fprintf(stderr, "the face area dialog shows no picture\n");
            ++*failures;
        }
        saveShot(dialog, out, QStringLiteral("face_area"), failures);
        dialog->hide();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Read ahead of QApplication because the gallery home needs it and is built first; declared
    // first, the home is also destroyed after the application.
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_smart_detect_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // Adds one failure however many pictures are missing, and the run goes on to the shots.
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    g_ability.Flags[41] = 1;
    g_deviceAbility = &g_ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;
    g_configAlarmOutputs = 2;
    g_configDeviceType = 0;

    shoot(out, &failures);

    // The pages are already destroyed when shoot() returns, so the pointer can be cleared before
    // the singletons go.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
