// The device status thread's passes and the connection state of the device
// tables.
#include "ModelTestSupport.h"

#include <QSignalSpy>

#include <set>

namespace {

class StatusThreadTest : public ModelTest
{
protected:
    // Device ids of the calls of one export.
    static std::multiset<long long> devicesOf(const std::string &name)
    {
        std::multiset<long long> ids;
        for (const ExportCall &call : CExportRecorder::CallsOf(name))
            ids.insert(call.args.empty() ? -1 : call.args.front());
        return ids;
    }
};

} // namespace

TEST_F(StatusThreadTest, APassAsksEachLoggedInDeviceWhatItCanAnswer)
{
    group(0, "");
    group(4, "Far");
    const struct
    {
        int id;
        int group;
        int type;
        int analog;
        int digital;
        int vendor;
        bool loggedIn;
        bool decoder;
        bool names;
        bool status;
    } cases[] = {
        { 1, 0, 1, 4, 4, 0, true, true, true, true }, // maker's NVR
        { 2, 0, 0, 4, 0, 0, true, false, true, true }, // no digital channel
        { 3, 4, 2, 1, 0, 3, true, false, false, true }, // an IPC gets no name request
        { 4, 4, 0, 2, 0, 7, true, true, false, false }, // vendor 7: the decoder only
        { 5, 4, 0, 0, 0, 7, true, false, false, false }, // ... and only with channels
        { 6, 0, 0, 4, 4, 0, false, false, false, false }, // not logged in
    };
    for (const auto &c : cases) {
        Tesra_DeviceInfo d = device(c.id, "D", c.group, c.type, c.analog, c.digital, c.vendor);
        setLoggedIn(d, c.loggedIn);
    }
    CExportRecorder::ClearCalls();

    // The first pass runs at once; the next one waits out the interval,
    // which a stop cuts short.
    manager->setStatusPassInterval(60 * 60 * 1000);
    manager->startStatusThread();
    ASSERT_TRUE(pump([&] {
        return CExportRecorder::CountOf("Tesra_Client_GetChannelName") == 2
            && CExportRecorder::CountOf("Tesra_Client_GetDecoderStatus") == 2;
    }));
    EXPECT_TRUE(manager->isStatusThreadRunning());
    EXPECT_TRUE(manager->waitStatusThread());
    EXPECT_FALSE(manager->isStatusThreadRunning());
    QCoreApplication::processEvents();

    const auto decoder = devicesOf("Tesra_Client_GetDecoderStatus");
    const auto names = devicesOf("Tesra_Client_GetChannelName");
    const auto status = devicesOf("Tesra_Client_GetOemDeviceStatusInfo");
    for (const auto &c : cases) {
        EXPECT_EQ(decoder.count(c.id), c.decoder ? 1u : 0u) << c.id;
        EXPECT_EQ(names.count(c.id), c.names ? 1u : 0u) << c.id;
        EXPECT_EQ(status.count(c.id), c.status ? 1u : 0u) << c.id;
    }
    EXPECT_EQ(manager->outstandingRequests(), 4u);
}

TEST_F(StatusThreadTest, PassesRepeatAndAskAgainOnceAnswered)
{
    group(0, "");
    Tesra_DeviceInfo d = device(1, "D", 0, 0, 2, 2);
    setLoggedIn(d);
    char *names = nullptr;
    QObject::connect(manager, &CModelManager::getChannelName, manager, [&](long, char *buffer) { names = buffer; });
    manager->setStatusPassInterval(20);
    manager->startStatusThread();
    ASSERT_TRUE(pump([&] { return CExportRecorder::CountOf("Tesra_Client_GetOemDeviceStatusInfo") >= 3; }));
    // The names request is out: later passes do not ask again until it is answered.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u);
    ASSERT_NE(names, nullptr);
    Q_EMIT facade->updateChannelNames(1, names, 1);
    ASSERT_TRUE(pump([&] { return CExportRecorder::CountOf("Tesra_Client_GetChannelName") == 2; }));
    // The manager's end stops and waits for the thread.
}

TEST_F(StatusThreadTest, StatusChangesShowInTheTablesAndTheOnlineCount)
{
    load(group(0, ""));
    load(device(1, "Gate", 0, 0, 1, 0));
    load(device(2, "Cloud", 0, 0, 1, 0, 0, "SN", 2)); // not in the batch-upgrade list
    QSignalSpy pswd(manager, &CModelManager::updateDevicePswdStatusInfo);
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);

    const struct
    {
        int status;
        QString text;
        QColor colour;
        int online;
    } steps[] = {
        { 1, "Connected", blue, 1 },
        { 1, "Connected", blue, 1 },
        { -7, CGlobalLogic::errorText(-7), red, 0 },
        { 2, "Connected", blue, 1 },
        { 0, "Offline", red, 0 },
    };
    for (const auto &s : steps) {
        Q_EMIT facade->updateDeviceStatus(1, s.status);
        EXPECT_EQ(cell(6, 0, 6), s.text) << s.status;
        EXPECT_EQ(m(6)->index(0, 6).data(Qt::ForegroundRole).value<QColor>(), s.colour) << s.status;
        EXPECT_EQ(dev(6, 1)->data(48).toInt(), s.status);
        EXPECT_EQ(dev(6, 1)->toolTip(), s.text);
        EXPECT_EQ(manager->deviceCount(CModelManager::CountOnline), s.online) << s.status;
        EXPECT_EQ(cell(11, 0, 2), s.text);
        EXPECT_EQ(m(11)->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), s.colour);
        EXPECT_EQ(dev(11, 1)->data(48).toInt(), s.status);
    }
    EXPECT_EQ(pswd.count(), 5);
    EXPECT_EQ(manager->lastStatusDevice(), 1);
    EXPECT_EQ(manager->lastStatus(), 0);

    // Offline with a version shown: the block is cleared through the library,
    // the row shows 0 connections and keeps its version.
    Q_EMIT facade->updateDeviceStatus(2, 1);
    Tesra_DeviceStatusInfo status {};
    status.ConnectCount = 2;
    std::strcpy(status.Version, "V1.2.3");
    CExportRecorder::SetStatusInfo(2, status);
    Q_EMIT facade->updateOemDeviceStatusInfo(2);
    ASSERT_EQ(cell(6, 1, 9), "2");
    Q_EMIT facade->updateDeviceStatus(2, 0);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_ClearDeviceStatusInfo"), 1u);
    EXPECT_EQ(cell(6, 1, 9), "0");
    EXPECT_EQ(cell(6, 1, 4), "V1.2.3");
    // Nothing to clear the next time.
    Q_EMIT facade->updateDeviceStatus(2, -3);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_ClearDeviceStatusInfo"), 1u);
}
