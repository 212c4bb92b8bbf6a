#include "CMonitorMdl.h"

CMonitorMdl::CMonitorMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CMonitorMdl::~CMonitorMdl()
{
    StopThread(-1);
}
