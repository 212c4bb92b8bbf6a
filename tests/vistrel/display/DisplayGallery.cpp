// Screenshots of the display widget at one interface scale, for checking by
// eye: a live display playing a simulated channel through the real library
// (title, rate line and a detection region drawn into the video), a playback
// grid and a tour grid. Fails when a button picture is missing, no picture
// arrives, or a shot is empty or of the wrong size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_display_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "gallery/GalleryHome.h"
#include "platform/CAppFolder.h"
#include "ui/CSkinManager.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

#include <cstdio>
#include <functional>

namespace {

// Brings a simulated device online through the facade and then photographs three widgets, each in
// a block of its own so that it is destroyed before the next is made. The live and playback blocks
// pump events until a picture is seen; each block then lets its widget settle and passes the grab
// to check() and save(). Trouble in the setup returns 1 at once, while trouble with a shot only
// clears ok, so the other shots are still taken.
const char kDevicePassword[] = "gallery-pw";

// Pixels of the rate line's colour in the top rows of a window's picture.
bool showsRateLine(CVideoWidget *window)
{
    const QImage image = window->surface()->mainFrame()->grab().toImage();
    int green = 0;
    // grab() returns device pixels, so the 20 rows grow with the pixel ratio: at a ratio of 2, 40
    // rows are searched.
    for (int y = 0; y < qMin(image.height(), 20 * static_cast<int>(image.devicePixelRatio())); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == QColor(0, 255, 0);
    return green > 20;
}

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);
    // showsRateLine() waits for this line in the video, so it must be switched on before a channel
    // plays.
    CMainIni::setShowBitRate(true);

    bool ok = true;
    QStringList pictures;
    for (const char *name : { "unmulti", "multi", "unrecord", "record", "snapshot", "snapshot2", "unaudio", "audio",
             "ptz", "ptz2", "color", "color2", "close" })
        pictures.append(skinPath() + QStringLiteral("/VideoWnd/%1.png").arg(QLatin1String(name)));
    pictures.append(CAppFolder::FilePath(QStringLiteral("icons/wnd_backgroud.png")));
    // A missing picture does not end the run; it only makes the exit code 1.
    ok = picturesLoad(pictures);

    CDevsimFixture sim;
    // The recordings end at 12:00 and go a day back, so the ten minutes from 10:00 that the
    // playback block asks for are covered.
    const QJsonObject simulated {
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
        { "analogChannels", 2 },
        { "channelDefaults",
            QJsonObject { { "audio", false },
                { "recordings",
                    QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
                        { "types", "R" } } } } }
    };
    std::string error;
    if (!sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    int device = 0;
    PumpEvents(
        [&] {
            // Tried again on each pass until it returns a positive number or ten seconds are over;
            // that number stops the loop, so the device is not added twice.
            device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
                QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 2, 1);
            return device > 0;
        },
        std::chrono::milliseconds(10000));
    auto online = [&] {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    };
    // Adding the device may already have logged it in, so a login is asked for only when it is
    // still offline.
    if (device > 0 && !online())
        facade->deviceLogin(device);
    if (device <= 0 || !PumpEvents(online, std::chrono::milliseconds(15000))) {
        std::fprintf(stderr, "the simulated device did not come online\n");
        return 1;
    }

    auto save = [&ok, &out](const QImage &image, const QString &name) {
        const bool saved = !image.isNull() && image.save(out + "/" + name + ".png");
        if (!saved)
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        ok &= saved;
    };
    auto check = [&ok](QWidget &widget, const QImage &shot, const char *name) {
        // The shot is in device pixels and the widget's size is not, so the size is multiplied by
        // the ratio. Fewer than 50 colours count as a blank picture.
        if (shot.size() != widget.size() * shot.devicePixelRatio() || distinctColours(shot) < 50) {
            std::fprintf(stderr, "the %s shot is empty or of the wrong size\n", name);
            ok = false;
        }
    };
    const QSize size(px(640), px(440));

    // A live page's display: two channels, a detection region on the second.
    {
        CDisplayWidget live(nullptr, 0, 0, 4);
        // Connected before startPreview(), so that the answer which opens the window is not
        // missed.
        QObject::connect(facade, &CGlobalLogic::showVideoRsp, &live, &CDisplayWidget::onOpenVideo);
        live.resize(size);
        live.move(0, 0);
        live.show();
        settle(200);
        facade->startPreview(device, 0, 0, 1);
        facade->startPreview(device, 1, 1, 1);
        live.setSelectRegion(1, 2048, 2048, 4096, 4096);
        live.onActiveWnd(1);
        CVideoWnd *panel = live.panel();
        // Both windows must show the line in the same pass. After 20 seconds the shot is taken all
        // the same and only ok is cleared.
        if (!PumpEvents([&] { return showsRateLine(panel->wndAt(0)) && showsRateLine(panel->wndAt(1)); },
                std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "no picture with the rate line\n");
            ok = false;
        }
        settle(300);
        const QImage shot = live.grab().toImage();
        check(live, shot, "live display");
        save(shot, "display_live");
        // The grab above paints the widget itself, while this one copies what is on the screen,
        // cut out at the window's frame.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            save(screen->grabWindow(0).copy(live.frameGeometry()).toImage(), "display_live_screen");
        facade->stopPreviewByWnd(0, 0);
        facade->stopPreviewByWnd(1, 0);
    }

    // The playback page's grid of nine windows, a recording playing in the first.
    {
        // Window numbers start at 256 here, so playing into 256 below fills position 0 of the
        // grid, the window that is watched.
        CDisplayWidget playback(nullptr, 2, 256, 16);
        QObject::connect(facade, &CGlobalLogic::openPlaybackRsp, &playback, &CDisplayWidget::onOpenVideo);
        playback.setWindowMode(9);
        playback.resize(size);
        playback.show();
        settle(200);
        // Zeroed, so Channel stays 0 without being set.
        Tesra_TimeRecordInfo range {};
        range.DeviceID = device;
        const QDateTime begin = QDateTime::fromString(QStringLiteral("2024-03-05 10:00:00"), Qt::ISODate);
        range.BeginTime = begin.toSecsSinceEpoch();
        range.EndTime = range.BeginTime + 10 * 60;
        QWidget *first = playback.panel()->wndAt(0)->surface()->mainFrame();
        // Taken before the playback starts; a later difference from it counts as the recording's
        // picture.
        const QImage idle = first->grab().toImage();
        facade->playbackByTime(256, { range }, begin);
        if (!PumpEvents([&] { return first->grab().toImage() != idle; }, std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "no recording in the playback grid\n");
            ok = false;
        }
        settle(500);
        const QImage shot = playback.grab().toImage();
        check(playback, shot, "playback grid");
        save(shot, "display_playback_grid");
        facade->stopPlayback(256);
    }

    // A tour project's grid: each window names the channel it will show.
    {
        CVideoWnd tour;
        tour.init(6, 64, 6);
        tour.SetShowWndNum(9);
        tour.setAllWndsOption(true);
        tour.SetActiveWnd(0);
        // Steps by two, so windows 0, 2, 4, 6 and 8 get a text, window 2 for instance "Gate CH3",
        // and the four between them show the grid without one.
        for (int i = 0; i < 9; i += 2)
            tour.showWndMessage(tour.getWndHandle(i), QStringLiteral("Gate CH%1\nMain Stream").arg(i + 1));
        tour.resize(size);
        tour.show();
        settle(300);
        const QImage shot = tour.grab().toImage();
        check(tour, shot, "tour grid");
        save(shot, "display_tour_grid");
    }

    // The facade goes first, while the simulated device is still running, and only after the
    // blocks above have destroyed their displays.
    CGlobalLogic::UnInstance();
    sim.Stop();
    std::printf("screenshots in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
