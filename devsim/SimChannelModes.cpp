/*
 * Builds record 71 as raw bytes from a zeroed struct, and reads or replaces single fields of such
 * a record by their offsets. The readers and the writer first compare the size with the struct,
 * since the offsets hold only for a whole record. Nothing is kept between calls; the caller holds
 * the bytes.
 */
#include "SimChannelModes.h"

#include "devicefacts/DeviceRecords.h"
#include "setvane_records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace simchannels {

namespace {

bool WholeRecord(const QByteArray &record)
{
    return record.size() == int(sizeof(CHANNEL_MODE_CONFIG));
}

// Copies the four bytes out instead of casting, as the byte array promises no alignment for an
// int32_t. Callers check the size first.
int32_t FieldAt(const QByteArray &record, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, sizeof(value));
    return value;
}

} // namespace

QByteArray FactoryChannelModes()
{
    static_assert(sizeof(CHANNEL_MODE_CONFIG) == SETVANE_CHANNEL_MODE_SIZE, "record 71 size");
    CHANNEL_MODE_CONFIG record;
    std::memset(&record, 0, sizeof(record));
    record.PlaybackInfo = 1;
    record.ModeCount = 3;
    // Counts by entry byte: 35 AHDH, 44 1080N (virtual); 3 1080P, 13 4M (net);
    // 6 playback maximum, 38 playback default.
    uint8_t *hybrid = record.Modes[0].Counts;
    hybrid[35] = 4;
    hybrid[3] = 4;
    hybrid[6] = 8;
    hybrid[38] = 4;
    uint8_t *analog = record.Modes[1].Counts;
    analog[44] = 8;
    analog[6] = 4;
    analog[38] = 4;
    uint8_t *network = record.Modes[2].Counts;
    network[13] = 8;
    network[6] = 8;
    network[38] = 8;

    CHANNEL_MODULE_ENTRY &module = record.Modules[0];
    // Index n - 1 stands for n channels, so entries 3 and 7 allow 4 and 8.
    module.AllowedCounts[4 - 1] = 1;
    module.AllowedCounts[8 - 1] = 1;
    module.TotalChannels = 8;
    module.AnalogChannels = 4;
    module.DigitalLimit = 6;
    record.ModuleBound = record.ModeCount - 1;
    record.CurrentMode = 0;
    record.ModuleChannelCount = 8;
    for (int k = 0; k < 4; ++k)
        record.ChannelStates[k] = 1;
    return QByteArray(reinterpret_cast<const char *>(&record), qsizetype(sizeof(record)));
}

int CurrentModeOf(const QByteArray &record)
{
    return WholeRecord(record) ? FieldAt(record, offsetof(CHANNEL_MODE_CONFIG, CurrentMode)) : -1;
}

int ModeCountOf(const QByteArray &record)
{
    if (!WholeRecord(record))
        return -1;
    // The record holds 32 modes whatever it counts.
    return std::clamp<int>(FieldAt(record, offsetof(CHANNEL_MODE_CONFIG, ModeCount)), 0, TESRA_CHANNEL_MODES);
}

// The array is taken by value and data() detaches it, so the caller's record keeps its mode. A
// record of another size comes back unchanged.
QByteArray WithCurrentMode(QByteArray record, int mode)
{
    if (WholeRecord(record)) {
        const int32_t value = mode;
        std::memcpy(record.data() + offsetof(CHANNEL_MODE_CONFIG, CurrentMode), &value, sizeof(value));
    }
    return record;
}

} // namespace simchannels
