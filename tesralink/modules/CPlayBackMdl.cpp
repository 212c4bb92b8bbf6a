#include "CPlayBackMdl.h"

CPlayBackMdl::CPlayBackMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CPlayBackMdl::~CPlayBackMdl()
{
    StopThread(-1);
}
