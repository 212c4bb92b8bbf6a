// The small live window the map view opens over the map for one camera: a
// frameless, stay-on-top window with a dialog title bar and one video
// window. Its video window is registered with the library as window
// 432 + preview index (indexes 0-15, given by the view), apart from the live
// pages, playback, the alarm preview (385-393) and the alarm-record windows
// (394-431).
//
// It plays the channel's sub stream; maximising switches to the main stream
// unless the device is logged in by serial number (its main stream would
// cross the relay). Closing hides the window (stopAndClose) and keeps it for
// another play; the title bar's close also emits closePreviewID once.
//
// The window is top-level, so playChannel takes screen coordinates.
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class CDialogTitle;
class CVideoWnd;
class QPoint;

class CMapPreviewFrame : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFirstWindowNumber = 432;
    static constexpr int kMaxPreviews = 16;

    CMapPreviewFrame(QWidget *parent, int previewIndex, int closeLimit, const QString &key);
    ~CMapPreviewFrame() override;

    // Plays the channel's sub stream at pos (screen coordinates, 320 x 210).
    // `unused` is kept for callers that pass the preview index. Nothing for a
    // negative device.
    void playChannel(long device, const QPoint &pos, int unused, int channel);
    // Stops the video (when a channel plays) and hides the window.
    void stopAndClose();
    bool isPlaying() const { return m_playing; }

    int previewIndex() const { return m_previewIndex; }
    QString key() const { return m_key; }
    int windowNumber() const { return kFirstWindowNumber + m_previewIndex; }
    long device() const { return m_device; }
    int channel() const { return m_channel; }
    // The stream last started: 1 sub, 0 main; -1 before any.
    int stream() const { return m_stream; }

    CDialogTitle *titleBar() const { return m_title; }
    CVideoWnd *videoPanel() const { return m_video; }

    // Closes the preview after closeLimit seconds (one-second ticks).
    void startCloseCountdown();
    // Adds 15 s to the limit; returns the new limit.
    int extendCloseCountdown();

public Q_SLOTS:
    void onClosed();
    void onMaximumed(bool maximized);

Q_SIGNALS:
    void closePreviewID(int previewIndex);
    void sig_activWnd(void *handle);

protected:
    void timerEvent(QTimerEvent *event) override;
    // Escape closes the preview as its close button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void startStream(int stream);

    long m_device = 0;
    int m_channel = 0;
    int m_previewIndex = 0;
    int m_timerId = -1;
    int m_closeLimit = 0;
    int m_closeCount = 0;
    QString m_key;
    bool m_playing = false;
    int m_stream = -1;
    CDialogTitle *m_title = nullptr;
    CVideoWnd *m_video = nullptr;
};
