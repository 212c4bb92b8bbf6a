/*
 * Owns a window's channels in the order they were added and keeps two independent positions among
 * them, one for the first/next walk and one for the turning order, so listing the channels does
 * not disturb the turn.
 */
#include "XMLWindow.h"

XMLChannel *XMLWindow::AddChannel(int id, int no, int subStream, int timeSpan, int presetPos)
{
    m_channels.push_back(std::make_unique<XMLChannel>(id, no, subStream, timeSpan, presetPos));
    return m_channels.back().get();
}

void XMLWindow::AddChannel(XMLChannel *channel)
{
    if (channel)
        m_channels.emplace_back(channel);
}

int XMLWindow::RemoveChannel(int id, int no)
{
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if ((*it)->id == id && (*it)->no == no) {
            m_channels.erase(it);
            return 0;
        }
    }
    return -1;
}

XMLChannel *XMLWindow::GetFirstChannel()
{
    m_cursor = 0;
    return m_channels.empty() ? nullptr : m_channels.front().get();
}

XMLChannel *XMLWindow::GetNextChannel()
{
    if (m_cursor + 1 >= m_channels.size()) {
        m_cursor = m_channels.size();
        return nullptr;
    }
    return m_channels[++m_cursor].get();
}

XMLChannel *XMLWindow::GetTurnChannel(bool next)
{
    if (m_channels.empty())
        return nullptr;
    // With three channels the turn goes 0, 1, 2, 0. The remainder also brings m_turn back into
    // range after removals: at 2 with one channel left, (2 + 1) % 1 gives 0.
    if (!next)
        m_turn = 0;
    else
        m_turn = (m_turn + 1) % m_channels.size();
    return m_channels[m_turn].get();
}

void XMLWindow::ResetCursors()
{
    m_cursor = 0;
    m_turn = 0;
}

XMLWindow *XMLWindow::Clone() const
{
    // The copy starts with both positions at 0, whatever they are here.
    auto *copy = new XMLWindow(index);
    for (const auto &channel : m_channels)
        copy->m_channels.push_back(std::make_unique<XMLChannel>(*channel));
    return copy;
}
