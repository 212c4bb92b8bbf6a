/*
 * Stands in for the decode host and counts draw callbacks per window. Install() publishes the
 * object twice: to the channels and, as a plain pointer, to the static OnDraw(), which has no
 * other way to find it because the user value carries just the group number plus 100. Counts and
 * last draws are kept under the object's mutex.
 */
#include "CTestDecodeHost.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {
std::mutex g_mutex;
CTestDecodeHost *g_current = nullptr;
} // namespace

std::shared_ptr<CTestDecodeHost> CTestDecodeHost::Install(int openGL)
{
    auto host = std::make_shared<CTestDecodeHost>();
    host->m_openGL = openGL;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_current = host.get();
    }
    IDecodeHost::Install(host);
    return host;
}

void CTestDecodeHost::Uninstall()
{
    IDecodeHost::Install(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_current = nullptr;
}

bool CTestDecodeHost::GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A group left out by SetGroups() gets no callback, and the output arguments stay untouched.
    if (std::find(m_groups.begin(), m_groups.end(), group) == m_groups.end())
        return false;
    *callback = &CTestDecodeHost::OnDraw;
    *user = 100 + group;
    return true;
}

void CTestDecodeHost::SetOpenGLSupport(int support)
{
    m_openGL = support;
    ++m_openGLWrites;
}

void CTestDecodeHost::PostChannelStatus(int, int) { }

void CTestDecodeHost::SetGroups(std::vector<int> groups)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_groups = std::move(groups);
}

int CTestDecodeHost::DrawCount(int wnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_draws.find(wnd);
    return it == m_draws.end() ? 0 : it->second;
}

int CTestDecodeHost::TotalDraws() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int total = 0;
    for (const auto &entry : m_draws)
        total += entry.second;
    return total;
}

CTestDecodeHost::Draw CTestDecodeHost::LastDraw(int wnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_last.find(wnd);
    // A window that has not been drawn yields a default Draw, all zero.
    return it == m_last.end() ? Draw() : it->second;
}

void CTestDecodeHost::OnDraw(
    int wnd, void *dc, uintptr_t hwnd, int width, int height, int frameRate, int bitRate, intptr_t user)
{
    // Held for the whole call, so Uninstall() cannot clear the pointer in the middle of a draw.
    // The order is global mutex first, then the object's.
    std::lock_guard<std::mutex> global(g_mutex);
    CTestDecodeHost *self = g_current;
    if (!self)
        return;
    auto *painter = static_cast<QPainter *>(dc);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    ++self->m_draws[wnd];
    self->m_last[wnd] = Draw { wnd, hwnd, width, height, frameRate, bitRate, user, painter && painter->device() };
}
