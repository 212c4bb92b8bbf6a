// The live-view module: opens and closes live video, local recording and capture.
// A module thread under the router; its handlers run on its own thread.
//
// Until live sessions exist it holds none: an opening (168) fails with the
// open result (notification 3, -1), closing a window or a channel (152, 153)
// finds nothing (-1) and closing a device (154) is done at once (0), so the
// log-out that follows it goes on.
#pragma once

#include "CProcessBase.h"

class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase *parent);
    ~CMonitorMdl() override;

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
};
