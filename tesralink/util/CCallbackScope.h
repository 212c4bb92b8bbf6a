// Marks the span in which the library runs a host callback (the event
// callback, a draw callback) on the current thread. Functions that would tear
// down what the callback runs inside (Tesra_Client_Init, Tesra_Client_UnInit)
// look at Active() and refuse. Every call of a host callback runs inside one:
// CMessageCenter::NotifyUser for events; whoever calls a draw callback puts
// one around the call.
#pragma once

class CCallbackScope
{
public:
    CCallbackScope() { ++t_depth; }
    ~CCallbackScope() { --t_depth; }
    CCallbackScope(const CCallbackScope &) = delete;
    CCallbackScope &operator=(const CCallbackScope &) = delete;

    // True while a host callback runs on this thread.
    static bool Active() { return t_depth > 0; }

private:
    static inline thread_local int t_depth = 0;
};
