/*
 * Moves work onto the application's GUI thread and lets other threads wait for it. RunAndWait
 * builds on Post: the posted call sets a flag of its own and wakes the waiters, which share one
 * mutex and condition. SetWaitsRefused wakes them too, so they give up, though their calls stay
 * queued.
 */
#include "CGuiThread.h"

#include <QApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QWidget>

#include <memory>

bool CGuiThread::IsCurrent()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CGuiThread::Post(std::function<void()> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    return QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

namespace {

// One lock and condition for every wait, so a refusal can wake them all.
QMutex g_waitMutex;
QWaitCondition g_waitChanged;
bool g_waitsRefused = false;

} // namespace

void CGuiThread::SetWaitsRefused(bool refused)
{
    QMutexLocker lock(&g_waitMutex);
    g_waitsRefused = refused;
    g_waitChanged.wakeAll();
}

bool CGuiThread::RunAndWait(std::function<void()> call, int timeoutMs)
{
    if (IsCurrent()) {
        call();
        return true;
    }
    // Shared with the posted call, which may still run after this wait timed out and its stack
    // frame is gone.
    auto done = std::make_shared<bool>(false);
    const bool posted = Post([call = std::move(call), done]() {
        call();
        QMutexLocker lock(&g_waitMutex);
        *done = true;
        g_waitChanged.wakeAll();
    });
    if (!posted)
        return false;
    QMutexLocker lock(&g_waitMutex);
    QDeadlineTimer deadline(timeoutMs);
    // Another call's end wakes this wait too, so the flag is tested again; the deadline is fixed,
    // so wake-ups don't extend it.
    while (!*done && !g_waitsRefused) {
        if (!g_waitChanged.wait(&g_waitMutex, deadline))
            break;
    }
    return *done;
}

QWidget *CGuiThread::FindWidget(uintptr_t hwnd)
{
    if (!hwnd || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (reinterpret_cast<uintptr_t>(widget) == hwnd)
            return widget;
    }
    return nullptr;
}
