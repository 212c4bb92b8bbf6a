#include "CPlaybackHandle.h"

#include "util/CSingletonHolder.h"

namespace {
CSingletonHolder<CPlaybackHandle> g_holder;
}

std::shared_ptr<CPlaybackHandle> CPlaybackHandle::Instance()
{
    return g_holder.Get([] { return new CPlaybackHandle; });
}

void CPlaybackHandle::UnInstance()
{
    g_holder.Release();
}

void CPlaybackHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CPlaybackHandle::OnNotify(const LogicMsg &) { }

void CPlaybackHandle::OnLocalRecordStop(const LogicMsg &) { }
