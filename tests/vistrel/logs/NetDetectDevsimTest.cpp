// The network diagnostics against the real library and the simulator: the
// drop log of a recorder with eight network cameras (three of them with
// drops), the ping page and the "Network Tools" dialog, the traffic page and
// the stream statistics.
#include "CDevsimFixture.h"
#include "core/CLiveRequestBook.h"
#include "core/DevsimDevices.h"
#include "core/FacadeTestSupport.h"
#include "logs/CNetDetectDialog.h"
#include "logs/CNetLostConetLogDetail.h"
#include "logs/CNetLostConetLogInfo.h"
#include "logs/CNetTrafficDataWidget.h"
#include "logs/CNetTrafficDetection.h"
#include "logs/CNetworkTools.h"
#include "logs/CNetworkToolsDlg.h"
#include "logs/CStreamDataWidget.h"
#include "logs/CStreamStatistics.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Drives the network diagnostics dialogs against a simulator and compares what the widgets show
// with the requests the simulator recorded. The fixture starts the simulator with four scripted
// devices, logs the client in, adds the devices and waits until each one is online. Tests then
// click or switch pages, pump events until a condition holds, and check the table cells, labels or
// request counts. The expected texts follow from the figures scripted in SetUp(), so changing a
// figure there means changing the expectations too.
const char kPassword[] = "net-pw";

// Makes one entry of the simulated drop log. LostTime is taken from the length of the list, so the
// two agree, and a null mac leaves MacAddr out altogether, which the reset test relies on. The key
// spellings are part of the data and must stay as they are.
QJsonObject camera(int channel, const char *ip, const char *mac, const QStringList &times)
{
    QJsonArray list;
    for (const QString &time : times)
        list.append(QJsonObject { { "time", time } });
    QJsonObject entry { { "chnal", channel }, { "LostTime", int(times.size()) }, { "ipAddr", ip },
        { "GetwayAddr", "192.0.2.1" }, { "time", list } };
    if (mac)
        entry.insert("MacAddr", mac);
    return entry;
}

class NetDetectDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        // Channels 0, 3 and 5 have drops and the other five have no entry, so the table must show
        // both filled and placeholder rows. Times run upwards within a camera, and the table is
        // expected to show the last one.
        const QJsonArray log { camera(0, "192.0.2.10", "02:00:00:00:10:00",
                                   { "2020-05-06 10:01:02", "2020-05-06 11:12:13", "2020-05-07 08:00:00" }),
            camera(3, "192.0.2.13", "02:00:00:00:10:03", { "2020-05-08 01:00:00", "2020-05-08 02:00:00" }),
            camera(5, "192.0.2.15", nullptr, { "2020-05-09 03:00:00" }) };
        // The ping script is one timeout followed by answers of 10, 20 and 30 ms. The traffic
        // script alternates a valid report with one whose Ret is 0, and the small rates of the
        // latter must not reach the labels.
        const QJsonObject uploads {
            { "ping",
                QJsonObject { { "everyMs", 20 },
                    { "results",
                        QJsonArray { QJsonObject { { "Ret", 0 }, { "time", 0 } },
                            QJsonObject { { "Ret", 1 }, { "time", 10 } }, QJsonObject { { "Ret", 1 }, { "time", 20 } },
                            QJsonObject { { "Ret", 1 }, { "time", 30 } } } } } },
            { "netflow",
                QJsonObject { { "everyMs", 30 }, { "repeat", true },
                    { "results",
                        QJsonArray { QJsonObject { { "Ret", 1 }, { "RecvRate", 131072 }, { "TransRate", 65536 } },
                            QJsonObject { { "Ret", 0 }, { "RecvRate", 1 }, { "TransRate", 1 } } } } } }
        };
        // The slash in the name is deliberate: the export test expects it to become an underscore
        // in the folder name. The eight digital channels give the drop log its eight rows, and the
        // LAN gateway is the address the gateway ping must use.
        const QJsonObject recorder { { "users", users }, { "name", "Lab/Recorder" }, { "deviceType", 1 },
            { "analogChannels", 0 }, { "digitalChannels", 8 },
            { "json",
                QJsonObject { { "LostConetLogEnable", QJsonObject { { "IpcLogEnable", 1 } } }, { "GetIpcLog", log } } },
            { "lan", QJsonObject { { "gateway", "192.0.2.1" } } }, { "uploads", uploads } };
        const QJsonObject rate { { "main", QJsonObject { { "bitRate", 1024 } } } };
        // An even and an odd channel count, because the statistics table puts two channels on each
        // row.
        const QJsonObject four { { "users", users }, { "analogChannels", 4 }, { "channelDefaults", rate } };
        const QJsonObject three { { "users", users }, { "analogChannels", 3 }, { "channelDefaults", rate } };
        const QJsonObject hik { { "users", users }, { "analogChannels", 1 }, { "vendor", "hikvision" } };
        std::string error;
        // The simulator has to be listening before the devices are added. A failure here leaves
        // SetUp() at once and the test body is skipped.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { recorder, four, three, hik } } }, &error))
            << error;
        FacadeTest::SetUp();
        logInAdmin();
        // The first argument is the position in the simulator's device list above, so these calls
        // must keep the same order. Tests address the devices by the same positions, such as 0 for
        // the recorder.
        recorderId = add(0, "Lab/Recorder", 0);
        fourId = add(1, "Four", 0);
        threeId = add(2, "Three", 0);
        hikId = add(3, "Hik", 2);
        for (int device : { recorderId, fourId, threeId, hikId })
            ASSERT_TRUE(PumpEvents([&] { return loggedIn(device); }, 15s)) << "device " << device;
        // The message box is shared by the whole process, so text left by an earlier test would
        // satisfy a check on toast().
        FancyMessageBox::instance()->setText(QString());
    }
    void TearDown() override
    {
        // The client side goes first and the simulator last, so that requests sent during teardown
        // still have a peer.
        TearDownWithModels();
        sim.Stop();
    }

    int add(int index, const char *name, int vendor)
    {
        return AddDevsimDevice(facade, sim, index, name, vendor, kPassword);
    }
    bool loggedIn(int device) { return DeviceLoggedIn(facade, device); }

    // The requests of one kind (and JSON name) the recorder received.
    int received(const char *kind, const QString &name = QString(), QJsonArray *entries = nullptr)
    {
        int count = 0;
        for (const QJsonValue &value : sim.Received(0, kind)) {
            // An empty name matches every entry. Otherwise either field may hold the name, since
            // the match is tried on both.
            if (name.isEmpty() || value.toObject().value("name").toString() == name
                || value.toObject().value("text").toString() == name) {
                ++count;
                // Entries are appended to what the array already holds. A caller may gather
                // several kinds in one array, but one that polls has to empty it before each call.
                if (entries)
                    entries->append(value);
            }
        }
        return count;
    }
    // Upload stops of one name.
    int uploadStops(const char *name)
    {
        int count = 0;
        for (const QJsonValue &value : sim.Received(0, "upload")) {
            const QJsonObject entry = value.toObject();
            if (!entry.value("on").toBool() && entry.value("text").toString() == QLatin1String(name))
                ++count;
        }
        return count;
    }

    static QString cell(const QStandardItemModel *model, int row, int column)
    {
        // A cell not yet filled reads as an empty string, so wait conditions can look at the table
        // while it is still loading.
        const QStandardItem *item = model->item(row, column);
        return item ? item->text() : QString();
    }

    static void answerBox(int index)
    {
        // Arm this before the click that raises the question. In the tests below, button 0
        // confirms and button 1 declines.
        WhenShown<CMessageBox>([index](CMessageBox *box) { box->buttons().at(index)->click(); });
    }

    static QString toast() { return FancyMessageBox::instance()->text(); }

    CNetLostConetLogInfo *openDropLog(CNetDetectDialog &dialog)
    {
        dialog.show();
        dialog.initDlg(recorderId);
        // Page 0 is the drop log, page 1 the ping page and page 2 the traffic page; the casts in
        // the tests depend on that order.
        auto *page = static_cast<CNetLostConetLogInfo *>(dialog.page(0));
        // A timeout is recorded as a failure but does not stop the test, which goes on with the
        // page as it is.
        EXPECT_TRUE(PumpEvents([&] { return page->model()->rowCount() == 8; }, 20s));
        return page;
    }

    CDevsimFixture sim;
    int recorderId = 0;
    int fourId = 0;
    int threeId = 0;
    int hikId = 0;
};

} // namespace

TEST_F(NetDetectDevsimTest, DropLogTableDetailAndExport)
{
    CNetDetectDialog dialog;
    CNetLostConetLogInfo *page = openDropLog(dialog);
    QStandardItemModel *model = page->model();
    EXPECT_TRUE(page->enableBox()->isChecked());
    // Rows follow the channels from 0, while the displayed number starts at 1. Columns 2 to 4 hold
    // the address, the number of drops and the latest drop.
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(model, 0, 2), QStringLiteral("192.0.2.10"));
    EXPECT_EQ(cell(model, 0, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(model, 0, 4), QStringLiteral("2020-05-07 08:00:00"));
    // The state follows the client's channel list.
    for (int row : { 0, 3, 5 }) {
        EXPECT_EQ(cell(model, row, 5),
            CModelManager::Instance()->isChannelAvailable(recorderId, row) ? QStringLiteral("On Line")
                                                                           : QStringLiteral("Off Line"))
            << row;
    }
    EXPECT_EQ(cell(model, 3, 4), QStringLiteral("2020-05-08 02:00:00"));
    // Channel 1 has no entry in the log, so its row carries placeholders.
    for (int column : { 2, 3, 4, 5, 6 })
        EXPECT_EQ(cell(model, 1, column), QStringLiteral("--------")) << column;
    // One button for each camera with drops: channels 0, 3 and 5.
    EXPECT_EQ(page->detailButtons()->buttons().size(), 3);

    QTemporaryDir out;
    QString combo;
    QString header;
    bool exported = false;
    // The handler is armed before onDetailfo() opens the detail window. It copies out what the
    // checks need and then rejects the window, so the comparisons run after it has closed.
    WhenShown<CNetLostConetLogDetail>([&](CNetLostConetLogDetail *detail) {
        combo = detail->channelCombo()->currentText();
        header = detail->model()->headerData(0, Qt::Horizontal).toString();
        exported = detail->exportTo(out.path());
        detail->reject();
    });
    // The argument counts channels from 0, so 3 appears as "4" in the combo box.
    page->onDetailfo(3);
    EXPECT_EQ(combo, QStringLiteral("4"));
    EXPECT_EQ(header, QStringLiteral("2"));
    ASSERT_TRUE(exported);
    const QDir folder(out.filePath(QStringLiteral("Lab_Recorder")));
    // The export covers every camera with drops and not just the chosen one: channels 0, 3 and 5
    // become files 1, 4 and 6.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
        QStringList({ "DropInfo_1.txt", "DropInfo_4.txt", "DropInfo_6.txt" }));
    QFile first(folder.filePath(QStringLiteral("DropInfo_1.txt")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // Drops are grouped by date, each group with its own count: three drops on two days give
    // blocks of 2 and 1. The file is opened without text mode, so the \r\n line ends are compared
    // exactly.
    EXPECT_EQ(first.readAll(),
        QByteArray("IP:192.0.2.10\r\n\r\nTotal drop times:3\r\n\r\nDate:2020-05-06 drop times:2\r\n"
                   "Drop time :10:01:02\r\nDrop time :11:12:13\r\n\r\nDate:2020-05-07 drop times:1\r\n"
                   "Drop time :08:00:00\r\n\r\n"));
    dialog.clearData();
}

TEST_F(NetDetectDevsimTest, SwitchingTheLogOffAsksFirst)
{
    CNetDetectDialog dialog;
    CNetLostConetLogInfo *page = openDropLog(dialog);
    answerBox(1);
    page->enableBox()->click();
    // Declining leaves the box unticked, yet nothing is sent and the rows stay.
    EXPECT_FALSE(page->enableBox()->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(received("jsonSet", QStringLiteral("LostConetLogEnable")), 0);
    EXPECT_EQ(page->model()->rowCount(), 8);

    // Ticks the box again so that the next click unticks it. setChecked() does not emit clicked(),
    // unlike the click() that follows.
    page->enableBox()->setChecked(true);
    answerBox(0);
    page->enableBox()->click();
    ASSERT_TRUE(PumpEvents([&] { return toast() == QStringLiteral("Set Local Network Detection Success"); }, 15s));
    EXPECT_EQ(page->model()->rowCount(), 0);
    // Reads the value the device now holds, to show that the change reached it. The -1 default
    // makes a missing value fail instead of passing as 0.
    EXPECT_EQ(sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", "LostConetLogEnable" } })
                  .value("value")
                  .toObject()
                  .value("IpcLogEnable")
                  .toInt(-1),
        0);
}

TEST_F(NetDetectDevsimTest, ResetSendsOnlyCheckedRowsWithAMacAndReloadsOnce)
{
    CNetDetectDialog dialog;
    CNetLostConetLogInfo *page = openDropLog(dialog);
    // The log may be read by either kind of request, so both are added up, here and after the
    // reset.
    const int readsBefore
        = received("jsonRequest", QStringLiteral("GetIpcLog")) + received("jsonGet", QStringLiteral("GetIpcLog"));
    page->model()->item(3, 0)->setCheckState(Qt::Checked);
    // Channel 5 was scripted without a MAC address, so of the two ticked rows only row 3 leads to
    // a reset, and one is pending.
    page->model()->item(5, 0)->setCheckState(Qt::Checked);
    page->resetButton()->click();
    EXPECT_EQ(page->pendingResets(), 1);
    // Placeholders in row 3 show that the device dropped its entry and that the table was loaded
    // again afterwards.
    ASSERT_TRUE(
        PumpEvents([&] { return page->model()->rowCount() == 8 && cell(page->model(), 3, 2) == "--------"; }, 20s));
    QJsonArray resets;
    received("jsonSet", QStringLiteral("ResetIpcLostLog"), &resets);
    received("jsonRequest", QStringLiteral("ResetIpcLostLog"), &resets);
    ASSERT_EQ(resets.size(), 1);
    EXPECT_TRUE(resets[0].toObject().value("text").toString().contains(QStringLiteral("02:00:00:00:10:03")));
    EXPECT_EQ(received("jsonRequest", QStringLiteral("GetIpcLog")) + received("jsonGet", QStringLiteral("GetIpcLog")),
        readsBefore + 1);
    // The row without a MAC was ticked but not reset, so it keeps its address.
    EXPECT_EQ(cell(page->model(), 5, 2), QStringLiteral("192.0.2.15"));
    dialog.clearData();
}

TEST_F(NetDetectDevsimTest, PingTheGatewayThenStop)
{
    CNetDetectDialog dialog;
    dialog.show();
    dialog.initDlg(recorderId);
    dialog.setCurrentIndex(1);
    auto *ping = static_cast<CNetworkTools *>(dialog.page(1));
    ping->gatewayButton()->click();
    // The counter includes the timeout, so it reaches 4 after one lost and three answered packets.
    // The log then has five lines: the heading and one for each packet.
    ASSERT_TRUE(PumpEvents([&] { return ping->statLabel("labelPacketRecv")->text() == "4"; }, 20s));
    const QStringList lines = ping->logView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("ping [192.0.2.1] 56 bytes data in ICMP packets."));
    EXPECT_EQ(lines[1], QStringLiteral("Response Time Out"));
    EXPECT_EQ(lines[4], QStringLiteral("64 bytes from 192.0.2.1:seq= 4 ttl=63 time=30.000 ms"));
    // One loss in four gives 25 %. The average of 15 ms is (0 + 10 + 20 + 30) / 4, so the lost
    // packet counts in the divisor, while the minimum of 10 leaves its zero out.
    EXPECT_EQ(ping->statLabel("labelPacketLoss")->text(), QStringLiteral("1"));
    EXPECT_EQ(ping->statLabel("labelPacketLossRate")->text(), QStringLiteral("25 %"));
    EXPECT_EQ(ping->statLabel("labelAverageResponse")->text(), QStringLiteral("15 ms"));
    EXPECT_EQ(ping->statLabel("labelMaxResponse")->text(), QStringLiteral("30 ms"));
    EXPECT_EQ(ping->statLabel("labelMinResponse")->text(), QStringLiteral("10 ms"));
    // Pinging the gateway must not overwrite the address typed for an ordinary ping.
    EXPECT_EQ(ping->addressEdit()->text(), CNetworkTools::defaultPingHost());
    // The ping is still running after the scripted replies, and the button stays disabled until it
    // is stopped.
    EXPECT_FALSE(ping->gatewayButton()->isEnabled());

    dialog.clearData();
    EXPECT_FALSE(ping->isRunning());
    ASSERT_TRUE(PumpEvents([&] { return uploadStops("ping") == 1; }, 10s));

    // An address of 130 characters goes out cut to 127.
    ping->addressEdit()->setText(QString(130, QLatin1Char('a')));
    ping->startButton()->click();
    QJsonArray sets;
    ASSERT_TRUE(PumpEvents(
        [&] {
            // received() appends, so the array is emptied on each poll. The count is 2 because the
            // gateway ping already sent one address.
            sets = QJsonArray();
            return received("jsonSet", QStringLiteral("AppointPingIp"), &sets) == 2;
        },
        10s));
    const QString text = sets.last().toObject().value("text").toString();
    // Containing 127 letters in a row but not 128 pins the cut to exactly 127.
    EXPECT_TRUE(text.contains(QString(127, QLatin1Char('a'))));
    EXPECT_FALSE(text.contains(QString(128, QLatin1Char('a'))));
    dialog.clearData();
}

TEST_F(NetDetectDevsimTest, ClosingNetworkToolsStopsItsUpload)
{
    CNetworkToolsDlg tools;
    tools.setPingTarget(recorderId, QStringLiteral("192.0.2.13"), QStringLiteral("192.0.2.1"));
    EXPECT_EQ(tools.page()->addressEdit()->text(), QStringLiteral("192.0.2.13"));
    tools.show();
    tools.page()->startButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return tools.page()->statLabel("labelPacketRecv")->text() == "4"; }, 20s));
    EXPECT_TRUE(tools.page()->logView()->toPlainText().startsWith(
        QStringLiteral("ping [192.0.2.13] 56 bytes data in ICMP packets.")));
    tools.close();
    // Closing has already stopped the ping, so this second request is expected to add no further
    // stop.
    tools.stopPing();
    ASSERT_TRUE(PumpEvents([&] { return uploadStops("ping") == 1; }, 10s));
}

TEST_F(NetDetectDevsimTest, TrafficRunsWhileShownAndStopsOncePerHide)
{
    CNetDetectDialog dialog;
    dialog.show();
    dialog.initDlg(recorderId);
    auto *traffic = static_cast<CNetTrafficDetection *>(dialog.page(2));
    EXPECT_EQ(traffic->sendRateLabel()->text(), QStringLiteral("0 bit/s"));
    dialog.setCurrentIndex(2);
    ASSERT_TRUE(PumpEvents([&] { return traffic->curve()->receiveSamples().size() >= 3; }, 20s));
    // Rates arrive in bytes per second: 131072 * 8 / 1024 = 1024 Kbits/s, and 65536 gives 512 in
    // the same way.
    EXPECT_EQ(traffic->receiveRateLabel()->text(), QStringLiteral("1024 Kbits/s"));
    EXPECT_EQ(traffic->sendRateLabel()->text(), QStringLiteral("512 Kbits/s"));
    EXPECT_EQ(cell(traffic->model(), 0, 0), QStringLiteral("LAN1"));
    EXPECT_EQ(cell(traffic->model(), 0, 2), QStringLiteral("1024 Kbits/s"));
    // Choosing the page again empties the curves and starts nothing new.
    dialog.setCurrentIndex(2);
    // No events are processed between the call and this check, so fewer than three samples means
    // that the curve was emptied.
    EXPECT_TRUE(traffic->curve()->receiveSamples().size() < 3);

    // Leaving the page stops the traffic upload. The page change, clearData() and close() that
    // follow are further occasions on which a second stop could be sent.
    dialog.setCurrentIndex(0);
    EXPECT_FALSE(traffic->isRunning());
    dialog.setCurrentIndex(1);
    dialog.clearData();
    dialog.close();
    // Waits for the first stop, then handles pending events once more so that a duplicate has a
    // chance to show before the exact count is checked.
    ASSERT_TRUE(PumpEvents([&] { return uploadStops("netflow") >= 1; }, 10s));
    QApplication::processEvents();
    EXPECT_EQ(uploadStops("netflow"), 1);
    int starts = 0;
    for (const QJsonValue &value : sim.Received(0, "upload"))
        starts += value.toObject().value("on").toBool() && value.toObject().value("text") == "netflow";
    EXPECT_EQ(starts, 1);
}

TEST_F(NetDetectDevsimTest, StatisticsOfFourChannelsSmoothTheHourlyVolume)
{
    CStreamStatistics stats;
    stats.show();
    stats.loadDevices(fourId);
    QStringList names;
    for (int i = 0; i < stats.deviceCombo()->count(); ++i)
        names << stats.deviceCombo()->itemText(i);
    // The Hikvision device is logged in too, but must not be offered here.
    EXPECT_EQ(names, QStringList({ "Lab/Recorder", "Four", "Three" }));
    EXPECT_EQ(stats.selectedDevice(), fourId);
    EXPECT_EQ(stats.channelCombo()->count(), 4);
    QStandardItemModel *model = stats.model();
    // Each row holds two channels, so four channels fill two rows. Columns 0 to 2 are the number,
    // bit rate and hourly volume of the left one, and column 3 is the number of the right one.
    ASSERT_TRUE(PumpEvents([&] { return model->rowCount() == 2; }, 20s));
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(model, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(model, 0, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(model, 1, 3), QStringLiteral("4"));
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("1024"));

    // Escape closes the dialog and stops the polling.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Polling has to end before answers are fed in by hand, or a live answer would move the
    // average on between two checks.
    QApplication::sendEvent(&stats, &escape);
    EXPECT_FALSE(stats.isVisible());
    EXPECT_FALSE(stats.isPolling());

    // 1024 Kbits/s for an hour is 1024 * 3600 / 8 / 1024 = 450 MB. Each answer moves the shown
    // volume halfway there and drops the fraction: (0 + 450) / 2 = 225, (225 + 450) / 2 = 337,
    // then 393, until it settles at 449.
    const QList<int> sequence = { 225, 337, 393, 421, 435, 442, 446, 448, 449, 449 };
    // The number of live answers so far depends on timing, so the test finds the current value in
    // the sequence and continues from there.
    const int seen = sequence.indexOf(cell(model, 0, 2).toInt());
    ASSERT_GE(seen, 0) << cell(model, 0, 2).toStdString();
    const QString answer
        = QStringLiteral("{\"Ret\":100,\"WorkState\":{\"ChannelState\":[{\"Bitrate\":1024},{\"Bitrate\":1024},"
                         "{\"Bitrate\":1024},{\"Bitrate\":1024},{\"Bitrate\":77}]}}");
    for (int i = seen + 1; i < sequence.size(); ++i) {
        ASSERT_EQ(stats.DealWithJsonValue(answer), 1);
        EXPECT_EQ(cell(model, 0, 2).toInt(), sequence[i]) << i;
    }
    EXPECT_EQ(model->rowCount(), 2); // the fifth entry is beyond the channel count
    // An answer with Ret 101 is rejected with 0, and the table is emptied instead of keeping old
    // figures.
    EXPECT_EQ(stats.DealWithJsonValue(QStringLiteral("{\"Ret\":101}")), 0);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(NetDetectDevsimTest, StatisticsShowAllOfThreeChannelsAndStopOnARefusal)
{
    CStreamStatistics stats;
    stats.show();
    stats.loadDevices(threeId);
    QStandardItemModel *model = stats.model();
    // Two rows can exist before their cells are filled, so the wait also asks for the last
    // channel's number.
    ASSERT_TRUE(PumpEvents([&] { return model->rowCount() == 2 && !cell(model, 1, 3).isEmpty(); }, 20s));
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(model, 0, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(model, 1, 3), QStringLiteral("3"));
    // With an odd count the last channel stands in the right half of its row and the left half
    // stays blank.
    EXPECT_EQ(cell(model, 1, 0), QString());
    EXPECT_TRUE(stats.isPolling());

    // Makes the third device, at position 2, refuse the next 100 matching requests, enough for the
    // refusal to last over repeated polls.
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "next" }, { "device", 2 }, { "match", "WorkState" },
                                { "error", -11300 }, { "count", 100 } })
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(PumpEvents([&] { return !stats.isPolling(); }, 20s));
    // SetUp() cleared the text, so anything here was put up during this test.
    EXPECT_FALSE(toast().isEmpty());
}

// Pages that go with uploads running stop them as they go; the stop records
// outlive the pages until the device has answered, and are freed then.
TEST_F(NetDetectDevsimTest, PagesThatGoWhileUploadingStillStopCleanly)
{
    auto dialog = std::make_unique<CNetDetectDialog>();
    dialog->show();
    dialog->initDlg(recorderId);
    dialog->setCurrentIndex(1);
    auto *ping = static_cast<CNetworkTools *>(dialog->page(1));
    ping->gatewayButton()->click();
    // Replies go on arriving: at least two, never an exact count.
    ASSERT_TRUE(PumpEvents([&] { return ping->statLabel("labelPacketRecv")->text().toInt() >= 2; }, 60s));
    dialog->setCurrentIndex(2);
    auto *traffic = static_cast<CNetTrafficDetection *>(dialog->page(2));
    ASSERT_TRUE(PumpEvents([&] { return traffic->curve()->receiveSamples().size() >= 1; }, 60s));
    // Unlike the traffic page, the ping page keeps running when another page is chosen. Both
    // uploads are therefore active when the dialog is destroyed.
    ASSERT_TRUE(ping->isRunning());

    dialog.reset();
    // Generous waits: a loaded machine can take seconds for each answer.
    ASSERT_TRUE(PumpEvents([&] { return uploadStops("ping") == 1 && uploadStops("netflow") == 1; }, 60s));
    // The stop records are children of the global logic object and not of the dialog, so finding
    // none left shows that they were freed.
    EXPECT_TRUE(
        PumpEvents([&] { return CGlobalLogic::Instance()->findChildren<CLiveRequestBook *>().isEmpty(); }, 60s));
}
