// Device state in the models: connections, live view, the answers that
// come back in the manager's buffers, the status block and the fisheye.
#include "ModelTestSupport.h"

#include <QSignalSpy>

#include <vector>

namespace {

class ModelStateTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        load(group(0, ""));
        QObject::connect(
            manager, &CModelManager::getChannelName, manager, [this](long, char *buffer) { names = buffer; });
        QObject::connect(
            manager, &CModelManager::getDecoderStatus, manager, [this](long, char *buffer) { states = buffer; });
    }

    // The digital-channel state text of entry k.
    static void setState(char *buffer, int k, const char *text) { std::strcpy(buffer + k * 214 + 164, text); }

    char *names = nullptr;
    char *states = nullptr;
};

} // namespace

TEST_F(ModelStateTest, ARecorderComesOnlineTwice)
{
    const Tesra_DeviceInfo dvr = device(1, "Gate", 0, 0, 4, 4);
    load(dvr);
    dev(1, 1)->child(0)->setCheckState(Qt::Checked);

    Q_EMIT facade->deviceConnected(1);
    EXPECT_EQ(dev(0, 1)->rowCount(), 8);
    EXPECT_EQ(dev(1, 1)->rowCount(), 8);
    EXPECT_EQ(dev(1, 1)->child(0)->checkState(), Qt::Unchecked); // rebuilt
    EXPECT_EQ(dev(2, 1), nullptr); // not a decoder (device type 3)
    ASSERT_NE(dev(3, 1), nullptr);
    EXPECT_EQ(dev(3, 1)->rowCount(), 4); // analog channels only
    EXPECT_EQ(dev(4, 1)->rowCount(), 0);
    for (int t : { 0, 1, 3, 4 }) {
        EXPECT_TRUE(shows(dev(t, 1), "/icons/DVR_Connected.png")) << t;
        EXPECT_EQ(dev(t, 1)->data(38).toInt(), 1) << t;
    }
    QStandardItem *channel = dev(0, 1)->child(5);
    EXPECT_EQ(channel->data(65).toInt(), 2);
    EXPECT_EQ(channel->data(38).toInt(), 1);
    EXPECT_EQ(channel->data(40).toInt(), 3);
    EXPECT_TRUE(shows(channel, "/icons/Channel_Disconnected.png"));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDecoderStatus"), 1u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetOemDeviceStatusInfo"), 1u);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(states, nullptr);

    // Again: type 0 keeps its items; types 1 and 3 are rebuilt; the requests
    // still out are not asked a second time.
    QStandardItem *first0 = dev(0, 1)->child(0);
    char *firstNames = names;
    Q_EMIT facade->deviceConnected(1);
    EXPECT_EQ(dev(0, 1)->child(0), first0);
    EXPECT_EQ(dev(1, 1)->rowCount(), 8);
    EXPECT_EQ(dev(3, 1)->rowCount(), 4);
    EXPECT_EQ(manager->outstandingRequests(), 2u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetOemDeviceStatusInfo"), 2u);

    // Names in the local 8-bit code, an empty entry and the rest unnamed.
    const QByteArray hall = QStringLiteral("Halle Süd").toLocal8Bit();
    std::memcpy(firstNames, hall.constData(), size_t(hall.size()));
    std::strcpy(firstNames + 64 * 2, "Back");
    setState(states, 0, "Connected");
    setState(states, 1, "Disconnected");
    // Entry 2 is empty: no source either.
    setState(states, 3, "connected");
    Q_EMIT facade->updateChannelNames(1, firstNames, 1);
    Q_EMIT facade->updateDecoderStatus(1, states, 1);
    EXPECT_EQ(manager->outstandingRequests(), 0u);
    for (int t : { 0, 1, 3 }) {
        EXPECT_EQ(dev(t, 1)->child(0)->text(), QStringLiteral("Halle Süd")) << t;
        EXPECT_EQ(dev(t, 1)->child(0)->toolTip(), QStringLiteral("Halle Süd")) << t;
        EXPECT_EQ(dev(t, 1)->child(1)->text(), "") << t;
        EXPECT_EQ(dev(t, 1)->child(2)->text(), "Back") << t;
    }
    const bool sources[] = { true, false, false, false };
    for (int k = 0; k < 4; ++k) {
        QStandardItem *digital = dev(1, 1)->child(4 + k);
        EXPECT_EQ(digital->data(59).toInt(), sources[k] ? 1 : 0) << k;
        EXPECT_TRUE(shows(digital, sources[k] ? "/icons/Channel_Disconnected.png" : "/icons/Channel_NoSource.png"))
            << k;
        EXPECT_EQ(manager->isChannelAvailable(1, 4 + k), sources[k] ? 1 : 0) << k;
    }
    // Analog channels never lose their source.
    EXPECT_EQ(dev(1, 1)->child(0)->data(59).toInt(), 1);

    // Offline: type 0 drops its channels, type 1 keeps them as they were.
    Q_EMIT facade->deviceDisconected(1);
    EXPECT_EQ(dev(0, 1)->rowCount(), 0);
    EXPECT_TRUE(shows(dev(0, 1), "/icons/DVR_Disconnected.png"));
    EXPECT_EQ(dev(1, 1)->rowCount(), 8);
    EXPECT_EQ(dev(1, 1)->child(5)->data(59).toInt(), 0);
    EXPECT_NE(dev(3, 1), nullptr);
}

TEST_F(ModelStateTest, LiveViewMarksChannelsAndCameras)
{
    Tesra_DeviceInfo ipc = device(2, "Cam", 0, 2, 1, 0);
    Tesra_DeviceInfo dvr = device(1, "Gate", 0, 0, 2, 2);
    setLoggedIn(ipc);
    setLoggedIn(dvr);
    load(ipc);
    load(dvr);
    Q_EMIT facade->deviceConnected(2);
    Q_EMIT facade->deviceConnected(1);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u); // not for the IPC
    for (int t : { 0, 1, 3, 4 }) {
        EXPECT_EQ(dev(t, 2)->rowCount(), 0) << t;
        EXPECT_EQ(dev(t, 2)->data(65).toInt(), 2) << t;
        EXPECT_TRUE(shows(dev(t, 2), "/icons/IPC_Connected.png")) << t;
    }

    Q_EMIT facade->realPlayStarted(2, 0, 1);
    Q_EMIT facade->realPlayStarted(1, 3, 0);
    for (int t : { 0, 1 }) {
        EXPECT_TRUE(shows(dev(t, 2), "/icons/IPC_RealPlayed.png")) << t;
        EXPECT_EQ(dev(t, 2)->data(55).toInt(), 1);
        EXPECT_EQ(dev(t, 2)->data(65).toInt(), 1);
        EXPECT_TRUE(shows(dev(t, 1)->child(3), "/icons/Channel_Connected.png")) << t;
        EXPECT_EQ(dev(t, 1)->child(3)->data(65).toInt(), 0);
    }
    EXPECT_TRUE(shows(dev(3, 2), "/icons/IPC_Connected.png"));

    // A playing digital channel with a source shows it playing.
    Q_EMIT facade->updateDecoderStatus(1, states, 1);
    EXPECT_TRUE(shows(dev(0, 1)->child(3), "/icons/Channel_NoSource.png"));
    manager->requestDecoderStatus(1);
    setState(states, 1, "Connected");
    Q_EMIT facade->updateDecoderStatus(1, states, 1);
    EXPECT_TRUE(shows(dev(0, 1)->child(3), "/icons/Channel_Connected.png"));

    Q_EMIT facade->realPlayStoped(2, 0);
    Q_EMIT facade->realPlayStoped(1, 3);
    for (int t : { 0, 1 }) {
        EXPECT_TRUE(shows(dev(t, 2), "/icons/IPC_Connected.png")) << t;
        EXPECT_EQ(dev(t, 2)->data(55).toInt(), 0);
        EXPECT_EQ(dev(t, 2)->data(65).toInt(), 2);
        EXPECT_TRUE(shows(dev(t, 1)->child(3), "/icons/Channel_Disconnected.png")) << t;
    }

    // A stop for a device that is not logged in changes nothing.
    Q_EMIT facade->realPlayStarted(2, 0, 0);
    setLoggedIn(ipc, false);
    Q_EMIT facade->realPlayStoped(2, 0);
    EXPECT_TRUE(shows(dev(0, 2), "/icons/IPC_RealPlayed.png"));
}

TEST_F(ModelStateTest, StatusBlockFisheyeAndOutputMode)
{
    load(device(1, "Gate", 0, 0, 2, 0));
    QSignalSpy shown(manager, &CModelManager::updateOemDeviceStatusInfo);
    Tesra_DeviceStatusInfo status {};
    status.ConnectCount = 3;
    std::strcpy(status.Version, "V2.0");
    CExportRecorder::SetStatusInfo(1, status);
    Q_EMIT facade->updateOemDeviceStatusInfo(1);
    EXPECT_EQ(cell(6, 0, 4), "V2.0");
    EXPECT_EQ(cell(6, 0, 9), "3");
    // An empty version leaves the column as it was.
    CExportRecorder::SetStatusInfo(1, Tesra_DeviceStatusInfo {});
    Q_EMIT facade->updateOemDeviceStatusInfo(1);
    EXPECT_EQ(cell(6, 0, 4), "V2.0");
    EXPECT_EQ(cell(6, 0, 9), "0");
    EXPECT_EQ(shown.count(), 2);
    Q_EMIT facade->updateOemDeviceStatusInfo(77);
    EXPECT_EQ(shown.count(), 2);

    Q_EMIT facade->deviceConnected(1);
    manager->onUpdateFishEyeEnable(1, true, 5, 1);
    EXPECT_EQ(dev(0, 1)->data(79).toInt(), 1);
    EXPECT_EQ(dev(0, 1)->child(1)->data(80).toInt(), 5);
    // A failed report counts as off whatever it says.
    manager->onUpdateFishEyeEnable(1, true, 6, 0);
    for (int t = 0; t <= 3; ++t) {
        if (QStandardItem *item = dev(t, 1)) {
            EXPECT_EQ(item->data(79).toInt(), 0) << t;
            EXPECT_EQ(item->data(80).toInt(), 6) << t;
        }
    }
    EXPECT_EQ(dev(4, 1)->data(79).isValid(), false);

    // An output-mode change asks for the names again once the last answer is in.
    Q_EMIT facade->updateChannelNames(1, names, 0);
    CExportRecorder::ClearCalls();
    Q_EMIT facade->outputModeConfigChanged(1, 0);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetChannelName"), 1u);
}

TEST_F(ModelStateTest, AnswerBuffersAreReadWithinTheirEntriesAndFreedOnEveryPath)
{
    // 16 analog and 64 digital channels: more than the 64 name entries.
    load(device(1, "Big", 0, 1, 16, 64));
    Q_EMIT facade->deviceConnected(1);
    ASSERT_EQ(dev(0, 1)->rowCount(), 80);
    // Every entry full to its end: a read past an entry or the buffer shows
    // under the address sanitizer.
    std::memset(names, 'N', CModelManager::kChannelNameSize);
    std::memset(states, 'C', CModelManager::kDecoderStatusSize);
    Q_EMIT facade->updateChannelNames(1, names, 1);
    Q_EMIT facade->updateDecoderStatus(1, states, 1);
    EXPECT_EQ(dev(0, 1)->child(63)->text(), QString(64, QLatin1Char('N')));
    EXPECT_EQ(dev(0, 1)->child(64)->text(), "Channel65");
    EXPECT_EQ(dev(0, 1)->child(79)->data(59).toInt(), 0);
    EXPECT_EQ(manager->outstandingRequests(), 0u);

    // Another requester's buffer passes by: not read, not freed.
    char foreign[CModelManager::kChannelNameSize] = "Mine";
    Q_EMIT facade->updateChannelNames(1, foreign, 1);
    EXPECT_EQ(dev(0, 1)->child(0)->text(), QString(64, QLatin1Char('N')));

    // Failed answers free theirs; removal and the manager's end free the rest.
    Q_EMIT facade->deviceConnected(1);
    ASSERT_EQ(manager->outstandingRequests(), 2u);
    Q_EMIT facade->updateChannelNames(1, names, 0);
    Q_EMIT facade->updateDecoderStatus(1, states, -3);
    EXPECT_EQ(manager->outstandingRequests(), 0u);
    Q_EMIT facade->deviceConnected(1);
    Q_EMIT facade->deviceRemoved(CExportRecorder::Devices().front());
    EXPECT_EQ(manager->outstandingRequests(), 0u);
    // A late answer for the removed device is not ours any more.
    Q_EMIT facade->updateChannelNames(1, foreign, 1);
    load(device(2, "Next", 0, 0, 1, 1));
    Q_EMIT facade->deviceConnected(2);
    ASSERT_EQ(manager->outstandingRequests(), 2u);

    // The manager goes with both out while the library runs on: its late
    // answers still land in memory that is theirs.
    char *lateNames = names;
    char *lateStates = states;
    CModelManager::UnInstance();
    manager = nullptr;
    std::memset(lateNames, 'L', CModelManager::kChannelNameSize);
    std::memset(lateStates, 'L', CModelManager::kDecoderStatusSize);
}
