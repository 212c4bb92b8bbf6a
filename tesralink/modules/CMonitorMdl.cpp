#include "CMonitorMdl.h"

CMonitorMdl::CMonitorMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CMonitorMdl::~CMonitorMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}

int CMonitorMdl::OnRequest(const LogicQueueMsg &message)
{
    if (message.msg.Id() == 154) {
        LogicQueueMsg answer;
        MakeAnswer(message, &answer, 0);
        PushMessage(Parent(), answer);
        return 0;
    }
    return -1;
}

int CMonitorMdl::OnNotify(const LogicQueueMsg &message)
{
    if (message.msg.Id() != 168)
        return 0;
    LogicQueueMsg result;
    result.msg.Id() = 3;
    result.msg.Kind() = LOGIC_MSG_NOTIFY;
    result.msg.At(16) = -1;
    result.msg.At(20) = message.msg.At(20);
    result.msg.At(24) = message.msg.At(52);
    result.msg.At(28) = message.msg.At(16);
    result.msg.At(56) = message.msg.DeviceId();
    result.source = MODULE_MONITOR;
    result.dest = MODULE_DISPATCHER;
    PostMessage(result);
    return 0;
}
