// What one player library holds: its ports and its shutdown. Each player
// (Plimsor, PlayCtrl, dhplay) has exactly one, made on first use. The ports,
// sound, capture and conversions are stopped when the application object
// goes (a post routine) or, failing that, when the library is unloaded.
#pragma once

#include "CPortTable.h"
#include "PlayCore.h"

namespace playcore {

class CPlayPort;

class CPlayerLibrary
{
public:
    // The library's instance; the format of its stream input is fixed by the first call.
    static CPlayerLibrary &Instance(StreamFormat format);

    CPlayPort *Port(int port);
    int LastError(int port) { return m_ports.LastError(port); }
    void Shutdown();

private:
    explicit CPlayerLibrary(StreamFormat format);
    ~CPlayerLibrary();
    static void OnApplicationEnd();

    CPortTable m_ports;
};

} // namespace playcore
