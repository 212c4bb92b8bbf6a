#include "CDevControlMdl.h"

CDevControlMdl::CDevControlMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CDevControlMdl::~CDevControlMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}
