// The pan-tilt caches of the configure module's preset and tour requests,
// keyed "%1:%2" (device id, channel): the presets of each channel, the points
// of each of its tours, and four values of channel state. Records are 68
// bytes; byte 1 of a preset is its number, byte 1 of a tour point names its
// preset. Each table has its own mutex and no call holds two.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <map>

class CPtzCache
{
public:
    static const int kRecordSize = 68;

    // Copies the cached preset into out (when not null); false when none.
    bool FindPreset(const QString &key, int preset, void *out) const;
    // Overwrites the preset of the same number, or appends a copy.
    void SetPreset(const QString &key, const void *record);
    void RemovePreset(const QString &key, int preset);
    void RemovePresetFromTours(const QString &key, int preset);
    void AddTourPoint(const QString &key, int tour, const void *point);
    // position -1: the first point naming the preset; else the point at the
    // position when it names the preset.
    void RemoveTourPoint(const QString &key, int tour, int preset, int position);
    void ClearTour(const QString &key, int tour);
    // Number of points of a tour (0 when there is none).
    int TourPointCount(const QString &key, int tour) const;
    // 0 and the four values, or -1 when the key is unknown.
    int GetChannelState(const QString &key, int out[4]) const;
    int SetChannelState(const QString &key, const int values[4]);
    // Empties the preset and tour tables.
    void Clear();

private:
    using Record = std::array<uint8_t, kRecordSize>;

    mutable QMutex m_presetMutex;
    QMap<QString, std::list<Record>> m_presets;

    mutable QMutex m_tourMutex;
    QMap<QString, std::map<int, std::list<Record>>> m_tours;

    mutable QMutex m_stateMutex;
    QMap<QString, std::array<int, 4>> m_states;
};
