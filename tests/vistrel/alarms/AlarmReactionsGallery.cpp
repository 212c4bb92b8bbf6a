// Screenshots of the alarm reactions at one interface scale, for checking by
// eye: the alarm preview playing four simulated channels, the per-channel
// alarm settings page, the sensor alarm list beside its device bar, and the
// face panes with a face tip. Fails when a picture is missing, no video
// arrives or a shot is empty or of the wrong size. The scale is
// 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarm_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "alarms/CAIFaceTipWidget.h"
#include "alarms/CAiFaceLeftInfoWidget.h"
#include "alarms/CAiFaceRightInfoWidget.h"
#include "alarms/CAlarmDevice.h"
#include "alarms/CAlarmPreviewFrame.h"
#include "alarms/CSensorAlarmWidget.h"
#include "alarms/pages/CALarmSetWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "gallery/GalleryHome.h"
#include "platform/CAppFolder.h"
#include "tesralink/TesraLink.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Used for the simulated user and again for addDevice; the two must agree or the device does not
// log in.
const char kDevicePassword[] = "gallery-pw";

// The attribute icons a face pane names: a round face, its colour and marks
// by the four attributes.
void writeFaceIcons()
{
    // QImage::save does not create folders, so the folder has to exist first.
    QDir().mkpath(CAppFolder::FilePath("face"));
    for (int i = 0; i < 16; ++i) {
        // The four bits of i run through every mix of attributes, and the same four make the file
        // name: 13 is binary 1101, a male face with glasses and a hat but no smile, saved as
        // face/1101.png.
        const bool male = i & 8, glasses = i & 4, smiling = i & 2, hat = i & 1;
        QImage icon(75, 75, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is cleared before painting.
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(male ? QColor(90, 150, 220) : QColor(225, 120, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(10, 12, 55, 58));
        p.setPen(QPen(Qt::white, 3));
        if (glasses) {
            p.drawEllipse(QRectF(22, 32, 12, 10));
            p.drawEllipse(QRectF(41, 32, 12, 10));
        }
        // Qt counts angles in sixteenths of a degree: the arc runs from 200 to 340 degrees, along
        // the bottom of its ellipse. A height of 14 bends it into a smile; 4 leaves it nearly
        // flat.
        p.drawArc(QRectF(26, 44, 23, smiling ? 14 : 4), 200 * 16, 140 * 16);
        if (hat) {
            p.setBrush(QColor(60, 60, 60));
            p.drawRect(QRectF(14, 6, 47, 12));
        }
        // Painting must be finished before the image is saved.
        p.end();
        icon.save(CAppFolder::FilePath(
            QStringLiteral("face/%1%2%3%4.png").arg(int(male)).arg(int(glasses)).arg(int(smiling)).arg(int(hat))));
    }
}

} // namespace

// Sets up the skin, one simulated device and the facade, then takes the shots in separate blocks,
// so each block's local widgets are gone before the next begins. Without simulator, log-in or
// device there is nothing to show, and it returns 1 at once. A bad picture only adds to the
// failure count, so the remaining shots are still taken.
int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Built before QApplication, with the level still as text; without a second argument the level
    // is 0, which is scale 1.
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);
    int failures = 0;
    // Checked up front, because a picture that does not load would otherwise just leave a gap in a
    // shot.
    if (!picturesLoad({ skinPath() + "/icons/PanelUpArrow.png", skinPath() + "/icons/PanelDownArrow.png",
            skinPath() + "/icons/vistrel.png", skinPath() + "/image/finish.png", skinPath() + "/image/alarmtip-RN.gif",
            skinPath() + "/image/Loading.png", skinPath() + "/buttons/sys_cls.png" }))
        ++failures;

    CDevsimFixture sim;
    const QJsonObject simulated { { "name", "Warehouse" },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
        { "analogChannels", 4 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
    std::string error;
    if (!sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Only a result of 1 counts as logged in.
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    CModelManager::Instance();
    facade->loadLocalDeviceList();
    CMainIni::setMotionDetect(true);
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    const long device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
        QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Warehouse"), 0, 0, 0, 2);
    auto online = [&] {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
    };
    // A failed add ends the program without spending the 20 s wait for a log-in.
    if (device <= 0 || !PumpEvents(online, std::chrono::milliseconds(20000))) {
        std::fprintf(stderr, "the simulated device did not come online\n");
        return 1;
    }

    {
        // Four channels with ShowVideo, their motion alarms started.
        for (int ch = 0; ch < 4; ++ch) {
            Tesra_AlarmSettingsInfo s;
            std::memset(&s, 0, sizeof s);
            facade->getDeviceAlarmSettingConfig(device, ch, &s);
            s.Setting[2].ShowVideo = 1;
            // 120 s is well beyond the 30 s allowed for the video to start, so no window times out
            // before the shot.
            s.Setting[2].ShowTime = 120;
            // Varies the table's rows: over channels 0 to 3 RecordEnable is 0, 1, 0, 1, PTZType is
            // 0, 1, 2, 0 and PTZParam is 1 to 4.
            s.Setting[2].RecordEnable = ch % 2;
            s.Setting[2].PTZType = ch % 3;
            s.Setting[2].PTZParam = ch + 1;
            facade->setDeviceAlarmSettingConfig(device, ch, &s);
        }
        CAlarmPreviewFrame frame(nullptr, 1);
        frame.resize(px(1000), px(760));
        frame.move(0, 0);
        // The frame already exists here, so it is there to receive the alarms.
        for (int ch = 0; ch < 4; ++ch)
            sim.InjectAlarm(0, ch, 4, 1);
        CVideoWnd *panel = frame.videoPanel();
        const bool playing = PumpEvents(
            [&] {
                for (int i = 0; i < 4; ++i) {
                    // All four windows must pass in the same poll. A blank or one-coloured surface
                    // has too few colours to count as video, hence the minimum of 30.
                    const sAlarmWndInfo *e = frame.entry(i);
                    if (!e || !e->inUse
                        || distinctColours(panel->wndAt(i)->surface()->mainFrame()->grab().toImage()) < 30)
                        return false;
                }
                return frame.isVisible();
            },
            std::chrono::milliseconds(30000));
        if (!playing) {
            std::fprintf(stderr, "the preview does not play four channels\n");
            ++failures;
        }
        settle(500);
        saveMaskedShot(&frame, out, "alarm_preview", &failures);
        // Closes the four windows while the device is still online.
        frame.on_closed_slots();
    }

    {
        CALarmSetWidget page;
        page.resize(px(900), px(620));
        page.show();
        // Channel 1 was given ShowVideo, RecordEnable 1, PTZType 1 and PTZParam 2 above, so the
        // page has filled-in settings to show.
        page.onClickedDeviceChannel(device, 1);
        settle(300);
        saveShot(&page, out, "alarm_settings", &failures);
    }

    {
        // Created before the alarms are raised, so it can follow the list as they arrive.
        CAlarmDevice bar;
        bar.resize(px(240), px(300));
        CSensorAlarmWidget *sensor = CSensorAlarmWidget::Instance();
        for (int ch = 0; ch < 3; ++ch) {
            Tesra_LogInfo log;
            std::memset(&log, 0, sizeof log);
            log.LogType = 1;
            log.SubType = 1;
            log.DeviceID = int(device);
            log.Channel = ch;
            log.Extra = 1;
            // Emitted directly on the facade; the simulator has no part in these three sensor
            // alarms.
            Q_EMIT facade->newSensorAlarmInfo(log);
        }
        // The key is device id and channel joined by an underscore, such as 7_1 for channel 1 of
        // device 7. One of the three alarms is thus shown as previewed.
        sensor->onPreviewDevice(QStringLiteral("%1_1").arg(device));
        // Starts to the right of the bar, which is px(240) wide.
        sensor->move(px(300), 0);
        bar.show();
        settle(500);
        saveMaskedShot(sensor, out, "sensor_alarm_list", &failures);
        saveShot(&bar, out, "sensor_alarm_bar", &failures);
        sensor->onHideWidget();
        CSensorAlarmWidget::UnInstance();
    }

    {
        // The icons are written before any face is handed over, so the files are there when a pane
        // asks for them.
        writeFaceIcons();
        QDir().mkpath(facade->getCapturePath());
        // Owns the layout and both face widgets as their Qt parent, so they go with it at the end
        // of the block.
        QWidget panes;
        auto *layout = new QHBoxLayout(&panes);
        auto *left = new CAiFaceLeftInfoWidget(&panes);
        auto *right = new CAiFaceRightInfoWidget(&panes);
        layout->addWidget(left);
        layout->addWidget(right);
        panes.resize(px(520), 360);
        panes.show();
        settle(200);
        // A picture of soft colour bands with four faces in it.
        const int w = 640, h = 360;
        // Three bytes per pixel and no padding between rows: 640 x 360 x 3 = 691200 bytes.
        std::vector<unsigned char> picture(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char *p = &picture[size_t(y * w + x) * 3];
                // Each value fits a byte, so no band wraps round: the highest are 80 + 127 = 207,
                // 60 + 119 = 179 and 120 + 99 = 219.
                p[0] = uchar(80 + x / 5);
                p[1] = uchar(60 + y / 3);
                p[2] = uchar(120 + (x + y) % 100);
            }
        }
        std::vector<Tesra_AIFaceInfo_CV_Face> faces(4);
        const int ages[] = { 25, 0, 40, 61 };
        for (int i = 0; i < 4; ++i) {
            std::memset(&faces[size_t(i)], 0, sizeof faces[0]);
            // Each face is 100 wide and 120 high, set 150 further right and 20 lower than the one
            // before. The last spans 470 to 570 across and 100 to 220 down, still inside the
            // picture.
            faces[size_t(i)].rectLeft = 20 + i * 150;
            faces[size_t(i)].rectTop = 40 + i * 20;
            faces[size_t(i)].rectRight = 120 + i * 150;
            faces[size_t(i)].rectBottom = 160 + i * 20;
            faces[size_t(i)].age = ages[i];
            // The four differ in their marks: in the order of the icon names they are 1010, 0000,
            // 1110 and 0011. The second also has age 0.
            faces[size_t(i)].male = i % 2 == 0;
            faces[size_t(i)].glasses = i == 2;
            faces[size_t(i)].smiling = i != 1;
            faces[size_t(i)].hat = i == 3;
        }
        // Both buffers live until the end of the block, so they outlast the wait for the panes to
        // fill.
        right->setFaceData(4, faces.data(), picture.data(), w, h, true);
        if (!PumpEvents([&] { return right->listWidget()->count() >= 3 && left->listWidget()->count() == 4; },
                std::chrono::milliseconds(10000))) {
            std::fprintf(stderr, "the face panes were not filled\n");
            ++failures;
        }
        settle(300);
        saveShot(&panes, out, "face_panes", &failures);

        auto *tip = new CAIFaceTipWidget(0);
        tip->setFaceInfo(true, true, true, false, 40);
        tip->move(px(600), px(400));
        tip->show();
        settle(200);
        saveMaskedShot(tip, out, "face_tip", &failures);
        tip->close();
    }

    // Taken down in reverse order of creation: models, then facade, then the simulator its device
    // is connected to.
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    sim.Stop();
    std::printf("%d failures\n", failures);
    // The exit status is 0 only if not a single failure was counted.
    return failures == 0 ? 0 : 1;
}
