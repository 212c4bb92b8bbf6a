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
