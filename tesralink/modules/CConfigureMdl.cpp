#include "CConfigureMdl.h"

CConfigureMdl::CConfigureMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CConfigureMdl::~CConfigureMdl()
{
    StopThread(-1);
}
