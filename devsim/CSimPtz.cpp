/*
 * Keeps presets and tours per channel and turns each preset or tour command into a state change
 * plus the bytes that describe it. Apply sorts the command code, checks its numbers and only then
 * looks up the channel, so a number out of range leaves the state alone. Tours hold preset
 * numbers, not copies of presets, which is why clearing a preset also walks through the tours.
 * Nothing here locks, so calls must not overlap.
 */
#include "CSimPtz.h"

#include "Ravok.h"
#include "WireProtocol.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>

// The record is the raw memory of the struct, so its size and layout are those of Ravok_PtzPreset.
std::vector<uint8_t> CSimPtz::Record(int channel, int preset, int stay, const QString &name)
{
    Ravok_PtzPreset record {};
    record.Channel = static_cast<uint8_t>(channel);
    record.Preset = static_cast<uint8_t>(preset);
    record.Stay = stay;
    // Cut by bytes, one short of the field; as the record starts zeroed, the name always ends in a
    // zero.
    const QByteArray text = name.toUtf8().left(static_cast<int>(sizeof(record.Name)) - 1);
    memcpy(record.Name, text.constData(), static_cast<size_t>(text.size()));
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}

int CSimPtz::Apply(int channel, int command, int value1, int value2, int value3, std::vector<uint8_t> &answer)
{
    // Cleared first, so a refused command and one without a record both leave it empty.
    answer.clear();
    const bool presetCommand
        = command == RAVOK_PTZ_SET_PRESET || command == RAVOK_PTZ_CLEAR_PRESET || command == RAVOK_PTZ_GOTO_PRESET;
    // A range test: it relies on the tour command codes being contiguous, from adding a point to
    // clearing a tour.
    const bool tourCommand = command >= RAVOK_PTZ_ADD_TOUR_POINT && command <= RAVOK_PTZ_CLEAR_TOUR;
    if (!presetCommand && !tourCommand) {
        return 1; // moves and lens commands leave no state
    }
    if (presetCommand && (value1 < 1 || value1 > kMaxPreset)) {
        return wire::ErrParam;
    }
    // Stopping needs no tour number, so value1 is not checked for it. For the others 0 to 255 also
    // fits the single byte put into the answers.
    if (tourCommand && command != RAVOK_PTZ_STOP_TOUR && (value1 < 0 || value1 > kMaxTour)) {
        return wire::ErrParam;
    }
    // The first command to get here creates the channel with preset 0 and tour -1, which Describe
    // reports just as it does an unknown channel.
    Channel &state = m_channels[channel];
    switch (command) {
    case RAVOK_PTZ_SET_PRESET: {
        QString &name = state.presets[value1];
        // Setting an existing preset again keeps its name; a new preset 5 becomes "Preset 5".
        if (name.isEmpty()) {
            name = QStringLiteral("Preset %1").arg(value1);
        }
        answer = Record(channel, value1, 0, name);
        return 1;
    }
    case RAVOK_PTZ_CLEAR_PRESET: {
        // Clearing a preset the device does not have is no error: it is gone either way.
        answer = Record(channel, value1, 0, state.presets[value1]);
        // The lookup for the record above adds an empty entry when the preset was unknown; this
        // removes that one too.
        state.presets.erase(value1);
        for (auto &tour : state.tours) {
            auto &points = tour.second;
            points.erase(
                std::remove_if(points.begin(), points.end(), [&](const Point &p) { return p.preset == value1; }),
                points.end());
        }
        if (state.preset == value1) {
            state.preset = 0;
        }
        return 1;
    }
    case RAVOK_PTZ_GOTO_PRESET: {
        const auto it = state.presets.find(value1);
        if (it == state.presets.end()) {
            return wire::ErrParam;
        }
        state.preset = value1;
        // Going to a preset by hand ends a running tour.
        state.tour = -1;
        answer = Record(channel, value1, 0, it->second);
        return 1;
    }
    case RAVOK_PTZ_ADD_TOUR_POINT: {
        const auto it = state.presets.find(value2);
        // The lookup creates the tour if it is new, before it is known whether the point is
        // accepted.
        std::vector<Point> &points = state.tours[value1];
        if (it == state.presets.end() || points.size() >= kMaxTourPoints) {
            // Adding unknown preset 9 to new tour 3 would leave an empty tour 3 behind, so it is
            // taken out again. A tour refused because it already has 64 points stays.
            if (points.empty()) {
                state.tours.erase(value1);
            }
            return wire::ErrParam;
        }
        points.push_back({ value2, value3 });
        answer = Record(channel, value2, value3, it->second);
        // Tour answers carry the tour number as one byte in front of the preset record.
        answer.insert(answer.begin(), static_cast<uint8_t>(value1));
        return 1;
    }
    case RAVOK_PTZ_DEL_TOUR_POINT: {
        int stay = 0;
        const auto tour = state.tours.find(value1);
        if (tour != state.tours.end()) {
            auto &points = tour->second;
            // A tour may visit a preset more than once; only the first such point goes. When none
            // matches, the command still succeeds and answers a stay of 0.
            const auto point
                = std::find_if(points.begin(), points.end(), [&](const Point &p) { return p.preset == value2; });
            if (point != points.end()) {
                stay = point->stay;
                points.erase(point);
            }
        }
        const auto preset = state.presets.find(value2);
        answer = Record(channel, value2, stay, preset == state.presets.end() ? QString() : preset->second);
        answer.insert(answer.begin(), static_cast<uint8_t>(value1));
        return 1;
    }
    case RAVOK_PTZ_START_TOUR: {
        const auto tour = state.tours.find(value1);
        if (tour == state.tours.end() || tour->second.empty()) {
            return wire::ErrParam;
        }
        state.tour = value1;
        return 1;
    }
    case RAVOK_PTZ_STOP_TOUR:
        state.tour = -1;
        return 1;
    case RAVOK_PTZ_CLEAR_TOUR:
        state.tours.erase(value1);
        if (state.tour == value1) {
            state.tour = -1;
        }
        answer.push_back(static_cast<uint8_t>(value1));
        return 1;
    default:
        return 1;
    }
}

QJsonObject CSimPtz::Describe(int channel) const
{
    QJsonArray presets;
    QJsonArray tours;
    int preset = 0;
    int tour = -1;
    // Looked up with find, so that describing a channel never creates it.
    const auto it = m_channels.find(channel);
    if (it != m_channels.end()) {
        for (const auto &entry : it->second.presets) {
            presets.append(QJsonObject { { "preset", entry.first }, { "name", entry.second } });
        }
        for (const auto &entry : it->second.tours) {
            QJsonArray points;
            for (const Point &point : entry.second) {
                points.append(QJsonObject { { "preset", point.preset }, { "stay", point.stay } });
            }
            tours.append(QJsonObject { { "tour", entry.first }, { "points", points } });
        }
        preset = it->second.preset;
        tour = it->second.tour;
    }
    return QJsonObject { { "presets", presets }, { "tours", tours }, { "preset", preset }, { "tour", tour } };
}
