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

bool CGuiThread::RunAndWait(std::function<void()> call, int timeoutMs)
{
    if (IsCurrent()) {
        call();
        return true;
    }
    struct Done
    {
        QMutex mutex;
        QWaitCondition ready;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    const bool posted = Post([call = std::move(call), done]() {
        call();
        QMutexLocker lock(&done->mutex);
        done->done = true;
        done->ready.wakeAll();
    });
    if (!posted)
        return false;
    QMutexLocker lock(&done->mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!done->done) {
        if (!done->ready.wait(&done->mutex, deadline))
            break;
    }
    return done->done;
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
