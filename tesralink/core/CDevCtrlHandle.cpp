#include "CDevCtrlHandle.h"

#include "util/CSingletonHolder.h"

namespace {
CSingletonHolder<CDevCtrlHandle> g_holder;
}

std::shared_ptr<CDevCtrlHandle> CDevCtrlHandle::Instance()
{
    return g_holder.Get([] { return new CDevCtrlHandle; });
}

void CDevCtrlHandle::UnInstance()
{
    g_holder.Release();
}

void CDevCtrlHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CDevCtrlHandle::OnNotify(const LogicMsg &) { }
