#include "CMonitorHandle.h"

#include "util/CSingletonHolder.h"

namespace {
CSingletonHolder<CMonitorHandle> g_holder;
}

std::shared_ptr<CMonitorHandle> CMonitorHandle::Instance()
{
    return g_holder.Get([] { return new CMonitorHandle; });
}

void CMonitorHandle::UnInstance()
{
    g_holder.Release();
}

void CMonitorHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CMonitorHandle::OnNotify(const LogicMsg &) { }
