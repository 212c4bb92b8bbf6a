// The "Sound Set" box dialog: records a custom alarm voice from the
// computer's microphone (at most 40960 A-law bytes, about five seconds) into
// the voice file of the application folder, plays it back through the
// library's talk player, and asks the device configuration path to send it
// (configuration 346). The transfer's result comes back through the facade's
// deviceConfigSaved and is shown as a toast, also while the dialog is hidden.
//
// Threads: the capture callback runs on the library's capture thread and the
// test playback on the dialog's own thread; both reach the GUI thread only by
// queued signals. m_fileMutex guards the file handle and every access to the
// file. Closing the dialog (Cancel, Escape, close) stops a running recording
// or test, so the microphone never stays on behind a hidden dialog.
#pragma once

#include "ui/CBoxDialog.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>

class CVistrelThread;
class QLabel;
class QPushButton;

class CSetSoundPlayType : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kFileLimit = 40960; // bytes of A-law, 5.12 s
    static constexpr int kFramePayload = 160; // samples per test frame
    static constexpr int kFrameHead = 8;
    static constexpr int kFramePause = 20; // ms between test frames
    static constexpr int kTalkKey = 499;
    static constexpr int kVoiceCommand = 346;

    explicit CSetSoundPlayType(QWidget *parent = nullptr);
    ~CSetSoundPlayType() override;

    // The device, channel (-1 for all) and device-type-2 flag the next send uses.
    void setDeviceChannel(long device, int channel, bool deviceType2);

    // The pause before each test frame (CVistrelThread::msleep unless set);
    // set it while no test runs.
    void setFramePause(std::function<void(int)> pause);

    bool isRecording() const { return m_recording; }
    bool isTesting() const { return m_testing; }
    QString filePath() const { return m_filePath; }

Q_SIGNALS:
    void stopRecordAudio();
    void stopTestRecord();
    void updateTimeLimit(int seconds);

public Q_SLOTS:
    void on_btnStart_clicked();
    void on_btnStop_clicked();
    void on_btnTest_clicked();
    void on_btnCancel_clicked();
    void on_btnSend_clicked();
    void onUpdateLabelTimeLimit(int seconds);
    void onDeviceConfigSaved(long device, int channel, int command, int result);

public:
    // Every way of closing the dialog ends here: stops a recording or test first.
    void done(int result) override;

private:
    void buildForm();
    int OpenAudioFile(const QString &path, const char *mode);
    int CloseAudioFile();
    int WriteAudioFile(const char *data, int length);
    int ReadAudioFrame(char *buffer, int length);
    void UpdateButtons();

    static void captureCallback(const char *data, int length, intptr_t user);
    int onCaptureBlock(const char *data, int length); // capture thread
    static int testThreadProc(void *user);
    int runTestLoop(); // test thread

    std::atomic<bool> m_recording { false };
    std::atomic<bool> m_testing { false };
    int m_channel = 0;
    long m_device = 0;
    bool m_deviceType2 = false;
    QString m_filePath;
    FILE *m_file = nullptr; // under m_fileMutex
    int m_bytesWritten = 0; // capture thread while recording
    std::mutex m_fileMutex;
    CVistrelThread *m_testThread = nullptr;
    std::atomic<bool> m_stop { false };
    // Test runs started (GUI thread) and ended (counted by the test thread
    // before it says so): a run's end stops only the run still going.
    int m_testRunsStarted = 0;
    std::atomic<int> m_testRunsEnded { 0 };
    void onTestRunEnded();
    std::function<void(int)> m_pause;

    QLabel *m_label = nullptr;
    QLabel *m_labelTime = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnStop = nullptr;
    QPushButton *m_btnTest = nullptr;
    QPushButton *m_btnSend = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
