// The singleton frame every SQLite store shares: the store is made on the
// first Instance() call with the session current at that moment; when its
// database did not open it is kept all the same (its statements fail) and
// the host gets the open error as event (7, 0) through the session.
//
// Stores are shared: a caller keeps the store it got alive while it uses it,
// also when another user logs in meanwhile and the holder lets go of it.
//
// T befriends CStoreHolder<T>, which reads its m_openError, and
// CSingletonHolder<T>, which makes and deletes it. Use the holder from the
// store's own source only, so each store has exactly one instance.
#pragma once

#include "CStoreSession.h"
#include "util/CSingletonHolder.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

template <typename T> class CStoreHolder
{
public:
    using Ptr = std::shared_ptr<T>;

    // make(session) runs under the holder's lock and returns the new store.
    template <typename Make> static Ptr Instance(Make make)
    {
        QByteArray openError;
        std::shared_ptr<CStoreSession> session;
        Ptr store = s_holder.Get([&] {
            session = CStoreSession::Current();
            T *made = make(session);
            openError = made->m_openError.toUtf8();
            return made;
        });
        // Raised outside the lock: the host may call back into the library.
        if (!openError.isEmpty())
            session->Notify(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR, 0, 0, 0, 0, 0,
                reinterpret_cast<intptr_t>(openError.constData()));
        return store;
    }

    static void UnInstance() { s_holder.Release(); }
    // UnInstance, only while `store` is still the instance.
    static void UnInstanceIf(const Ptr &store) { s_holder.ReleaseIf(store); }
    // The store when it exists; never makes it.
    static Ptr Peek() { return s_holder.Peek(); }

private:
    static inline CSingletonHolder<T> s_holder;
};
