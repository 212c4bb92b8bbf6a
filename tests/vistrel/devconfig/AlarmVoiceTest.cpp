// The custom alarm voice dialog against the recording stand-in of the
// library: the test plays the capture thread through the callback the dialog
// handed the library, and reads the talk player's frames from the calls it
// noted. Recording into the voice file up to its limit, A-law coding, test
// playback in whole frames, the channel text of a send, the result toasts,
// closing while a recording or test runs, and the file's safety.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CSetSoundPlayType.h"
#include "platform/G711.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

class AlarmVoiceTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("TESRA_HOME");
        qputenv("TESRA_HOME", home.path().toUtf8());
        dialog = std::make_unique<CSetSoundPlayType>();
        ASSERT_EQ(dialog->filePath(), home.filePath(QStringLiteral("customAlarmVoice.pcm")));
        labelTime = dialog->findChild<QLabel *>(QStringLiteral("labelTime"));
        ASSERT_NE(labelTime, nullptr);
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            buttons[b->text()] = b;
        ASSERT_EQ(buttons.size(), 5u);
    }

    void TearDown() override
    {
        dialog.reset();
        if (savedHome.isEmpty())
            qunsetenv("TESRA_HOME");
        else
            qputenv("TESRA_HOME", savedHome);
        ConfigFrameTest::TearDown();
    }

    QPushButton *button(const char *text) { return buttons.at(QString::fromLatin1(text)); }

    // Start pressed with a capture that opens; the callback the library got.
    Tesra_AudioCaptureCallback startRecording()
    {
        CExportRecorder::SetResult("Tesra_CLient_OpenAudioRecord", 1);
        CExportRecorder::SetResult("Tesra_CLient_CloseAudioRecord", 1);
        QTest::mouseClick(button("StartRecord"), Qt::LeftButton);
        const auto opens = CExportRecorder::CallsOf("Tesra_CLient_OpenAudioRecord");
        if (opens.empty())
            return nullptr;
        return reinterpret_cast<Tesra_AudioCaptureCallback>(intptr_t(opens.back().args.at(0)));
    }

    // One captured block, delivered as the capture thread does.
    void capture(Tesra_AudioCaptureCallback callback, const std::vector<int16_t> &samples)
    {
        const auto opens = CExportRecorder::CallsOf("Tesra_CLient_OpenAudioRecord");
        callback(
            reinterpret_cast<const char *>(samples.data()), int(samples.size() * 2), intptr_t(opens.back().args.at(5)));
    }

    QByteArray voiceFile() const
    {
        QFile file(dialog->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeVoiceFile(const QByteArray &bytes)
    {
        QFile file(dialog->filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir home;
    QByteArray savedHome;
    std::unique_ptr<CSetSoundPlayType> dialog;
    QLabel *labelTime = nullptr;
    std::map<QString, QPushButton *> buttons;
};

// A pause the test holds: every frame waits until the gate opens.
class FrameGate
{
public:
    void operator()(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_pauses.push_back(ms);
        m_wake.wait(lock, [this] { return m_open; });
    }
    void openForGood()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }
    std::vector<int> pauses()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_open = false;
    std::vector<int> m_pauses;
};

TEST_F(AlarmVoiceTest, RecordingFillsTheLimitThenTheNextBlockStopsIt)
{
    Tesra_AudioCaptureCallback callback = startRecording();
    ASSERT_NE(callback, nullptr);
    const ExportCall open = CExportRecorder::CallsOf("Tesra_CLient_OpenAudioRecord").back();
    EXPECT_EQ(std::vector<long long>(open.args.begin() + 1, open.args.end()),
        (std::vector<long long> { 16, 8000, 320, 0, static_cast<long long>(intptr_t(dialog.get())), 0 }));
    EXPECT_TRUE(dialog->isRecording());
    for (const char *idle : { "StartRecord", "TestRecord", "SendRecord", "Cancel" })
        EXPECT_FALSE(button(idle)->isEnabled()) << idle;
    EXPECT_TRUE(button("StopRecord")->isEnabled());

    const std::vector<int16_t> block(160, 1000);
    for (int i = 0; i < 256; ++i)
        capture(callback, block);
    ASSERT_TRUE(PumpEvents([&] { return labelTime->text() == QLatin1String("0"); }));
    EXPECT_TRUE(dialog->isRecording());
    EXPECT_EQ(voiceFile().size(), CSetSoundPlayType::kFileLimit);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_CloseAudioRecord"), 0u);

    // One block too many is refused and stops the recording.
    capture(callback, block);
    ASSERT_TRUE(PumpEvents([&] { return !dialog->isRecording(); }));
    EXPECT_EQ(labelTime->text(), QLatin1String("5"));
    EXPECT_EQ(voiceFile().size(), CSetSoundPlayType::kFileLimit);
    ASSERT_EQ(CExportRecorder::CountOf("Tesra_CLient_CloseAudioRecord"), 1u);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_CLient_CloseAudioRecord").front().args.at(0), 0);
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

    // Stop in the idle state only resets the label.
    labelTime->setText(QStringLiteral("3"));
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);
    EXPECT_EQ(labelTime->text(), QLatin1String("5"));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_CloseAudioRecord"), 1u);
}

TEST_F(AlarmVoiceTest, CapturedSamplesBecomeALawWhateverTheBlockSize)
{
    Tesra_AudioCaptureCallback callback = startRecording();
    ASSERT_NE(callback, nullptr);
    // Edge samples: silence, the smallest steps, both extremes (-32768 has
    // no magnitude of its own and codes as -32767).
    const std::vector<std::pair<int16_t, uint8_t>> cases = {
        { 0, 0xD5 },
        { 15, 0xD5 },
        { 16, 0xD4 },
        { -1, 0x55 },
        { 32767, 0xAA },
        { -32767, 0x2A },
        { -32768, 0x2A },
    };
    std::vector<int16_t> first;
    for (const auto &c : cases)
        first.push_back(c.first);
    capture(callback, first);
    // A block beyond 2048 samples is coded whole.
    std::vector<int16_t> large(3000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = int16_t(int(i) * 21 - 31000);
    capture(callback, large);

    const QByteArray file = voiceFile();
    ASSERT_EQ(file.size(), int(cases.size() + large.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(uint8_t(file[int(i)]), cases[i].second) << cases[i].first;
    for (size_t i = 0; i < large.size(); ++i)
        ASSERT_EQ(uint8_t(file[int(cases.size() + i)]), g711ALawEncode(large[i])) << i;
}

TEST_F(AlarmVoiceTest, TestPlaysWholeFramesInOrderAndDropsTheTail)
{
    QByteArray voice;
    for (int i = 0; i < 3 * 160 + 50; ++i)
        voice.append(char(i * 7 + i / 160));
    writeVoiceFile(voice);
    CExportRecorder::SetResult("Tesra_Client_OpenTalk", 1);
    auto gate = std::make_shared<FrameGate>();
    gate->openForGood();
    dialog->setFramePause([gate](int ms) { (*gate)(ms); });

    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([&] { return !dialog->isTesting(); }));

    const auto frames = CExportRecorder::CallsOf("Tesra_CLient_InputAudioData");
    ASSERT_EQ(frames.size(), 3u);
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(frames[f].args, (std::vector<long long> { 168, 499 }));
        ASSERT_EQ(frames[f].bytes.size(), 168u);
        const std::vector<unsigned char> head(frames[f].bytes.begin(), frames[f].bytes.begin() + 8);
        EXPECT_EQ(head, (std::vector<unsigned char> { 0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0xA0, 0x00 }));
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char *>(frames[f].bytes.data()) + 8, 160), voice.mid(int(f) * 160, 160))
            << f;
    }
    // A pause before every read, the failing fourth read included.
    EXPECT_EQ(gate->pauses(), std::vector<int>(4, 20));
    const auto talks = CExportRecorder::CallsOf("Tesra_Client_OpenTalk");
    ASSERT_EQ(talks.size(), 2u);
    EXPECT_EQ(talks[0].args, (std::vector<long long> { 499, 1 }));
    EXPECT_EQ(talks[1].args, (std::vector<long long> { 499, 0 }));
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(AlarmVoiceTest, TestRefusalsLeaveTheDialogIdle)
{
    // No voice file yet.
    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Open Audio Fail"));
    EXPECT_FALSE(dialog->isTesting());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_OpenTalk"), 0u);

    // The talk player does not open: the file is closed again (a recording can start).
    writeVoiceFile(QByteArray(400, 'x'));
    CExportRecorder::SetResult("Tesra_Client_OpenTalk", 0);
    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("OpenDecodeFail"));
    EXPECT_FALSE(dialog->isTesting());
    EXPECT_TRUE(button("TestRecord")->isEnabled());
    ASSERT_NE(startRecording(), nullptr);
    EXPECT_TRUE(dialog->isRecording());
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);

    // A second Test while one runs.
    writeVoiceFile(QByteArray(400, 'x'));
    CExportRecorder::SetResult("Tesra_Client_OpenTalk", 1);
    auto gate = std::make_shared<FrameGate>();
    dialog->setFramePause([gate](int ms) { (*gate)(ms); });
    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isTesting());
    dialog->on_btnTest_clicked();
    EXPECT_EQ(toast(), QStringLiteral("Record exists"));
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);
    gate->openForGood();
    // The refused open above, this open, and the close at the loop's end.
    ASSERT_TRUE(PumpEvents([&] { return CExportRecorder::CountOf("Tesra_Client_OpenTalk") == 3; }));
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_OpenTalk").back().args, (std::vector<long long> { 499, 0 }));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_InputAudioData"), 0u);
}

// The end of a test that was stopped reaches the dialog after the next test
// has started: it must not stop that one.
TEST_F(AlarmVoiceTest, AStoppedTestsEndDoesNotStopTheNextTest)
{
    writeVoiceFile(QByteArray(4 * 160, 'v'));
    CExportRecorder::SetResult("Tesra_Client_OpenTalk", 1);
    // The first run's first pause waits for `first`, every later one for `later`.
    struct Gates
    {
        std::mutex mutex;
        std::condition_variable wake;
        int pauses = 0;
        bool first = false;
        bool later = false;
    };
    auto gates = std::make_shared<Gates>();
    dialog->setFramePause([gates](int) {
        std::unique_lock<std::mutex> lock(gates->mutex);
        const bool isFirst = gates->pauses++ == 0;
        gates->wake.wait(lock, [&] { return isFirst ? gates->first : gates->later; });
    });
    auto open = [gates](bool Gates::*gate) {
        std::lock_guard<std::mutex> lock(gates->mutex);
        (*gates).*gate = true;
        gates->wake.notify_all();
    };

    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isTesting());
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);
    open(&Gates::first);
    // At once, before the first run's end is delivered: the click waits for
    // that run's thread, and the second run holds at its first pause.
    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isTesting());
    PumpEvents([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(dialog->isTesting()) << "the first run's end stopped the second";

    open(&Gates::later);
    ASSERT_TRUE(PumpEvents([&] { return !dialog->isTesting(); }));
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_OpenTalk").back().args, (std::vector<long long> { 499, 0 }));
}

TEST_F(AlarmVoiceTest, SendNamesTheChannelExceptOnDeviceTypeTwo)
{
    struct Case
    {
        int channel;
        bool type2;
        std::string text;
    };
    for (const Case &c : { Case { 2, false, "[2]" }, Case { -1, false, "[-1]" }, Case { 5, true, "" } }) {
        CExportRecorder::ClearCalls();
        dialog->setDeviceChannel(7, c.channel, c.type2);
        QTest::mouseClick(button("SendRecord"), Qt::LeftButton);
        const ExportCall save = only("Tesra_Client_SetDeviceConfig");
        EXPECT_EQ(save.args, (std::vector<long long> { 7, c.channel, 346, (long long)c.text.size() })) << c.text;
        EXPECT_EQ(std::string(save.bytes.begin(), save.bytes.end()), c.text);
    }
}

TEST_F(AlarmVoiceTest, SaveResultsOfTheVoiceOnlyAreShownAlsoWhileHidden)
{
    ASSERT_FALSE(dialog->isVisible());
    Q_EMIT facade->deviceConfigSaved(7, 2, 47, -103);
    EXPECT_EQ(toast(), QString());
    const std::vector<std::pair<int, const char *>> cases = {
        { 1, "Save Success !" },
        { -103, "Save Fail OverLimit" },
        { -109, "Save Fail NotFile" },
        { -1, "Save Fail UnKnowError" },
        { -101, "Save Fail UnKnowError" },
        { -117, "Save Fail UnKnowError" },
        { -515, "Save Fail UnKnowError" },
        { -3, "Save Fail ConnectError" },
        { 0, "Save Fail nError = 0" },
        { -2, "Save Fail nError = -2" },
    };
    for (const auto &c : cases) {
        Q_EMIT facade->deviceConfigSaved(7, 2, 346, c.first);
        EXPECT_EQ(toast(), QString::fromLatin1(c.second)) << c.first;
    }
}

TEST_F(AlarmVoiceTest, ClosingTheDialogStopsARecordingOrATest)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Tesra_AudioCaptureCallback callback = startRecording();
    ASSERT_NE(callback, nullptr);
    capture(callback, std::vector<int16_t>(160, 500));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_CloseAudioRecord"), 1u);
    EXPECT_EQ(labelTime->text(), QLatin1String("5"));
    // Blocks still on their way find the file closed.
    capture(callback, std::vector<int16_t>(160, 500));
    EXPECT_EQ(voiceFile().size(), 160);

    // A test: the player closes.
    CExportRecorder::SetResult("Tesra_Client_OpenTalk", 1);
    auto gate = std::make_shared<FrameGate>();
    dialog->setFramePause([gate](int ms) { (*gate)(ms); });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(button("TestRecord"), Qt::LeftButton);
    ASSERT_TRUE(dialog->isTesting());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isTesting());
    gate->openForGood();
    ASSERT_TRUE(PumpEvents([&] { return CExportRecorder::CountOf("Tesra_Client_OpenTalk") == 2; }));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_InputAudioData"), 0u);
}

TEST_F(AlarmVoiceTest, TheVoiceFileIsPrivateAndNeverWrittenThroughALink)
{
    const mode_t before = ::umask(022);
    // An earlier file readable by others is tightened; a new one is made private.
    writeVoiceFile(QByteArray("old"));
    ::chmod(QFile::encodeName(dialog->filePath()).constData(), 0644);
    ASSERT_NE(startRecording(), nullptr);
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(dialog->filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile::remove(dialog->filePath());
    ASSERT_NE(startRecording(), nullptr);
    QTest::mouseClick(button("StopRecord"), Qt::LeftButton);
    ASSERT_EQ(::stat(QFile::encodeName(dialog->filePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::umask(before);

    // A link planted at the path: nothing is opened, its target keeps its bytes.
    QFile::remove(dialog->filePath());
    const QString target = home.filePath(QStringLiteral("other.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, dialog->filePath()));
    CExportRecorder::ClearCalls();
    QTest::mouseClick(button("StartRecord"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Open Audio File Fail"));
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_CLient_OpenAudioRecord"), 0u);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

} // namespace
