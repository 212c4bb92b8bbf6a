// What the decode channels and their pool need of the library above them:
// the host's draw callbacks, the process's OpenGL support value and the
// dispatcher's incoming table. The dispatcher installs its host when the
// library starts; until then (and in tests that install none) a default host
// answers: no draw callbacks, its own OpenGL value, status reports dropped.
//
// Calls come from any thread, the players' display threads included; an
// implementation takes no lock that is held while calling into a channel.
#pragma once

#include "TesraLink.h"

#include <cstdint>
#include <memory>

class IDecodeHost
{
public:
    virtual ~IDecodeHost() = default;

    // The draw callback and user value of window group `group` (window / 64);
    // false when none is registered.
    virtual bool GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) = 0;
    // -1 until the first probe, then 1 supported or 0.
    virtual int GetOpenGLSupport() = 0;
    virtual void SetOpenGLSupport(int support) = 0;
    // A channel's status report for the dispatcher (notification 14).
    virtual void PostChannelStatus(int index, int value) = 0;

    // The installed host; never null.
    static std::shared_ptr<IDecodeHost> Current();
    // Null puts the default host back.
    static void Install(std::shared_ptr<IDecodeHost> host);
};
