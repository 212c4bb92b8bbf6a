#include "CDevControlMdl.h"

CDevControlMdl::CDevControlMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CDevControlMdl::~CDevControlMdl()
{
    StopThread(-1);
}
