// The login module: logs devices in and out and keeps them connected.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

class CLoginDeviceMdl : public CProcessBase
{
public:
    explicit CLoginDeviceMdl(CProcessBase *parent);
    ~CLoginDeviceMdl() override;
};
