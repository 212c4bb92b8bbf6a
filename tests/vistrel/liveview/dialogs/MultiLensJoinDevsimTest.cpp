// The multi-lens join dialog writing to a simulated device through the real
// library: a matched picture becomes the join numbers the device receives,
// restore writes zeros, every answer frees its request, and a user without
// the configuration right writes nothing from this dialog or the colour one.
#include "LensPicture.h"
#include "LiveDialogsDevsim.h"
#include "liveview/dialogs/CMultiLensJoinDlg.h"
#include "liveview/dialogs/CVideoColorDlg.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <opencv2/imgcodecs.hpp>

using namespace std::chrono_literals;

namespace {

class MultiLensJoinDevsimTest : public LiveDialogsDevsim
{
protected:
    // The texts the device received for the join configuration, in order.
    QStringList joinWrites(QList<int> *channels = nullptr)
    {
        QStringList texts;
        for (const QJsonValue &entry : sim.Received(0)) {
            const QJsonObject o = entry.toObject();
            // Other configurations, and entries that carry no text, are skipped.
            if (o.value("name").toString() != QLatin1String(CMultiLensJoinDlg::kConfigName) || !o.contains("text"))
                continue;
            texts.append(o.value("text").toString());
            // Channels are added in step with the texts, so equal indexes belong together. An
            // entry without a channel gives -99, which matches neither -1 nor a real channel.
            if (channels)
                channels->append(o.value("channel").toInt(-99));
        }
        return texts;
    }

    // For a device of type 2 the write is expected on channel -1, for others on the channel given
    // to the dialog.
    int expectedChannel(int channel)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        facade->getDeviceInfo(device, &info);
        return info.DeviceType == 2 ? -1 : channel;
    }

    QTemporaryDir folder;
};

TEST_F(MultiLensJoinDevsimTest, AMatchedPictureWritesTheJoinAndRestoreWritesZeros)
{
    // The fixture's SetUp is empty, so the facade and the login exist only after this call; the
    // dialog is made afterwards.
    startDevice();
    CMultiLensJoinDlg dialog;
    dialog.setDeviceInfo(device, 1);
    EXPECT_EQ(dialog.deviceLabel()->text(), QStringLiteral("Hall  Ch2"));
    dialog.show();
    sim.ClearReceived(0);

    const QString path = folder.filePath(QStringLiteral("MultiLenPicture.bmp"));
    ASSERT_TRUE(cv::imwrite(path.toStdString(), MakeLensPicture(640, 360, 150)));
    // The test hands over the picture itself, as if a capture had just ended. The write counts as
    // pending at once and is freed only when the answer arrives through the event loop.
    dialog.onCapturePictrue(device, 1, 0, path);
    EXPECT_EQ(dialog.pendingWrites(), 1);
    ASSERT_TRUE(PumpEvents([&] { return dialog.pendingWrites() == 0; }, 10s)) << "no answer";
    EXPECT_EQ(lastToast(), QStringLiteral("Successful operation"));

    QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([&] { return dialog.pendingWrites() == 0; }, 10s));
    QList<int> channels;
    // The overlap of 150 goes to the nearest multiple of 16, which is 144; less the merge value
    // 32, that leaves 112. Restore sends 0 for both.
    EXPECT_EQ(joinWrites(&channels),
        (QStringList {
            QStringLiteral("[{\"Alpha\":32,\"MixSize\":112}]\n"), QStringLiteral("[{\"Alpha\":0,\"MixSize\":0}]\n") }));
    EXPECT_EQ(channels, (QList<int> { expectedChannel(1), expectedChannel(1) }));
    const QJsonValue stored
        = sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", CMultiLensJoinDlg::kConfigName } })
              .value("value");
    // The default of -1 keeps a missing value from passing as the expected 0.
    EXPECT_EQ(stored.toArray().at(0).toObject().value("MixSize").toInt(-1), 0);
}

TEST_F(MultiLensJoinDevsimTest, RefusedAndUnseenAnswersStillFreeTheirRequests)
{
    startDevice();
    CMultiLensJoinDlg dialog;
    dialog.setDeviceInfo(device, 0);
    dialog.show();

    // The simulator refuses the next request for this configuration only by name, so the error
    // meets the write that restore sends.
    ASSERT_TRUE(sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, CMultiLensJoinDlg::kConfigName));
    dialog.onRestore();
    ASSERT_TRUE(PumpEvents([&] { return dialog.pendingWrites() == 0; }, 10s));
    EXPECT_NE(lastToast(), QStringLiteral("Successful operation"));
    EXPECT_FALSE(lastToast().isEmpty());

    // Hidden before the answer: nobody is told, the request is freed.
    clearToast();
    dialog.onRestore();
    // No events run between the write and the hiding, so the answer finds the dialog already
    // hidden.
    dialog.hide();
    ASSERT_TRUE(PumpEvents([&] { return dialog.pendingWrites() == 0; }, 10s));
    EXPECT_EQ(lastToast(), QString());
}

TEST_F(MultiLensJoinDevsimTest, WritesNeedTheConfigurationRight)
{
    startDevice();
    ASSERT_GT(facade->addUser(QStringLiteral("viewer"), QStringLiteral("pw"), 0xFFFF & ~TESRA_RIGHT_DEVICE_CONFIG), 0);
    // Restart as the viewer, who lacks right 3, with the device in its list.
    FacadeTest::TearDown();
    // Only the base fixture is torn down and set up again; this class's own TearDown would stop
    // the simulator as well.
    FacadeTest::SetUp();
    ASSERT_EQ(facade->userLogin(QStringLiteral("viewer"), QStringLiteral("pw"), 0, nullptr), 1);
    ASSERT_TRUE(PumpEvents(
        [&] {
            for (const Tesra_LogInfo &row : store->rows()) {
                if (row.LogType == 0 && row.SubType == 1)
                    return true;
            }
            return false;
        },
        10s));
    EXPECT_EQ(facade->getUserPower(3), 0);
    // The new user's list needs the device too, and device then holds the new id.
    addHall();

    CVideoColorDlg colour;
    colour.show();
    ASSERT_GT(colour.requestVideoColor(device, 0), 0);
    // OK is enabled by a good read. A click before that would not reach the check of the user's
    // right.
    ASSERT_TRUE(PumpEvents([&] { return colour.okButton()->isEnabled(); }, 10s)) << "no read";
    // Forgets what the read sent, so that whatever is found at the end came from the two clicks.
    sim.ClearReceived(0);
    clearToast();
    QTest::mouseClick(colour.okButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QStringLiteral("No Power!"));
    EXPECT_TRUE(colour.isVisible());

    CMultiLensJoinDlg join;
    join.setDeviceInfo(device, 0);
    join.show();
    clearToast();
    QTest::mouseClick(join.restoreButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), QStringLiteral("No Power!"));
    EXPECT_EQ(join.pendingWrites(), 0);

    // The condition is never true, so events run for the full 300 ms and a stray write would have
    // time to reach the device before the lists are checked.
    PumpEvents([] { return false; }, 300ms);
    EXPECT_TRUE(sim.Received(0, "setConfig").isEmpty());
    EXPECT_TRUE(joinWrites().isEmpty());
}

} // namespace
