#include "CPlayBackMdl.h"

CPlayBackMdl::CPlayBackMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CPlayBackMdl::~CPlayBackMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}
