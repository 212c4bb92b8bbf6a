// The play state the facade and the pages share while the program runs:
// which device channel plays in which live window (the play-window list), the
// layout read from preview.xml waiting for its devices (the resume list),
// windows stopped for a reboot or disconnection of their device (the
// reconnect list), one talk record per device, the open live pages and their
// window counts, and the alarm sound folder. It writes the live-view layout
// file preview.xml.
//
// The GUI thread and the tour runner's thread start and stop preview through
// the facade, so every member is guarded by one lock and lists are handed out
// as copies; no caller ever holds a reference into them.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class QWidget;

// One window asked to play live (also an entry of the resume and reconnect lists).
struct PlayWindowInfo
{
    int device = 0;
    int channel = 0;
    int window = 0;
    int stream = 0;
    bool record = false;
    bool audio = false;
};

// The talk state of one device.
struct TalkInfo
{
    int vendorType = 0;
    int device = 0;
    bool talking = false;
};

class CGlobalData : public QObject
{
    Q_OBJECT

public:
    static CGlobalData *Instance();
    static void UnInstance();

    QString getSoundPath() const;
    void setSoundPath(const QString &path);

    // ---- play-window list
    void addPlayWindow(int device, int channel, int window, int stream, bool record, bool audio);
    // Remove the first entry of the window / of the device channel.
    void removePlayWindow(int window);
    void removePlayChannel(int device, int channel);
    // Removes every entry of the device.
    void removePlayDevice(int device);
    bool findWindowInfo(int window, PlayWindowInfo *out) const;
    bool findWindowByChannel(int device, int channel, PlayWindowInfo *out) const;
    QList<PlayWindowInfo> getPlayWindows() const;

    void setResumePreview(bool resume);
    bool isResumePreview() const;
    // Live page index 0-3 (function ids 2-5); other indexes are ignored (false, 0).
    void setPageOpen(int page, bool open);
    bool isPageOpen(int page) const;
    void setPageWndCount(int page, int count);
    int getPageWndCount(int page) const;

    // ---- resume list (the layout read from preview.xml)
    void addResumeWindow(int device, int channel, int window, int stream, bool record, bool audio);
    // Takes the first entry of the device channel out of the list.
    bool takeResumeWindow(int device, int channel, int *window, int *stream);

    // ---- reconnect list
    void addReconnectWindow(const PlayWindowInfo &entry);
    bool findReconnectWindow(int device, int channel, int *window, int *stream) const;
    // Removes every entry of the device channel.
    void removeReconnectWindow(int device, int channel);
    // A window reopened from the reconnect list is marked, so that a failed
    // start puts it back on the list. The mark goes with the window's
    // play-window entry (a stop or a new start of the window).
    void markReopened(int window);
    // Unmarks a marked window that shows the device channel; true (and its
    // play-window entry) when there was one.
    bool takeReopened(int device, int channel, PlayWindowInfo *out);

    // ---- talk records, one per device known to the device models
    // Keeps the first record of a device; a second one is not stored.
    void insertTalk(const TalkInfo &talk);
    // Drops the device's talk record (if any) and, always, its play windows.
    void removeTalk(int device);
    bool findTalk(int device, TalkInfo *out) const;
    // Sets the device's talking flag; false when the device has no record.
    bool setTalking(int device, bool talking);
    int getTalkDevice() const;
    void setTalkDevice(int device);
    int getTalkChannel() const;
    void setTalkChannel(int channel);

    // Writes <userFolder>/preview.xml: the open live pages with the windows
    // of the play-window list that lie on them, and the resume and reconnect
    // entries whose windows nothing else took. A failed write is silent;
    // returns whether the file was written.
    bool savePreview(const QString &userFolder) const;

    // Reads <userFolder>/preview.xml: opens each recorded live page on the
    // main window (its slot onSelectedFuction with the page's function id),
    // sets the page's grid (its setWindowMode, when the page offers one) and
    // queues each recorded window in the resume list until its device
    // connects. Pages outside 0-3, grids outside 1-64 windows and windows
    // outside the page's 64 are skipped; a missing or broken file restores
    // nothing. Returns the number of windows queued.
    int loadPreview(const QString &userFolder, QWidget *mainWindow);
    // The grid of live page 1 around the preview of a sensor alarm, in
    // <userFolder>/previewBeforeSensorAlarm.xml; only the window count.
    bool savePreviewBeforeSensorAlarm(const QString &userFolder) const;
    void restorePreviewBeforeSensorAlarm(const QString &userFolder);

    // Writes the device list file at `path`: every device with a talk record
    // (ascending identifier) that the facade can read, with its group name and
    // its password enciphered. Written aside and renamed into place, owner
    // read and write only; false when it cannot be written (nothing is left
    // behind then). Processes pending GUI events between devices.
    bool exportDeviceListXml(const QString &path);

private:
    CGlobalData();
    ~CGlobalData() override;

    static CGlobalData *s_instance;

    mutable QMutex m_lock;
    QString m_soundPath;
    bool m_resumePreview = false;
    bool m_pageOpen[4] = { false, false, false, false };
    int m_pageWndCount[4] = { 0, 0, 0, 0 };
    QList<PlayWindowInfo> m_playWindows;
    QList<PlayWindowInfo> m_resumeWindows;
    QMap<int, TalkInfo> m_talks;
    int m_talkDevice = -1;
    int m_talkChannel = -1;
    QList<PlayWindowInfo> m_reconnectWindows;
    QSet<int> m_reopenedWindows;
};
