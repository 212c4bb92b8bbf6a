// One window of a monitor-scheme task: the channels it cycles through, with a
// cursor for first/next and one for the turning order.
#pragma once

#include "XMLChannel.h"

#include <cstddef>
#include <memory>
#include <vector>

class XMLWindow
{
public:
    explicit XMLWindow(int windowIndex = 0)
        : index(windowIndex)
    { }
    virtual ~XMLWindow() = default;

    XMLChannel *AddChannel(int id, int no, int subStream, int timeSpan, int presetPos);
    // Takes ownership; null does nothing.
    void AddChannel(XMLChannel *channel);
    // The first channel of the id and number; -1 when there is none.
    int RemoveChannel(int id, int no);
    XMLChannel *GetFirstChannel();
    XMLChannel *GetNextChannel();
    // Flag clear: the first channel, and the turn starts there. Flag set: the
    // channel after the one returned last, the first again after the last.
    XMLChannel *GetTurnChannel(bool next);
    void ResetCursors();
    int ChannelCount() const { return static_cast<int>(m_channels.size()); }
    XMLWindow *Clone() const;

    int index; // from 0

private:
    std::vector<std::unique_ptr<XMLChannel>> m_channels;
    size_t m_cursor = 0;
    size_t m_turn = 0;
};
