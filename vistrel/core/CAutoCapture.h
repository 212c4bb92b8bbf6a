// Automatic capture: at a fixed interval a picture of every open live window
// is saved under the picture folder, one sub-folder per device channel:
// "<folder>/<device name>_<channel + 1>/<yyyyMMddhhmmsszzz>_auto.bmp".
// The "_auto" ending tells these pictures from the operator's own captures
// (isAutoCapturePath), so the capture dialog neither shows nor removes them.
//
// GUI thread only.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class CAutoCapture : public QObject
{
    Q_OBJECT

public:
    static CAutoCapture *Instance();
    static void UnInstance();

    // Seconds used when a smaller interval than one second is asked for.
    static constexpr int kDefaultSeconds = 60;

    // The running timer's identifier, -1 when none runs.
    int timerId() const;
    // The interval of the running timer in seconds (0 when none runs).
    int intervalSeconds() const;

    // The picture's path for a device name and channel at a time.
    static QString picturePath(const QString &folder, const QString &deviceName, int channel, const QDateTime &time);
    static bool isAutoCapturePath(const QString &path);
    // A device's name as part of one folder name: separators, ":",
    // characters some file systems refuse and control characters become "_".
    static QString safeName(const QString &name);

    // The clock the file names take (tests fix it).
    void setClock(std::function<QDateTime()> clock);

public Q_SLOTS:
    // Stops the running capture; with enable, starts one every `seconds`.
    void onAutoCapture(bool enable, int seconds);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CAutoCapture();
    ~CAutoCapture() override;
    void captureAll();

    static CAutoCapture *s_instance;
    int m_timerId = -1;
    int m_seconds = 0;
    std::function<QDateTime()> m_clock;
};
