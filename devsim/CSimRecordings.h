// The catalogue of what a simulated device has recorded, worked out from its
// description (SimRecordingConfig per channel) without storing anything:
// file k of a channel's stream begins at midnight `daysBack` days before the
// last day plus k x (fileSeconds + gapSeconds), carries the k-th tag of
// `types` in its name, and the last file ends at or before the catalogue's
// end. Alarm recordings (every tag but R and H) come with a picture at their
// begin. One description and one end time give one catalogue.
//
// Times are the device's local wall time, counted in seconds since 1970 as if
// the local fields were UTC ("local seconds"), so no time zone or daylight
// rule enters the arithmetic.
#pragma once

#include "CDevsimConfig.h"
#include "CSimStreamSource.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct SimRecordingFile
{
    int channel = 0;
    int stream = 0; // 0 main, 1 sub; pictures 0
    bool picture = false;
    qint64 begin = 0; // local seconds
    int seconds = 0; // pictures: 1
    char tag = 'R';
    QString name;
    int32_t size = 0; // nominal bytes

    qint64 End() const { return begin + seconds; }
};

// What a search asks for: recordings or pictures, and which tags.
struct SimFileFilter
{
    bool pictures = false;
    QString tags; // the tag letters wanted
};

class CSimRecordings
{
public:
    // `deviceStart`: the device's local seconds when it started, the end of
    // every catalogue whose description names none.
    CSimRecordings(const SimDeviceConfig &device, qint64 deviceStart);

    // The filter of a search condition's file type and texts; nothing for a
    // type the device does not know.
    static std::optional<SimFileFilter> FilterOf(int fileType, const QString &typeText, const QString &extension);

    bool HasStream(int channel, int stream) const;
    // Files of a channel's stream that overlap [begin, end), sorted by begin,
    // at most `most`.
    std::vector<SimRecordingFile> Find(
        int channel, int stream, qint64 begin, qint64 end, const SimFileFilter &filter, size_t most) const;
    // The recordings of a stream that overlap [begin, end), at most `most`.
    std::vector<SimRecordingFile> Span(int channel, int stream, qint64 begin, qint64 end, size_t most) const;
    // The file a name stands for (as Find gave it); nothing for any other name.
    std::optional<SimRecordingFile> FileByName(const QString &name) const;

    // How a stream's recordings are encoded (the channel's stream settings).
    SimStreamSourceConfig EncodeSettings(int channel, int stream) const;

    // Local seconds of a local date and time, and back.
    static qint64 LocalSeconds(const QDateTime &local);
    static QDateTime LocalTime(qint64 seconds);

private:
    struct Layout
    {
        bool records = false;
        qint64 origin = 0; // begin of file 0
        qint64 period = 1;
        int fileSeconds = 1;
        qint64 count = 0;
        QString types;
        bool pictures = false;
    };

    Layout LayoutOf(int channel, int stream) const;
    SimRecordingFile Video(int channel, int stream, const Layout &layout, qint64 k) const;
    SimRecordingFile Picture(int channel, const Layout &layout, qint64 k) const;
    QString VideoName(int channel, int stream, qint64 begin, qint64 end, char tag) const;
    static QString PictureName(int channel, qint64 begin, char tag);
    static bool HasPicture(char tag) { return tag != 'R' && tag != 'H'; }

    SimDeviceConfig m_device;
    qint64 m_deviceStart;
};
