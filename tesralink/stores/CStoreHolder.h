// The singleton frame every SQLite store shares: the store is made on the
// first Instance() call; when its database did not open it is kept all the
// same (its statements fail) and the host gets the open error as event (7, 0).
//
// T befriends CStoreHolder<T>, which reads its m_openError, and
// CSingletonHolder<T>, which makes and deletes it. Use the holder from the
// store's own source only, so each store has exactly one instance.
#pragma once

#include "core/CMessageCenter.h"
#include "util/CSingletonHolder.h"

#include <QByteArray>

#include <cstdint>

template <typename T> class CStoreHolder
{
public:
    // make() runs under the holder's lock and returns the new store.
    template <typename Make> static T *Instance(Make make)
    {
        QByteArray openError;
        T *store = s_holder.Get([&] {
            T *made = make();
            openError = made->m_openError.toUtf8();
            return made;
        });
        // Raised outside the lock: the host may call back into the library.
        if (!openError.isEmpty())
            CMessageCenter::Instance()->NotifyUser(
                7, 0, 0, 0, 0, 0, 0, reinterpret_cast<intptr_t>(openError.constData()));
        return store;
    }

    static void UnInstance() { s_holder.Release(); }
    // The store when it exists; never makes it.
    static T *Peek() { return s_holder.Peek(); }

private:
    static inline CSingletonHolder<T> s_holder;
};
