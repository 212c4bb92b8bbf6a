#include "CLoginDeviceMdl.h"

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}
