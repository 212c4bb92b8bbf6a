// The device-control module: talk, reboot, clock and log clearing.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase *parent);
    ~CDevControlMdl() override;
};
