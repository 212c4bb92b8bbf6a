// Looks at another program's top-level windows on the X display named by
// DISPLAY (a private Xvfb in tests), the way a window manager would: which
// windows a process shows, and asking one to close. Kept apart so Xlib's
// macros stay out of the test sources.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

class CXWindowProbe
{
public:
    CXWindowProbe();
    ~CXWindowProbe();
    CXWindowProbe(const CXWindowProbe &) = delete;
    CXWindowProbe &operator=(const CXWindowProbe &) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // Viewable top-level windows whose _NET_WM_PID is pid.
    std::vector<unsigned long> ViewableWindowsOf(int64_t pid);
    // Waits up to timeoutMs for pid to show at least one window.
    std::vector<unsigned long> WaitForWindowsOf(int64_t pid, int timeoutMs);
    // Whether the window asked for a translucent look (_NET_WM_WINDOW_OPACITY).
    bool IsTranslucent(unsigned long window);
    // What a window manager sends when the user closes the window.
    bool Close(unsigned long window);

private:
    _XDisplay *m_display = nullptr;
};
