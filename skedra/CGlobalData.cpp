/*
 * Keeps two lists of window records behind one instance created on first use. One list is keyed by
 * window number, the other by device and channel. Adding first removes the entry with the same
 * key, so a key occurs at most once per list.
 */
#include "CGlobalData.h"

CGlobalData *CGlobalData::s_instance = nullptr;

CGlobalData *CGlobalData::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalData;
    return s_instance;
}

void CGlobalData::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void CGlobalData::addPlayWindow(const PlayWindowInfo &info)
{
    removePlayWindow(info.window);
    m_playWindows.append(info);
}

void CGlobalData::removePlayWindow(int window)
{
    m_playWindows.removeIf([window](const PlayWindowInfo &w) { return w.window == window; });
}

void CGlobalData::addReconnectWindow(const PlayWindowInfo &info)
{
    removeReconnectWindow(info.device, info.channel);
    m_reconnect.append(info);
}

// When nothing matches, window and stream keep the caller's values; on a match both are written,
// so neither may be null.
bool CGlobalData::findReconnectWindow(int device, int channel, int *window, int *stream) const
{
    for (const PlayWindowInfo &w : m_reconnect) {
        if (w.device == device && w.channel == channel) {
            *window = w.window;
            *stream = w.stream;
            return true;
        }
    }
    return false;
}

void CGlobalData::removeReconnectWindow(int device, int channel)
{
    m_reconnect.removeIf([=](const PlayWindowInfo &w) { return w.device == device && w.channel == channel; });
}
