#include "CConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CConfigureMdl::~CConfigureMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}
