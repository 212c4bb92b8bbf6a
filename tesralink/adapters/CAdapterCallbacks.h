// The callbacks a module registers with an adapter (SetCallback types 0 to 3)
// and the SDK threads that call them. Invoke copies the callback under the
// lock and calls it after; Set replaces one and returns only once no other
// thread runs the callback it replaced, so a module that clears its callbacks
// before it goes is never called afterwards. Set called from inside a
// callback (on an SDK thread) does not wait: it would wait for itself.
#pragma once

#include <condition_variable>
#include <mutex>

class CAdapterCallbacks
{
public:
    enum Type {
        Message = 0, // device messages and alarms
        Disconnect = 1, // a log-in lost its connection
        ConnectState = 2, // notices of the connection's state
        AlarmState = 3, // a log-in's alarms cannot be had, or come again
        Count = 4
    };

    // False for a type outside 0 to 3 (nothing stored).
    bool Set(int type, void *callback, void *user);
    bool IsSet(int type) const;

    // Calls call(callback, user) when a callback of the type is set; false
    // when none is.
    template <typename Call> bool Invoke(int type, Call call)
    {
        void *callback = nullptr;
        void *user = nullptr;
        unsigned generation = 0;
        if (!Enter(type, &callback, &user, &generation))
            return false;
        call(callback, user);
        Leave(type, generation);
        return true;
    }

private:
    bool Enter(int type, void **callback, void **user, unsigned *generation);
    void Leave(int type, unsigned generation);

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    void *m_callback[Count] = {};
    void *m_user[Count] = {};
    // Each Set starts a generation; calls of the current one are running,
    // those of earlier ones draining (Set waits only for these).
    unsigned m_generation[Count] = {};
    int m_running[Count] = {};
    int m_draining[Count] = {};
};
