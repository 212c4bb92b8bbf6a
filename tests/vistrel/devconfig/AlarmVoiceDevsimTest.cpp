// The custom alarm voice dialog with the real library and the simulator: a
// voice recorded from a fake microphone is sent for channel 2, the device
// receives the announcement naming that channel and the file at its size,
// and the dialog shows the library's result.
#include "ConfigDevsimSupport.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "ui/FancyMessageBox.h"

#include "Plimsor.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// A 400 Hz tone in place of the microphone.
int Tone(char *buffer, int size, intptr_t)
{
    static int phase = 0;
    const int samples = size / 2;
    for (int i = 0; i < samples; ++i, ++phase) {
        const auto value = int16_t(8000 * std::sin(2 * M_PI * 400 * phase / 8000.0));
        std::memcpy(buffer + 2 * i, &value, 2);
    }
    return samples * 2;
}

class AlarmVoiceDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
        ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Tone, 0));
        // The voice file (read by the dialog and the library alike) in a folder of its own.
        savedHome = qgetenv("TESRA_HOME");
        qputenv("TESRA_HOME", home.path().toUtf8());
        homeSet = true;
    }

    void TearDown() override
    {
        PLIMSOR_SetAudioCaptureSource(nullptr, 0);
        if (homeSet && savedHome.isEmpty())
            qunsetenv("TESRA_HOME");
        else if (homeSet)
            qputenv("TESRA_HOME", savedHome);
        ConfigDevsimTest::TearDown();
    }

    QTemporaryDir home;
    QByteArray savedHome;
    bool homeSet = false;
};

TEST_F(AlarmVoiceDevsimTest, ARecordedVoiceReachesTheDeviceForItsChannel)
{
    CSetSoundPlayType dialog;
    dialog.setDeviceChannel(id, 2, false);
    QPushButton *start = nullptr;
    QPushButton *stop = nullptr;
    QPushButton *send = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == QLatin1String("StartRecord"))
            start = b;
        else if (b->text() == QLatin1String("StopRecord"))
            stop = b;
        else if (b->text() == QLatin1String("SendRecord"))
            send = b;
    }
    ASSERT_TRUE(start && stop && send);

    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(dialog.isRecording());
    // Half a second of voice.
    ASSERT_TRUE(PumpEvents([&] { return QFileInfo(dialog.filePath()).size() >= 4000; }, 20s));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(dialog.isRecording());
    const qint64 size = QFileInfo(dialog.filePath()).size();
    EXPECT_EQ(size % 160, 0);

    ASSERT_TRUE(sim.ClearReceived(0));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([] { return !FancyMessageBox::instance()->text().isEmpty(); }, 30s));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Save Success !"));

    QString announcement;
    for (const QJsonValue &entry : sim.Received(0, "jsonSet")) {
        if (entry.toObject().value("name").toString() == QLatin1String("OPFile"))
            announcement = entry.toObject().value("text").toString();
    }
    EXPECT_TRUE(announcement.contains(QLatin1String("\"Channel\": 2"))) << announcement.toStdString();
    EXPECT_TRUE(announcement.contains(QStringLiteral("\"FileSize\": %1").arg(size))) << announcement.toStdString();
    const QJsonArray opened = sim.Received(0, "fileOpen");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toObject().value("size").toInteger(), size);
}

} // namespace
