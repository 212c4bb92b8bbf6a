#include "CLoginDeviceMdl.h"

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    StopThread(-1);
}
