// Keeps the one instance of a library singleton: created on first use,
// released on demand and created again on the next use (the library can be
// initialised again after its shut-down). The creator is passed in so classes
// can keep their constructors private.
//
// The instance is shared: whoever got it from Get or Peek keeps it alive
// until it lets go, so Release never frees an object another thread is still
// using; the last holder deletes it. A class whose destruction stops threads
// must be shut down by its owner before it is released, so that a worker
// holding it never ends up destroying its own thread.
#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <memory>

template <typename T> class CSingletonHolder
{
public:
    using Ptr = std::shared_ptr<T>;

    // create() returns a new T and runs under the holder's lock; *created
    // tells the caller that this call made the instance.
    template <typename Create> Ptr Get(Create create, bool *created = nullptr)
    {
        QMutexLocker lock(&m_mutex);
        if (created)
            *created = !m_instance;
        if (!m_instance)
            m_instance = Ptr(create(), [](T *p) { delete p; });
        return m_instance;
    }
    // The instance when one exists; never creates it.
    Ptr Peek()
    {
        QMutexLocker lock(&m_mutex);
        return m_instance;
    }
    // Forgets the instance; it is deleted with its last holder, here when no
    // other thread holds it, outside the lock so its destruction may use
    // other singletons.
    void Release() { Take().reset(); }
    // Release, only while the instance is still `expected`: of two callers
    // replacing the same instance, the second keeps the first one's new one.
    void ReleaseIf(const Ptr &expected)
    {
        Ptr old;
        {
            QMutexLocker lock(&m_mutex);
            if (m_instance == expected)
                old.swap(m_instance);
        }
    }
    // Forgets the instance and hands it to the caller.
    Ptr Take()
    {
        QMutexLocker lock(&m_mutex);
        Ptr old;
        old.swap(m_instance);
        return old;
    }

private:
    QMutex m_mutex;
    Ptr m_instance;
};
