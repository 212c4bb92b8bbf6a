// The configuration module: device configuration, upgrades, device logs, PTZ presets and tours.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);
    ~CConfigureMdl() override;
};
