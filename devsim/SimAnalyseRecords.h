// Factory record of a simulated device's video analysis alarm (record 76):
// the device's channel and alarm output counts (the linkage's record,
// snapshot, tour and output lists), every rule kind offered on channels 0 to 3, analysis on with the tripwire
// and alert-area kind, object level 4, a tripwire across the picture, record
// and output delays of 10 seconds, and every channel's shelter areas off.
// Every channel gets the same record; the client's saves are kept per channel.
#pragma once

#include "setvane_records.h"

#include <QByteArray>

#include <cstring>

namespace simrecords {

struct VideoAnalyse
{
    static QByteArray Build(int analogChannels = 4, int digitalChannels = 0, int alarmOutputs = 1)
    {
        VIDEO_ANALYSE_ALARM_CONFIG_INFO r;
        std::memset(&r, 0, sizeof r);
        r.SnapSupported = 1;
        r.PtzSupported = 1;
        r.LogSupported = 1;
        r.ChannelsFirst = analogChannels;
        r.ChannelsSecond = digitalChannels;
        r.AlarmOutCount = alarmOutputs;
        for (int c = 0; c < 4; ++c)
            r.PeaOffered[c] = r.GoodsOffered[c] = r.DiagnosisOffered[c] = 1;
        r.GoodsLevel = 4;
        r.Enable = 1;
        r.RuleKind = 0;
        put(r.Linkage, 128, 10); // record delay
        put(r.Linkage, 644, 30); // interval
        put(r.Linkage, 648, 10); // alarm output delay
        // Tripwire chosen: both ways, from (1000, 4096) to (7000, 4096).
        put(r.PeaRule, 84, 1);
        put(r.PeaRule, 88 + 16, 1);
        const int16_t line[4] = { 1000, 4096, 7000, 4096 };
        std::memcpy(r.PeaRule + 88 + 24, line, sizeof line);
        for (auto &shelter : r.Shelters)
            put(shelter, 0, 2);
        return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
    }

private:
    static void put(uint8_t *at, int offset, int32_t value) { std::memcpy(at + offset, &value, sizeof value); }
};

} // namespace simrecords
