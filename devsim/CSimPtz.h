// The pan-tilt state of a simulated device's channels: the presets, the tours
// of presets, the preset a channel last went to and the tour it runs. Moves
// and lens commands change nothing here; the preset and tour commands (17-19,
// 26-30) do, and answer the record the SDK's PTZ call with a buffer reads
// back (Ravok_PtzPreset, see Ravok.h).
#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CSimPtz
{
public:
    static constexpr int kMaxPreset = 255;
    static constexpr int kMaxTour = 255;
    static constexpr size_t kMaxTourPoints = 64;

    // Applies a command of a channel: 1, or a negative SDK error (nothing
    // changed). answer gets the record a buffer reads back (empty for
    // commands without one).
    int Apply(int channel, int command, int value1, int value2, int value3, std::vector<uint8_t> &answer);
    // {"presets": [{"preset", "name"}], "tours": [{"tour", "points": [{"preset", "stay"}]}],
    //  "preset": last gone to (0 none), "tour": running (-1 none)}
    QJsonObject Describe(int channel) const;

private:
    struct Point
    {
        int preset = 0;
        int stay = 0;
    };
    struct Channel
    {
        std::map<int, QString> presets;
        std::map<int, std::vector<Point>> tours;
        int preset = 0;
        int tour = -1;
    };

    static std::vector<uint8_t> Record(int channel, int preset, int stay, const QString &name);

    std::map<int, Channel> m_channels;
};
