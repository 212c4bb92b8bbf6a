/*
 * Finds another process's windows by asking the X server, over a connection that each probe opens
 * and closes itself. ViewableWindowsOf() walks the children of the root window and picks them by
 * process id, WaitForWindowsOf() repeats that until something shows, and the ids found can go on
 * to IsTranslucent() and Close(). While a probe with an open display lives, it replaces Xlib's
 * error handler, which is one for the whole process. Without a display the lookups find nothing
 * and the other calls return false.
 */
#include "CXWindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

XErrorHandler g_previousHandler = nullptr;

// Another program's window can go between listing it and reading it: the
// call then fails instead of ending this program, as Xlib's own handler would.
int ignoreVanishedWindows(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        return 0;
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// A 32-bit CARDINAL property, or -1.
long cardinal(Display *display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    long value = -1;
    // A missing property, or one of another type, still gives Success but with a count of 0, so
    // the value stays -1.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data)
            == Success
        && data && format == 32 && count == 1) {
        // Xlib hands out format 32 data as an array of long, which is 8 bytes on 64-bit Linux, so
        // the data is read as long and not as a 32-bit type.
        value = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    }
    if (data)
        XFree(data);
    return value;
}

} // namespace

CXWindowProbe::CXWindowProbe()
    : m_display(XOpenDisplay(nullptr))
{
    if (m_display)
        g_previousHandler = XSetErrorHandler(ignoreVanishedWindows);
}

CXWindowProbe::~CXWindowProbe()
{
    if (m_display) {
        // Closing syncs with the server, so late errors can still arrive. The handler is put back
        // only afterwards.
        XCloseDisplay(m_display);
        XSetErrorHandler(g_previousHandler);
    }
}

std::vector<unsigned long> CXWindowProbe::ViewableWindowsOf(int64_t pid)
{
    std::vector<unsigned long> found;
    if (!m_display)
        return found;
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes {};
        // The process id is compared first, so attributes are fetched just for windows of pid. A
        // window that has gone by then fails one of the two calls and is skipped.
        if (cardinal(m_display, children[i], pidAtom) == pid
            && XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable) {
            found.push_back(children[i]);
        }
    }
    if (children)
        XFree(children);
    return found;
}

std::vector<unsigned long> CXWindowProbe::WaitForWindowsOf(int64_t pid, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Looks once before the deadline is checked, so a timeout of 0 still gives an answer.
    std::vector<unsigned long> found = ViewableWindowsOf(pid);
    // Another process's windows: nothing here to wait on but the server.
    while (found.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = ViewableWindowsOf(pid);
    }
    return found;
}

// A missing property reads as -1, so a value from 0 up counts as set.
bool CXWindowProbe::IsTranslucent(unsigned long window)
{
    return m_display && cardinal(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_OPACITY", False)) >= 0;
}

bool CXWindowProbe::Close(unsigned long window)
{
    if (!m_display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window. The result tells
    // that the message was sent, not that the window closed.
    const bool sent = XSendEvent(m_display, window, False, NoEventMask, &event) != 0;
    // XSendEvent() only buffers the request, and without the flush it could stay there while the
    // test waits for the window to go.
    XFlush(m_display);
    return sent;
}

// Xlib's macros would otherwise reach the sources compiled after this one in
// the same batch (Bool, for one, breaks CIniFile::Bool).
#undef Bool
#undef Status
#undef None
#undef True
#undef False
#undef Success
#undef CursorShape
#undef Expose
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef KeyPress
#undef KeyRelease
#undef Unsorted
