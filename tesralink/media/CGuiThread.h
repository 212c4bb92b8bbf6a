// The few things the decoding side must do on the application's GUI thread:
// look a host window up by its handle (the address of its QWidget, which is
// only safe to compare against the application's widgets there) and create
// the objects Qt wants made there (offscreen surfaces).
//
// Everything posted runs later on the GUI thread, when its event loop runs;
// a posted call must check that what it touches still exists.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

class CGuiThread
{
public:
    // True on the application's thread (false while there is no application).
    static bool IsCurrent();
    // Queues the call for the GUI thread; false when there is no application.
    static bool Post(std::function<void()> call);
    // Runs the call on the GUI thread and waits at most `timeoutMs` for it (at
    // once when already there); false when there is no application or the
    // GUI thread did not get to it in time (it may still run later).
    static bool RunAndWait(std::function<void()> call, int timeoutMs);
    // While set, waits of RunAndWait end at once with false: the GUI thread
    // is shutting the library down and waits for the threads that would wait
    // for it. Clear it once the shut-down is over.
    static void SetWaitsRefused(bool refused);
    // GUI thread only: the application's widget at this address, or null.
    static QWidget *FindWidget(uintptr_t hwnd);
};
