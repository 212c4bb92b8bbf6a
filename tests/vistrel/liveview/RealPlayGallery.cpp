// Screenshots of the live-view page at one interface scale, for checking by
// eye: the page with four windows playing simulated channels through the
// real library, its device tree, memory figures and tool bar, the page at 64
// windows with cameras of like names, and the net detect and stream
// statistics dialogs it opens. Fails when a picture of the page is missing,
// no video arrives, a title at 64 windows is cut off or does not tell its
// camera apart, or a shot is empty or of the wrong size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_realplay_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "gallery/GalleryHome.h"
#include "liveview/CRealPlayWidget.h"
#include "logs/CNetDetectDialog.h"
#include "logs/CStreamStatistics.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CTitleLabel.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace {

// Starts simulated recorders, logs in, adds them as devices and saves pictures of the live page in
// three window layouts and of two dialogs. The steps run in order in main, each page in its own
// block so that it is gone before the next one opens. Trouble in the set-up ends the run at once
// with 1. Later trouble only clears a shared flag, so the remaining pictures are still made, and
// that flag decides the exit code.
const char kDevicePassword[] = "gallery-pw";

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Built before the application object, so that its set-up is already in place when Qt starts.
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);
    CMainIni::setShowBitRate(true);

    // Carries the overall result from here on; later checks only ever clear it.
    bool ok = picturesLoad({ skinPath() + QStringLiteral("/icons/PanelLeftArrow.png"),
        skinPath() + QStringLiteral("/icons/PanelRightArrow.png") });

    CDevsimFixture sim;
    // Describes one device for the simulator. Its user and password have to match what add sends
    // below, or the log-in cannot succeed.
    auto simulated = [](const char *name, int channels) {
        return QJsonObject {
            { "name", name },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", channels },
            { "channelDefaults", QJsonObject { { "audio", false } } },
        };
    };
    // The lobby's recorder, and for the 64-window grid devices whose names
    // differ only at their ends, as an installation names its cameras.
    const char *const others[] = { "Camera 1", "Camera 2", "Camera 3", "EveryPage" };
    // The order matters: Lobby is device 0 and the others follow as 1 to 4, which is why the
    // cameras are added with i + 1.
    QJsonArray devices { simulated("Lobby", 4) };
    for (const char *name : others)
        devices.append(simulated(name, 2));
    std::string error;
    if (!sim.Start(QJsonObject { { "devices", devices } }, &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    CModelManager::Instance();
    facade->loadLocalDeviceList();
    auto add = [&](int index, const QString &name) {
        const CDevsimFixture::Device &d = sim.Devices().at(index);
        return facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), name, 0, 0, 0, 2);
    };
    const long device = add(0, QStringLiteral("Lobby"));
    QList<long> cameras;
    for (int i = 0; i < 4; ++i)
        cameras.append(add(i + 1, QString::fromLatin1(others[i])));
    // True once each device has a log-in handle. A failed add leaves an id of 0 or less, which
    // keeps the answer false, so that case ends in the time limit below.
    auto online = [&] {
        for (long id : QList<long> { device } + cameras) {
            Tesra_DeviceInfo info;
            Tesra_InitDeviceInfo(&info);
            if (id <= 0 || facade->getDeviceInfo(id, &info) <= 0 || info.LoginHandle <= 0)
                return false;
        }
        return true;
    };
    if (!PumpEvents(online, std::chrono::milliseconds(15000))) {
        std::fprintf(stderr, "the simulated devices did not come online\n");
        return 1;
    }

    // A null image or a failed write clears the flag but does not stop the run.
    auto save = [&ok, &out](const QImage &image, const QString &name) {
        const bool saved = !image.isNull() && image.save(out + "/" + name + ".png");
        if (!saved)
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        ok &= saved;
    };
    auto check = [&ok](QWidget &widget, const QImage &shot, const char *name) {
        // A shot is measured in device pixels, so the widget's size is multiplied by the ratio:
        // 1200 x 760 at a ratio of 2 must give 2400 x 1520. Fewer than 50 colours is taken as a
        // page that was not drawn.
        if (shot.size() != widget.size() * shot.devicePixelRatio() || distinctColours(shot) < 50) {
            std::fprintf(stderr, "the %s shot is empty or of the wrong size\n", name);
            ok = false;
        }
    };

    {
        CRealPlayWidget page(nullptr, 0);
        page.resize(px(1200), px(760));
        page.move(0, 0);
        page.show();
        settle(300);
        // Window 0 is made active before the device is played, and its four channels are then
        // expected in windows 0 to 3.
        page.setActiveWindow(0);
        page.onPlayDevice(device, 1);
        CVideoWnd *panel = page.display()->panel();
        auto playing = [&] {
            for (int i = 0; i < 4; ++i) {
                if (!page.display()->isWndOpened(i))
                    return false;
            }
            return true;
        };
        if (!PumpEvents(playing, std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "not every window plays\n");
            ok = false;
        }
        // The pictures move in every window.
        QList<QImage> first;
        // An open window may still show a still or blank picture. One image per window is kept
        // here, and video counts as arrived only when every window differs from its own image.
        for (int i = 0; i < 4; ++i)
            first.append(panel->wndAt(i)->surface()->mainFrame()->grab().toImage());
        if (!PumpEvents(
                [&] {
                    for (int i = 0; i < 4; ++i) {
                        if (panel->wndAt(i)->surface()->mainFrame()->grab().toImage() == first.at(i))
                            return false;
                    }
                    return true;
                },
                std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "no video in some window\n");
            ok = false;
        }
        settle(500);
        const QImage shot = page.grab().toImage();
        check(page, shot, "live page");
        save(shot, "realplay_page");
        // Ends the previews while the page that shows them still exists.
        facade->stopPreviewAllChannels(device);
        settle(200);
    }

    {
        // 64 windows on a wide screen: each title keeps what tells its
        // camera apart.
        CRealPlayWidget page(nullptr, 0);
        page.resize(px(1920), px(1040));
        page.move(0, 0);
        page.show();
        settle(300);
        page.onChangeWindowMode(64);
        QList<int> windows;
        QStringList channels;
        for (int i = 0; i < cameras.size(); ++i) {
            for (int channel = 0; channel < 2; ++channel) {
                // Spreads the cameras down the diagonal of the 8 x 8 grid: 9 * i is row i, column
                // i, so camera 2 uses windows 18 and 19.
                const int window = 9 * i + channel;
                facade->startPreview(cameras.at(i), channel, window, 1);
                windows.append(window);
                // Channels are counted from zero but shown from one with two digits, so channel 0
                // must end its title with 01.
                channels.append(QStringLiteral("%1").arg(channel + 1, 2, 10, QLatin1Char('0')));
            }
        }
        CVideoWnd *panel = page.display()->panel();
        auto playing = [&] {
            for (int window : windows) {
                if (!page.display()->isWndOpened(window))
                    return false;
            }
            return true;
        };
        if (!PumpEvents(playing, std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "not every window of the 64 plays\n");
            ok = false;
        }
        settle(1500);
        // Each title as shown fits its label, tells its window apart and
        // names the channel.
        QStringList shown;
        for (int i = 0; i < windows.size(); ++i) {
            const int window = windows.at(i);
            // The cast is unchecked and relies on titleLabel() handing out a CTitleLabel;
            // shownText gives the shortened text that is drawn, text the full one.
            const auto *title = static_cast<const CTitleLabel *>(panel->wndAt(window)->titleLabel());
            const QString text = title->shownText();
            std::printf("window %d: %s shown as %s\n", window, qPrintable(title->text()), qPrintable(text));
            // Measured with the label's own font, so the check holds at each interface scale.
            if (title->fontMetrics().horizontalAdvance(text) > title->contentsRect().width()) {
                std::fprintf(stderr, "the title of window %d is cut off\n", window);
                ok = false;
            }
            // A title fails if an earlier window already shows the same text, or if shortening has
            // removed the channel number at its end.
            if (shown.contains(text) || !text.endsWith(channels.at(i))) {
                std::fprintf(stderr, "the title of window %d does not tell its camera apart\n", window);
                ok = false;
            }
            shown.append(text);
        }
        const QImage shot = page.grab().toImage();
        check(page, shot, "64-window page");
        save(shot, "realplay_64");
        for (long id : cameras)
            facade->stopPreviewAllChannels(id);
        settle(200);
    }

    {
        // 16 windows of a common screen, two of them marked: a marked title
        // keeps its device's whole name.
        CRealPlayWidget page(nullptr, 0);
        page.resize(px(1200), px(760));
        page.move(0, 0);
        page.show();
        settle(300);
        page.onChangeWindowMode(16);
        for (int i = 0; i < cameras.size(); ++i) {
            // Each camera begins a new row of the 4 x 4 grid, which puts its two channels side by
            // side: camera 1 has windows 4 and 5.
            for (int channel = 0; channel < 2; ++channel)
                facade->startPreview(cameras.at(i), channel, 4 * i + channel, 1);
        }
        // Only the two windows that are marked below have to be playing.
        auto playing = [&] { return page.display()->isWndOpened(0) && page.display()->isWndOpened(5); };
        if (!PumpEvents(playing, std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "the windows of the 16 do not play\n");
            ok = false;
        }
        settle(1000);
        page.onWindowVideoLost(cameras.at(0), 0, 0);
        // Reports the loss directly instead of provoking it in the simulator. The channel and
        // window must belong together: camera 1, channel 1 is in window 4 * 1 + 1 = 5.
        page.onWindowVideoLost(cameras.at(1), 1, 5);
        settle(300);
        CVideoWnd *panel = page.display()->panel();
        for (const auto &marked :
            { std::make_pair(0, QStringLiteral("Camera 1_")), std::make_pair(5, QStringLiteral("Camera 2_")) }) {
            const auto *title = static_cast<const CTitleLabel *>(panel->wndAt(marked.first)->titleLabel());
            const QString text = title->shownText();
            std::printf("window %d: %s shown as %s\n", marked.first, qPrintable(title->text()), qPrintable(text));
            // As much of the name as without the mark, and the mark where the name is whole.
            const QString plain = CTitleLabel::fitted(title->text().left(title->text().indexOf(QStringLiteral(" ("))),
                title->fontMetrics(), title->contentsRect().width());
            // Compares up to the last underscore, which leaves the channel part out. Where the
            // shortened text has no underscore, lastIndexOf gives -1 and left(-1) returns the
            // whole string, so the entire text must match.
            if (!text.startsWith(plain.left(plain.lastIndexOf(QLatin1Char('_'))))
                || (plain.startsWith(marked.second) && !text.contains(QStringLiteral(" (V")))) {
                std::fprintf(
                    stderr, "the marked title of window %d lost its device's name or its mark\n", marked.first);
                ok = false;
            }
        }
        const QImage shot = page.grab().toImage();
        check(page, shot, "16-window page with lost video");
        save(shot, "realplay_16_video_lost");
        for (long id : cameras)
            facade->stopPreviewAllChannels(id);
        settle(200);
    }

    {
        // The dialogs need the log-in and the device but no live page, so they come after the last
        // page has closed.
        CNetDetectDialog netDetect;
        netDetect.initDlg(device);
        netDetect.show();
        settle(300);
        save(netDetect.grab().toImage(), "net_detect");
        CStreamStatistics statistics;
        statistics.loadDevices(device);
        statistics.show();
        settle(300);
        save(statistics.grab().toImage(), "stream_statistics");
    }

    // The pages and dialogs are gone by now. The models are released before the logic and the
    // logic before the data, and the simulator stops last, so the devices still have their other
    // end while the program lets go of them.
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    sim.Stop();
    std::printf("screenshots in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
