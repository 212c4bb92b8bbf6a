#include "CConfigureHandle.h"

#include "util/CSingletonHolder.h"

namespace {
CSingletonHolder<CConfigureHandle> g_holder;
}

CConfigureHandle *CConfigureHandle::Instance()
{
    return g_holder.Get([] { return new CConfigureHandle; });
}

CConfigureHandle *CConfigureHandle::Peek()
{
    return g_holder.Peek();
}

void CConfigureHandle::UnInstance()
{
    g_holder.Release();
}

void CConfigureHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CConfigureHandle::OnNotify(const LogicMsg &) { }

void CConfigureHandle::OnDeviceNotify(int) { }

void CConfigureHandle::NextBatchUpgrade() { }
