// One channel that a monitor-scheme window shows in its turn.
#pragma once

class XMLChannel
{
public:
    XMLChannel(int channelId = 0, int channelNo = 0, int sub = 0, int span = 0, int preset = 0)
        : id(channelId)
        , no(channelNo)
        , subStream(sub)
        , timeSpan(span)
        , presetPos(preset)
    { }
    virtual ~XMLChannel() = default;

    int id;
    int no;
    int subStream;
    int timeSpan;
    int presetPos;
};
