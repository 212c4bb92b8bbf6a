// Keeps the one instance of a library singleton: created on first use, released
// on demand and created again on the next use (the library can be initialised
// again after its shut-down). The creator is passed in so classes can keep
// their constructors private.
#pragma once

#include <QMutex>
#include <QMutexLocker>

template <typename T> class CSingletonHolder
{
public:
    template <typename Create> T *Get(Create create)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_instance)
            m_instance = create();
        return m_instance;
    }
    // The instance when one exists; never creates it.
    T *Peek()
    {
        QMutexLocker lock(&m_mutex);
        return m_instance;
    }
    // Deletes the instance outside the lock, so its destruction may use other singletons.
    void Release()
    {
        T *old = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            old = m_instance;
            m_instance = nullptr;
        }
        delete old;
    }

private:
    QMutex m_mutex;
    T *m_instance = nullptr;
};
