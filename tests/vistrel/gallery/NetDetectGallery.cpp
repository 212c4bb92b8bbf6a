// Shows the network diagnostics in the default skin at one interface scale,
// against the real library and a simulated recorder: the three pages of the
// "Net Detect" dialog with their data, the "Lost Info Detail" dialog, the
// "Network Tools" dialog after a ping and both tabs of the stream
// statistics. Fails when a shot is empty or of the wrong size, a picture of
// the skin is missing or the simulator's data does not arrive. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_netdetect_gallery <output folder> [zoom level]
#include "CDevsimFixture.h"
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "logs/CNetDetectDialog.h"
#include "logs/CNetLostConetLogDetail.h"
#include "logs/CNetLostConetLogInfo.h"
#include "logs/CNetTrafficDataWidget.h"
#include "logs/CNetTrafficDetection.h"
#include "logs/CNetworkTools.h"
#include "logs/CNetworkToolsDlg.h"
#include "logs/CStreamDataWidget.h"
#include "logs/CStreamStatistics.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// A failed check is reported and counted, and the run goes on to the next shot. Callers wait
// inside the first argument, so the message appears after the wait has run out.
void need(bool ok, const char *what, int *failures)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        ++*failures;
    }
}

// The drop count is taken from the list of times, so the two cannot disagree. The channel forms
// the last part of the MAC address with two digits: channel 2 gives 02:00:00:00:10:02.
QJsonObject camera(int channel, const char *ip, const QStringList &times)
{
    QJsonArray list;
    for (const QString &time : times)
        list.append(QJsonObject { { "time", time } });
    return QJsonObject { { "chnal", channel }, { "LostTime", int(times.size()) }, { "ipAddr", ip },
        { "GetwayAddr", "192.0.2.1" },
        { "MacAddr", QStringLiteral("02:00:00:00:10:%1").arg(channel, 2, 10, QChar('0')) }, { "time", list } };
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_netdetect_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", "pw" } } };
    const QJsonArray log { camera(0, "192.0.2.10",
                               { "2020-05-06 10:01:02", "2020-05-06 11:12:13", "2020-05-07 08:00:00" }),
        camera(2, "192.0.2.12", { "2020-05-08 01:00:00" }),
        camera(3, "192.0.2.13", { "2020-05-08 01:30:00", "2020-05-08 02:00:00" }) };
    QJsonArray pings;
    // Twelve results, of which just number 3 has Ret 0. The times vary from 8 upwards without
    // chance: i = 3 gives 8 + 21 = 29, i = 4 gives 8 + 28 % 23 = 13. The ping checks below wait
    // for the text "12", so the number of results and that text change together.
    for (int i = 0; i < 12; ++i)
        pings.append(QJsonObject { { "Ret", i == 3 ? 0 : 1 }, { "time", 8 + (i * 7) % 23 } });
    QJsonArray samples;
    // The rates jump about but are the same in every run. For i = 1, 37 % 11 = 4 gives 270000
    // received and 13 % 7 = 6 gives 180000 sent.
    for (int i = 0; i < 60; ++i) {
        samples.append(QJsonObject { { "Ret", 1 }, { "RecvRate", 150000 + (i * 37 % 11) * 30000 },
            { "TransRate", 60000 + (i * 13 % 7) * 20000 } });
    }
    // The traffic samples are set to repeat, the ping results are not, so the ping count can come
    // to rest at a fixed number.
    const QJsonObject uploads { { "ping", QJsonObject { { "everyMs", 10 }, { "results", pings } } },
        { "netflow", QJsonObject { { "everyMs", 10 }, { "repeat", true }, { "results", samples } } } };
    const QJsonObject recorder { { "users", users }, { "name", "Recorder" }, { "deviceType", 1 },
        { "analogChannels", 0 }, { "digitalChannels", 8 },
        { "json",
            QJsonObject { { "LostConetLogEnable", QJsonObject { { "IpcLogEnable", 1 } } }, { "GetIpcLog", log } } },
        { "lan", QJsonObject { { "gateway", "192.0.2.1" } } }, { "uploads", uploads },
        { "channelDefaults", QJsonObject { { "main", QJsonObject { { "bitRate", 1024 } } } } } };
    CDevsimFixture sim;
    std::string error;
    // The recorder's address and port are read from the running simulator further down, so nothing
    // can go on without it.
    if (!sim.Start(QJsonObject { { "devices", QJsonArray { recorder } } }, &error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    CGalleryHome::applySkin(app);
    int failures = 0;
    if (!picturesLoad({ skinPath() + "/buttons/NetLostInfo.png", skinPath() + "/buttons/NetLostInfo_hover.png",
            skinPath() + "/buttons/RemoteNet.png", skinPath() + "/buttons/RemoteNet_hover.png",
            skinPath() + "/buttons/NetTraffic.png", skinPath() + "/buttons/NetTraffic_hover.png" }))
        ++failures;

    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    // The user name and password must be the pair given to the simulator in users.
    const int device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
        QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("Recorder"), 0, 0, 2, 0);
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // The login handle is polled because adding the device does not by itself show that the log-in
    // is done. Each try reads the record again into info.
    need(settleUntil([&] { return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0; }),
        "the recorder did not log in", &failures);

    {
        CNetDetectDialog dialog;
        dialog.show();
        dialog.initDlg(device);
        // The cast is unchecked and relies on the page order: 0 is the drop log, 1 the ping page,
        // 2 the traffic page. Reordering the dialog's pages means changing these indexes.
        auto *drops = static_cast<CNetLostConetLogInfo *>(dialog.page(0));
        // Eight rows match the recorder's eight digital channels, not the three cameras with drops
        // or their six entries.
        need(settleUntil([&] { return drops->model()->rowCount() == 8; }), "the drop log did not arrive", &failures);
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("netdetect_droplog"), &failures);

        // The detail dialog runs modally: it is shot from inside its loop.
        bool detailShot = false;
        QTimer poll;
        poll.setInterval(20);
        // The handler looks through the top-level windows every 20 ms until the detail dialog is
        // visible. It holds references to locals of this block, which stay alive while the modal
        // loop runs.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *detail = qobject_cast<CNetLostConetLogDetail *>(w); detail && detail->isVisible()) {
                    // Stopped first, because settle() lets events through and another tick would
                    // enter this handler again during the shot.
                    poll.stop();
                    detail->detailButton()->click();
                    settle();
                    detailShot = saveMaskedShot(detail, out, QStringLiteral("lost_info_detail"), &failures);
                    // Closing the dialog ends its modal loop, which lets onDetailfo below return.
                    detail->reject();
                    return;
                }
            }
        });
        poll.start();
        // The timer must already be running here, since this call does not return until the dialog
        // is closed. The flag is therefore read after it.
        drops->onDetailfo(0);
        need(detailShot, "no shot of the detail dialog", &failures);

        dialog.setCurrentIndex(1);
        auto *ping = static_cast<CNetworkTools *>(dialog.page(1));
        ping->gatewayButton()->click();
        need(settleUntil([&] { return ping->statLabel("labelPacketRecv")->text() == "12"; }), "no ping results",
            &failures);
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("netdetect_ping"), &failures);

        dialog.setCurrentIndex(2);
        auto *traffic = static_cast<CNetTrafficDetection *>(dialog.page(2));
        // The script holds 60 samples and repeats, so 40 are enough for a filled curve without
        // waiting for a full round.
        need(settleUntil([&] { return traffic->curve()->receiveSamples().size() >= 40; }), "no traffic samples",
            &failures);
        saveMaskedShot(&dialog, out, QStringLiteral("netdetect_traffic"), &failures);
        dialog.close();
        dialog.clearData();
    }
    {
        CNetworkToolsDlg tools;
        // The target is set before the start button is clicked, so the ping has a device and
        // addresses to work with.
        tools.setPingTarget(device, QStringLiteral("192.0.2.13"), QStringLiteral("192.0.2.1"));
        tools.show();
        tools.page()->startButton()->click();
        need(settleUntil([&] { return tools.page()->statLabel("labelPacketRecv")->text() == "12"; }),
            "no ping results in Network Tools", &failures);
        settle();
        saveMaskedShot(&tools, out, QStringLiteral("network_tools"), &failures);
        tools.close();
        tools.stopPing();
    }
    {
        CStreamStatistics stats;
        stats.show();
        stats.loadDevices(device);
        need(settleUntil([&] { return stats.model()->rowCount() == 4; }), "no bit rates", &failures);
        settle();
        saveMaskedShot(&stats, out, QStringLiteral("stream_statistics_table"), &failures);
        stats.tabWidget()->setCurrentIndex(1);
        // This is the one wait with a limit of its own, as the curve has to gather twelve samples
        // first. The table was shot before the tab changed.
        need(settleUntil([&] { return stats.curve()->samples().size() >= 12; }, 60000), "no curve samples", &failures);
        settle();
        saveMaskedShot(&stats, out, QStringLiteral("stream_statistics_curve"), &failures);
        stats.close();
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    // The simulator stops last, so the recorder is still there while the logic singleton is taken
    // down.
    sim.Stop();
    return failures == 0 ? 0 : 1;
}
