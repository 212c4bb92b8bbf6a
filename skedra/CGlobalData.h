// Skedra's shared data: the windows its facade opened and the windows to
// reopen when a device that dropped comes back. GUI thread only.
#pragma once

#include <QList>

struct PlayWindowInfo
{
    int device = 0;
    int channel = 0;
    int window = -1;
    int stream = 0;
};

class CGlobalData
{
public:
    static CGlobalData *Instance();
    static void UnInstance();

    void addPlayWindow(const PlayWindowInfo &info);
    void removePlayWindow(int window);
    QList<PlayWindowInfo> playWindows() const { return m_playWindows; }

    // One entry per device and channel: a newer one replaces the older.
    void addReconnectWindow(const PlayWindowInfo &info);
    bool findReconnectWindow(int device, int channel, int *window, int *stream) const;
    void removeReconnectWindow(int device, int channel);
    QList<PlayWindowInfo> reconnectWindows() const { return m_reconnect; }

private:
    static CGlobalData *s_instance;
    QList<PlayWindowInfo> m_playWindows;
    QList<PlayWindowInfo> m_reconnect;
};
