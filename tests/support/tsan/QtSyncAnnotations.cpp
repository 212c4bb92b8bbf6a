// ThreadSanitizer build only. Debian's Qt is not built with ThreadSanitizer:
// QMutex is annotated in Qt's inline code, but QRecursiveMutex, QSemaphore and
// the unlocking and relocking of the mutex inside QWaitCondition::wait run in
// Qt's own code, where the sanitizer sees none of it and reports double locks
// and races that are not there. This object stands in for those calls in the
// test programs: each forwards to Qt's own function and tells the sanitizer
// what it does, with the __tsan_mutex_* annotations where a mutex changes
// hands and __tsan_acquire/__tsan_release where a signal orders threads.
// QThread::wait is one of those: Qt's threads are detached, and a wait for
// a thread that has ended already returns without any call the sanitizer
// sees; the end of every thread started here is told through its finished
// signal, which Qt emits on the ending thread before the wait can return.
//
// Calls of the library and tests reach these definitions, since they are
// linked into the program; Qt's calls of its own functions do not (the
// suppressions file covers those).
//
// Qt's event queues are one more: what a thread posts (a call through
// invokeMethod, an event, a deferred delete, a queued signal) is delivered on
// the receiving thread under the queue's lock inside Qt. Every post made
// here is told as a release of one queue address, and every delivery as an
// acquire of it, through Qt's event-notify hook: coarser than Qt's queue per
// thread, which only hides races between threads that also exchange events.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSemaphore>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Qt's own definition of a function this object stands in for.
template <typename Fn> Fn Real(const char *mangled)
{
    void *symbol = dlsym(RTLD_NEXT, mangled);
    if (!symbol) {
        std::fprintf(stderr, "QtSyncAnnotations: %s not found in Qt\n", mangled);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

} // namespace

// ---- QRecursiveMutex: locked and unlocked inside Qt. (QMutex itself is
// annotated by Qt's inline code.)

bool QRecursiveMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = Real<bool (*)(QRecursiveMutex *, int)>("_ZN15QRecursiveMutex7tryLockEi");
    const unsigned flags = __tsan_mutex_write_reentrant | (timeout == -1 ? 0u : unsigned(__tsan_mutex_try_lock));
    __tsan_mutex_pre_lock(this, flags);
    const bool locked = real(this, timeout);
    __tsan_mutex_post_lock(this, locked ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void QRecursiveMutex::unlock() noexcept
{
    static const auto real = Real<void (*)(QRecursiveMutex *)>("_ZN15QRecursiveMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    real(this);
    __tsan_mutex_post_unlock(this, 0);
}

// ---- QWaitCondition: the mutex is given up and taken again inside Qt.

namespace {

template <typename Wait> bool WaitAnnotated(QWaitCondition *condition, QMutex *mutex, Wait wait)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait();
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    __tsan_acquire(condition);
    return woken;
}

} // namespace

bool QWaitCondition::wait(QMutex *mutex, QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return WaitAnnotated(this, mutex, [&] { return real(this, mutex, deadline); });
}

bool QWaitCondition::wait(QMutex *mutex, unsigned long time)
{
    static const auto real
        = Real<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    return WaitAnnotated(this, mutex, [&] { return real(this, mutex, time); });
}

void QWaitCondition::wakeOne()
{
    static const auto real = Real<void (*)(QWaitCondition *)>("_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(this);
    real(this);
}

void QWaitCondition::wakeAll()
{
    static const auto real = Real<void (*)(QWaitCondition *)>("_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(this);
    real(this);
}

// ---- QSemaphore: futexes inside Qt.

void QSemaphore::acquire(int n)
{
    static const auto real = Real<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto real = Real<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = real(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto real = Real<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = real(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    static const auto real = Real<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

// ---- QThread: the end of a thread orders what follows its wait.

void QThread::start(Priority priority)
{
    static const auto real = Real<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    static const char *const kAnnotated = "_q_tsanFinishReleased";
    if (!property(kAnnotated).toBool()) {
        setProperty(kAnnotated, true);
        QObject::connect(this, &QThread::finished, [this] { __tsan_release(this); });
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

// ---- Qt's event queues: posted by the program, delivered inside Qt.

namespace {

char g_eventQueue;

bool OnEventDelivery(void **)
{
    __tsan_acquire(&g_eventQueue);
    return false; // delivered as usual
}

[[maybe_unused]] const bool g_deliveryHooked
    = QInternal::registerCallback(QInternal::EventNotifyCallback, &OnEventDelivery);

} // namespace

bool QMetaObject::invokeMethodImpl(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    static const auto real = Real<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&g_eventQueue);
    return real(object, slot, type, ret);
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto real
        = Real<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&g_eventQueue);
    real(receiver, event, priority);
}

void QObject::deleteLater()
{
    static const auto real = Real<void (*)(QObject *)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(&g_eventQueue);
    real(this);
}

void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex, void **argv)
{
    static const auto real
        = Real<void (*)(QObject *, const QMetaObject *, int, void **)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&g_eventQueue);
    real(sender, meta, localSignalIndex, argv);
}
