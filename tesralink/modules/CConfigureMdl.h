// The configuration module: device configuration, upgrades, device logs, PTZ presets and tours.
// A module thread under the router; its handlers run on its own thread.
// So far it moves PTZ cameras (move and lens commands, go to preset).
#pragma once

#include "CProcessBase.h"

class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);
    ~CConfigureMdl() override;

protected:
    int OnRequest(const LogicQueueMsg &message) override;

private:
    // 260 and 261: move and lens commands with their speed and stop flag.
    int HandlePtzMove(const LogicQueueMsg &message);
    // 255: go to a preset; the preset caches and tours stay as they are.
    int HandleGotoPreset(const LogicQueueMsg &message);
};
