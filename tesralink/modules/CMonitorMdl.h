// The live-view module: opens and closes live video, local recording and capture.
// A module thread under the router; its handlers run on its own thread.
#pragma once

#include "CProcessBase.h"

class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase *parent);
    ~CMonitorMdl() override;
};
