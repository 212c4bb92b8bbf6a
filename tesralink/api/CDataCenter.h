// The library's one global state object: the logged-in user and his folder,
// the caches the modules share, the settings, and the entry points to the
// stores. Created on first use, released by the dispatcher's teardown.
#pragma once

#include "TesraLink.h"

#include <QMutex>

class CDataCenter
{
public:
    static CDataCenter *Instance();
    static void UnInstance();

    // 0 for the main program, 1 for the schedule program (Tesra_Client_Init).
    void SetClientType(int clientType);
    int GetClientType() const;

    // Tesra_Client_RegisterAllCallback: type 0 keeps a draw callback and its
    // user value per group of 64 live windows; types 1 and 2 keep the user
    // value in the group's entry and the callback in one entry per type.
    void RegisterCallback(int type, int index, void *callback, intptr_t user);
    // The draw callback and user value of a window group (window / 64); false
    // when none is registered for it.
    bool GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) const;

private:
    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter &) = delete;
    CDataCenter &operator=(const CDataCenter &) = delete;

    static CDataCenter *s_instance;

    mutable QMutex m_callbackMutex;
    void *m_drawCallback[4] = {nullptr, nullptr, nullptr, nullptr};
    intptr_t m_drawUser[4] = {0, 0, 0, 0};
    void *m_typeCallback[2] = {nullptr, nullptr};
    int m_clientType = 0;
};
