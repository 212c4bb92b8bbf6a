/*
 * Records a short voice clip, plays it back as a test and starts its transfer to a device. Capture
 * blocks arrive on another thread, are turned into A-law and appended to one file; the test thread
 * reads that file in framed pieces and feeds the talk player. Both paths share the single file
 * handle, so recording and testing exclude each other and UpdateButtons locks the form meanwhile.
 * on_btnStop_clicked is the common way back to idle, reached from the button, from the signals of
 * both threads and from done().
 */
#include "CSetSoundPlayType.h"

#include "core/CGlobalLogic.h"
#include "core/CVistrelThread.h"
#include "core/VistrelLog.h"
#include "platform/CAlarmVoiceFile.h"
#include "platform/G711.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned char kFrameMagic[6] = { 0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02 };

// Capture: 16-bit samples at 8000 Hz, blocks of 320 bytes, the maker's capture (vendor 0).
constexpr int kCaptureBits = 16;
constexpr int kCaptureRate = 8000;
// 320 bytes are 160 samples or 20 ms, which become 160 A-law bytes, as much as one test frame
// carries.
constexpr int kCaptureLength = 320;
constexpr int kCaptureVendor = 0;

} // namespace

CSetSoundPlayType::CSetSoundPlayType(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("BoxDialog_PeriodSettingDlg"));
    buildForm();
    setWindowTitle(tr("Sound Set"));
    m_filePath = CAlarmVoiceFile::Path();
    m_testThread = new CVistrelThread;
    m_testThread->setCallback(&CSetSoundPlayType::testThreadProc, this);

    // The capture and test threads emit these signals; the automatic connection type queues them,
    // since this object lives in the GUI thread.
    connect(this, &CSetSoundPlayType::stopRecordAudio, this, &CSetSoundPlayType::on_btnStop_clicked);
    connect(this, &CSetSoundPlayType::stopTestRecord, this, &CSetSoundPlayType::onTestRunEnded);
    connect(this, &CSetSoundPlayType::updateTimeLimit, this, &CSetSoundPlayType::onUpdateLabelTimeLimit);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::deviceConfigSaved, this, &CSetSoundPlayType::onDeviceConfigSaved);
}

// The test thread has to end first, since it uses this object's members; then the capture is
// closed, and only then the file it writes to.
CSetSoundPlayType::~CSetSoundPlayType()
{
    m_stop = true;
    // The loop looks at the flag every frame; a thread object must not die running.
    if (!m_testThread->wait(1000))
        m_testThread->wait();
    delete m_testThread;
    if (m_recording) {
        const bool closed = CGlobalLogic::Instance()->closeAudioRecord(kCaptureVendor);
        qCDebug(lcVistrelDevConfig) << "closeAudioRecord nRet = " << closed;
        m_recording = false;
    }
    CloseAudioFile();
}

void CSetSoundPlayType::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(20), scaledPixels(45), scaledPixels(20), scaledPixels(15));
    grid->setSpacing(scaledPixels(6));
    m_label = new QLabel(tr("TimeLimite"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_labelTime = new QLabel(QStringLiteral("5"), this);
    m_labelTime->setObjectName(QStringLiteral("labelTime"));
    m_labelTime->setFixedHeight(scaledPixels(20));
    // Slots are found by these names, btnStart for on_btnStart_clicked, so the shared style name
    // may be set only after connectSlotsByName has run.
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(tr(text), this);
        b->setObjectName(QLatin1String(name));
        // 75 x 25 at scale 1, wider where a text (or a translation) needs it.
        b->setFixedHeight(scaledPixels(25));
        b->setMinimumWidth(scaledPixels(75));
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        return b;
    };
    m_btnStart = button("btnStart", QT_TR_NOOP("StartRecord"));
    m_btnStop = button("btnStop", QT_TR_NOOP("StopRecord"));
    m_btnTest = button("btnTest", QT_TR_NOOP("TestRecord"));
    m_btnSend = button("btnSend", QT_TR_NOOP("SendRecord"));
    m_btnCancel = button("btnCancel", QT_TR_NOOP("Cancel"));
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_labelTime, 0, 1);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(m_btnStart, 1, 0);
    grid->addWidget(m_btnStop, 1, 1);
    grid->addWidget(m_btnTest, 1, 2);
    grid->addWidget(m_btnSend, 2, 2);
    grid->addWidget(m_btnCancel, 3, 2);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    // The form's automatic connection by object name, then the style sheet's button name.
    QMetaObject::connectSlotsByName(this);
    for (QPushButton *b : { m_btnStart, m_btnStop, m_btnTest, m_btnSend, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
    adjustSize();
}

void CSetSoundPlayType::setDeviceChannel(long device, int channel, bool deviceType2)
{
    m_device = device;
    m_channel = channel;
    m_deviceType2 = deviceType2;
}

void CSetSoundPlayType::setFramePause(std::function<void(int)> pause)
{
    m_pause = std::move(pause);
}

// ---------------------------------------------------------------- the file

int CSetSoundPlayType::OpenAudioFile(const QString &path, const char *mode)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    // An open handle is refused rather than replaced, so a recording and a test cannot mix in one
    // file.
    if (m_file) {
        qCDebug(lcVistrelDevConfig) << "OpenAudioFile -1";
        return -1;
    }
    m_file = CAlarmVoiceFile::Open(path, mode);
    if (!m_file) {
        qCDebug(lcVistrelDevConfig) << "OpenAudioFile -2";
        return -2;
    }
    return 0;
}

int CSetSoundPlayType::CloseAudioFile()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        qCDebug(lcVistrelDevConfig) << "CloseAudioFile == NULL";
    }
    qCDebug(lcVistrelDevConfig) << "CloseAudioFile";
    return 0;
}

int CSetSoundPlayType::WriteAudioFile(const char *data, int length)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_file)
        return -1;
    if (std::fwrite(data, 1, size_t(length), m_file) != size_t(length))
        return -1;
    std::fflush(m_file);
    return length;
}

// Builds one frame: 6 fixed bytes, the length with its low byte first (160 gives A0 00), then the
// payload, so buffer needs kFrameHead + length bytes. A short read counts as the end: a 400 byte
// file yields two frames of 160, and the last 80 bytes are not played.
int CSetSoundPlayType::ReadAudioFrame(char *buffer, int length)
{
    if (!buffer)
        return -1;
    std::memcpy(buffer, kFrameMagic, sizeof kFrameMagic);
    buffer[6] = char(length & 0xFF);
    buffer[7] = char((length >> 8) & 0xFF);
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (!m_file)
        return -1;
    return std::fread(buffer + kFrameHead, 1, size_t(length), m_file) == size_t(length) ? length : -1;
}

// ---------------------------------------------------------------- recording

void CSetSoundPlayType::on_btnStart_clicked()
{
    if (m_recording)
        return;
    // Opening with wb+ empties the previous recording at once, even if the microphone then fails
    // to open.
    if (OpenAudioFile(m_filePath, "wb+") != 0) {
        showFancyMessage(tr("Open Audio File Fail"));
        return;
    }
    // Reset before the capture opens, since blocks may arrive on its thread from then on.
    m_bytesWritten = 0;
    const bool opened = CGlobalLogic::Instance()->openAudioRecord(&CSetSoundPlayType::captureCallback, kCaptureBits,
        kCaptureRate, kCaptureLength, 0, reinterpret_cast<intptr_t>(this), kCaptureVendor);
    if (opened) {
        m_recording = true;
    } else {
        CloseAudioFile();
        showFancyMessage(tr("Open Audio Fail"));
    }
    UpdateButtons();
}

void CSetSoundPlayType::captureCallback(const char *data, int length, intptr_t user)
{
    if (user)
        reinterpret_cast<CSetSoundPlayType *>(user)->onCaptureBlock(data, length);
}

int CSetSoundPlayType::onCaptureBlock(const char *data, int length)
{
    if (!data || length < 2)
        return -1;
    // One A-law byte per sample, whatever the block's size.
    const int samples = length / 2;
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    std::memcpy(pcm.data(), data, size_t(samples) * 2);
    std::vector<uint8_t> alaw(static_cast<size_t>(samples));
    int count = 0;
    encodeG711(pcm.data(), alaw.data(), samples * 2, &count);
    {
        // The lock is released before WriteAudioFile, which takes the same non-recursive mutex.
        // The file may be closed in between, so WriteAudioFile looks at the handle again.
        std::lock_guard<std::mutex> lock(m_fileMutex);
        if (!m_file)
            return -2;
    }
    // A block that would pass the limit is dropped whole. With 160 byte blocks, 256 fit exactly
    // into 40960 and the 257th asks the GUI thread to stop.
    if (m_bytesWritten + count > kFileLimit) {
        Q_EMIT stopRecordAudio();
        return -3;
    }
    if (WriteAudioFile(reinterpret_cast<const char *>(alaw.data()), count) != count) {
        Q_EMIT stopRecordAudio();
        return -4;
    }
    m_bytesWritten += count;
    // Integer division makes the countdown: 320 bytes are 0 percent and show 5, 480 are 1 percent
    // and show 4, 20480 are 50 percent and show 2, and a full file shows 0.
    Q_EMIT updateTimeLimit((100 - m_bytesWritten * 100 / kFileLimit) / 20);
    return 0;
}

// Ends whichever of recording and test is running. It does not wait for the test thread: clearing
// m_testing and closing the file make the loop leave by itself, as its next read returns -1. The
// capture is closed before the file it writes to.
void CSetSoundPlayType::on_btnStop_clicked()
{
    if (m_recording) {
        const bool closed = CGlobalLogic::Instance()->closeAudioRecord(kCaptureVendor);
        qCDebug(lcVistrelDevConfig) << "closeAudioRecord nRet = " << closed;
        m_recording = false;
    }
    m_testing = false;
    m_labelTime->setText(QStringLiteral("5"));
    CloseAudioFile();
    UpdateButtons();
}

void CSetSoundPlayType::onUpdateLabelTimeLimit(int seconds)
{
    m_labelTime->setText(QStringLiteral("%1").arg(seconds));
}

// ---------------------------------------------------------------- test playback

void CSetSoundPlayType::on_btnTest_clicked()
{
    if (m_testing) {
        showFancyMessage(tr("Record exists"));
        return;
    }
    m_testing = true;
    UpdateButtons();
    // A test stopped a moment ago may still be finishing its last frame.
    m_testThread->wait();
    // The file may be opened only after that wait, because an ending run closes the file and the
    // player itself and would shut the new ones. The mode rb+ does not create a missing file, so
    // without a recording the test ends here.
    if (OpenAudioFile(m_filePath, "rb+") != 0) {
        CloseAudioFile();
        m_testing = false;
        showFancyMessage(tr("Open Audio Fail"));
        UpdateButtons();
        return;
    }
    if (!CGlobalLogic::Instance()->openTalk(kTalkKey, true)) {
        CloseAudioFile();
        m_testing = false;
        showFancyMessage(tr("OpenDecodeFail"));
        UpdateButtons();
        return;
    }
    m_stop = false;
    // Counted before the start, so that a run ending at once is already included when
    // onTestRunEnded compares.
    ++m_testRunsStarted;
    m_testThread->start(QThread::InheritPriority);
}

void CSetSoundPlayType::onTestRunEnded()
{
    // The end of a run stopped by hand may arrive after the next run started.
    if (m_testRunsEnded.load() == m_testRunsStarted)
        on_btnStop_clicked();
}

int CSetSoundPlayType::testThreadProc(void *user)
{
    return static_cast<CSetSoundPlayType *>(user)->runTestLoop();
}

int CSetSoundPlayType::runTestLoop()
{
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        open = m_file != nullptr;
    }
    // Without a file there is nothing to play, but the player and the buttons still go back to idle.
    while (open && m_testing && !m_stop) {
        // 20 ms is the playing time of 160 samples at 8000 Hz, so the pause feeds the player at
        // about playing speed.
        if (m_pause)
            m_pause(kFramePause);
        else
            CVistrelThread::msleep(kFramePause);
        char buffer[1024] = {};
        if (ReadAudioFrame(buffer, kFramePayload) < 0)
            break;
        CGlobalLogic::Instance()->inputAudioData(
            reinterpret_cast<const unsigned char *>(buffer), kFrameHead + kFramePayload, kTalkKey);
    }
    // Reached by every way out of the loop. The run must be counted before the signal goes out,
    // because the slot compares the counters when it runs.
    CloseAudioFile();
    CGlobalLogic::Instance()->openTalk(kTalkKey, false);
    m_testRunsEnded.fetch_add(1);
    Q_EMIT stopTestRecord();
    return open ? 0 : -1;
}

// ---------------------------------------------------------------- closing and sending

void CSetSoundPlayType::on_btnCancel_clicked()
{
    reject();
}

void CSetSoundPlayType::done(int result)
{
    if (m_recording || m_testing)
        on_btnStop_clicked();
    CBoxDialog::done(result);
}

void CSetSoundPlayType::on_btnSend_clicked()
{
    CloseAudioFile();
    // The library reads the voice file itself; the buffer only names the
    // channel, and stays a valid (empty) text for devices of type 2.
    const QString text = m_deviceType2 ? QString() : QStringLiteral("[%1]").arg(m_channel);
    // Channel 3 gives "[3]" with length 3, and -1 gives "[-1]" with length 4. The text is plain
    // ASCII, so its length in characters equals the byte count.
    QByteArray bytes = text.toLocal8Bit();
    char empty[1] = { 0 };
    char *buffer = bytes.isEmpty() ? empty : bytes.data();
    CGlobalLogic::Instance()->setDeviceConfig(m_device, m_channel, kVoiceCommand, buffer, int(text.length()));
}

void CSetSoundPlayType::onDeviceConfigSaved(long, int, int command, int result)
{
    // The command picks out the voice transfers from whatever else the signal reports. Result 0 is
    // not a success: it falls to the default case and shows nError = 0.
    if (command != kVoiceCommand)
        return;
    if (result > 0) {
        showFancyMessage(tr("Save Success !"));
        return;
    }
    QString error;
    switch (result) {
    case -103:
        error = tr("OverLimit");
        break;
    case -109:
        error = tr("NotFile");
        break;
    case -1:
    case -101:
    case -117:
    case -515:
        error = tr("UnKnowError");
        break;
    case -3:
        error = tr("ConnectError");
        break;
    default:
        error = tr("nError = %1").arg(result);
        break;
    }
    showFancyMessage(QStringLiteral("%1 %2").arg(tr("Save Fail"), error));
}

void CSetSoundPlayType::UpdateButtons()
{
    // Stop stays enabled when idle too; a click then closes the file, if one is open, and resets
    // the label.
    const bool busy = m_recording || m_testing;
    for (QPushButton *b : { m_btnCancel, m_btnTest, m_btnSend, m_btnStart })
        b->setEnabled(!busy);
    m_btnStop->setEnabled(true);
}
