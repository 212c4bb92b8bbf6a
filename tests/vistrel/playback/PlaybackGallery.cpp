// Screenshots of the playback page at one interface scale, for checking by
// eye: a day's search of a simulated recorder through the real library, its
// files in the list and the first of them playing in window 256. Fails when a
// picture the page shows is missing, the search finds nothing, no picture
// arrives, or the shot is empty or of the wrong size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_playback_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "gallery/GalleryHome.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackWidget.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItem>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

// Takes one path from a simulated recorder to a saved picture: it checks the skin's pictures,
// starts the recorder, logs in, adds the device, waits until it is online, and only then builds
// the page, searches, plays and saves the shot. Each of these steps needs the one before it. A
// failure in starting, logging in or coming online returns 1 at once, while later failures only
// clear ok, so the shot is still taken and shows how far the page got.
const char kDevicePassword[] = "gallery-pw";

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    QStringList pictures;
    for (const char *name : { "PanelLeftArrow", "PanelRightArrow", "PanelUpArrow", "PanelDownArrow" })
        pictures.append(skinPath() + QStringLiteral("/icons/%1.png").arg(QLatin1String(name)));
    pictures.append(skinPath() + QStringLiteral("/buttons/skin.png"));
    for (const char *name :
        { "OpenFile", "SlowNormal", "SlowDisabled", "PreFrameNormal", "PreFrameDisabled", "PlayNormal", "PauseNormal",
            "NextFrameNormal", "NextFrameDisabled", "FastNormal", "FastDisabled", "StopNormal", "StopDisabled" })
        pictures.append(skinPath() + QStringLiteral("/buttons/%1.png").arg(QLatin1String(name)));
    pictures.append(styleSheetPictures());
    // A picture that does not load makes the run fail at the end but does not stop it, because ok
    // starts from this result and is only ever lowered afterwards.
    bool ok = picturesLoad(pictures);

    CDevsimFixture sim;
    // The search further down asks for 10:00 to 10:30 on 5 March 2024, earlier than the "until"
    // time here, so a change of this date needs the same change in day.
    const QJsonObject simulated {
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
        { "analogChannels", 2 }, { "deviceType", 0 },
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
    CModelManager *manager = CModelManager::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    facade->loadLocalDeviceList();
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    int device = 0;
    // The result of this wait is not tested here. On a timeout device is still 0 or below, and the
    // next condition checks that before it looks for the channel.
    PumpEvents(
        [&] {
            device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
                QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 0, 2);
            return device > 0;
        },
        std::chrono::milliseconds(10000));
    QStandardItem *channel = nullptr;
    if (device <= 0
        || !PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                // The lookup is repeated on each pass until the row exists and the device has a
                // login handle. The pointer is kept, since the search below ticks this same row;
                // index 0 is the operator's channel 1.
                channel = manager->findChannelItem(1, device, 0, 2);
                return channel && facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
            },
            std::chrono::milliseconds(30000))) {
        std::fprintf(stderr, "the simulated recorder did not come online\n");
        return 1;
    }

    {
        // The page lives in a block of its own so that it is destroyed before the model manager
        // and the facade, which are released right after it.
        CPlaybackWidget page(nullptr, 256);
        page.resize(px(1280), px(800));
        page.move(0, 0);
        page.show();
        settle(300);

        // The operator's search: channel 1, half an hour of the simulated day.
        QList<Tesra_RecordInfo> found;
        // Listens beside the page to collect the records for the play request. Only a positive
        // result carries a record, so end reports stay out of the list.
        QObject::connect(
            facade, &CGlobalLogic::recordSearched, &page, [&found](long, long, Tesra_RecordInfo record, int result) {
                if (result > 0)
                    found.append(record);
            });
        channel->setCheckState(Qt::Checked);
        CPlaybackSearchDevice *form = page.deviceForm();
        const QDate day(2024, 3, 5);
        form->beginEdit()->setDateTime(QDateTime(day, QTime(10, 0)));
        form->endEdit()->setDateTime(QDateTime(day, QTime(10, 30)));
        form->searchButton()->click();
        // Waits for the end of the search as well as for a record, so found is complete when it is
        // used. A search that ends with nothing runs into the 30 second limit.
        if (!PumpEvents([&] { return !page.isSearching() && !found.isEmpty(); }, std::chrono::milliseconds(30000))) {
            std::fprintf(stderr, "the search found nothing\n");
            ok = false;
        }

        // The first files play in window 256, as a double click on a row asks.
        QWidget *frame = page.displayWidget()->panel()->wndAt(0)->surface()->mainFrame();
        // Taken before the play request, because the wait below counts any difference from this
        // picture as the arrival of video.
        const QImage idle = frame->grab().toImage();
        // mid gives fewer than three records when fewer were found, and an empty list when there
        // were none.
        page.onPlaybackRecordsByFile(found.mid(0, 3));
        // The changed picture shows that something was drawn, and the opened state that the page
        // counts window 256 as playing; one without the other is not enough.
        if (!PumpEvents([&] { return frame->grab().toImage() != idle && page.displayWidget()->isWndOpened(256); },
                std::chrono::milliseconds(20000))) {
            std::fprintf(stderr, "no recording in window 256\n");
            ok = false;
        }
        settle(800);
        int failures = 0;
        saveShot(&page, out, QStringLiteral("playback_page"), &failures);
        ok &= failures == 0;
        // Playback stops while the page still exists, and the pause lets events that follow from
        // the stop be handled before the page is destroyed.
        facade->stopPlayback(256);
        settle(300);
    }
    // The recorder is stopped last, after both singletons on the client side are gone.
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    sim.Stop();
    std::printf("%s\n", ok ? "all shots ok" : "FAILED");
    return ok ? 0 : 1;
}
