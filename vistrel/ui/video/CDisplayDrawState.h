// What a display widget's draw callback reads on the players' display
// threads: the region records and flags, a copy of the main frames' sizes and
// the rate-line setting. The widget owns it by shared pointer and enrols it
// in a process-wide table; the library is handed the table key, never the
// widget's address. A player that still holds the callback after the widget
// is gone finds no entry and draws nothing, and a draw already running keeps
// the state alive until it returns.
//
// The state never touches a widget. The table's group and window claims are
// kept on the GUI thread only.
#pragma once

#include <QMutex>
#include <QPen>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QPainter;

class CDisplayDrawState
{
public:
    CDisplayDrawState(int mode, int base);

    // ---- the table (any thread) ----
    // Enrols a state; the key (never 0) is the draw callback's user value.
    static intptr_t enrol(const std::shared_ptr<CDisplayDrawState> &state);
    static std::shared_ptr<CDisplayDrawState> find(intptr_t key);
    // After this no new draw finds the state.
    static void withdraw(intptr_t key);

    // ---- claims on the library's registrations (GUI thread) ----
    // The display that registered last owns a callback group or a window
    // number; only the owner may clear it when it goes.
    static void claimGroup(int group, intptr_t key);
    static bool releaseGroup(int group, intptr_t key);
    static void claimWindow(int window, intptr_t key);
    // The window numbers the key still owns, now released.
    static std::vector<int> releaseWindows(intptr_t key);

    // ---- drawing (any thread) ----
    // 1 when it drew, 0 for a bad window or a window of unknown size.
    int draw(int window, QPainter *painter, uintptr_t handle, int frameRate, int bitRate) const;
    static QString rateText(int frameRate, int bitRate);

    // ---- state kept by the widget ----
    // position = window - base; positions 0 to 255 as the widget's flags.
    void setRegion(int position, int x, int y, int width, int height);
    void clearRegion(int position);
    void clearAllRegions();
    bool hasRegion(int position) const;
    void setFrame(int position, QSize size, uintptr_t handle);
    void setShowBitRate(bool on) { m_showBitRate = on; }

private:
    struct Region
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    const int m_mode;
    const int m_base;
    QPen m_regionPen;
    std::array<std::atomic<bool>, 256> m_regionFlags {};
    mutable QMutex m_mutex;
    std::map<int, Region> m_regions;
    // Main-frame sizes by position and the handles they belong to.
    std::array<QSize, 64> m_frameSizes {};
    std::array<uintptr_t, 64> m_frameHandles {};
    std::atomic<bool> m_showBitRate { false };
};
