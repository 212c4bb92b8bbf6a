/*
 * Answers searches for recordings by arithmetic alone, with no list of files held. LayoutOf turns
 * a channel's settings into an evenly spaced row of files (origin, period, count), Find maps a
 * time range to indexes in that row, and FileByName maps a name back to its index. Both build
 * their results through Video or Picture, so a file found by time and the same file looked up by
 * name come out alike. The lookups only read the device description and start time given at
 * construction.
 */
#include "CSimRecordings.h"

#include "Ravok.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace {

constexpr qint64 kDay = 86400;
const QString kAllTags = QStringLiteral("RMHAIGSU");
const QString kAnalysisTags = QStringLiteral("IGSU");
// Audio of a recording: 8000 A-law bytes a second and a head every 40 ms.
constexpr int kAudioBytesPerSecond = 8000 + 25 * 8;

// Rounds down where C++ division rounds towards zero; b must be positive. FloorDiv(-1, 86400) is
// -1, while -1 / 86400 would be 0 and put a time before 1970 on the wrong day.
qint64 FloorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

QString Clock(qint64 seconds)
{
    return CSimRecordings::LocalTime(seconds).toString(QStringLiteral("hh.mm.ss"));
}

} // namespace

CSimRecordings::CSimRecordings(const SimDeviceConfig &device, qint64 deviceStart)
    : m_device(device)
    , m_deviceStart(deviceStart)
{ }

// Relabels the date and time fields as UTC without converting them, so whatever zone the argument
// carries is dropped.
qint64 CSimRecordings::LocalSeconds(const QDateTime &local)
{
    return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

QDateTime CSimRecordings::LocalTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::optional<SimFileFilter> CSimRecordings::FilterOf(int fileType, const QString &typeText, const QString &extension)
{
    SimFileFilter filter;
    // Here the tags come from the text: letters outside the analysis tags and repeats are dropped,
    // so "gxg" gives "G". A text that leaves nothing asks for all analysis tags.
    if (fileType == RAVOK_FILE_SMART) {
        filter.pictures = extension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
        for (const QChar c : typeText.toUpper()) {
            if (kAnalysisTags.contains(c) && !filter.tags.contains(c)) {
                filter.tags += c;
            }
        }
        if (filter.tags.isEmpty()) {
            filter.tags = kAnalysisTags;
        }
        return filter;
    }
    // Picture types are the recording types shifted up by RAVOK_FILE_PICTURES; taking the shift
    // off lets one switch serve both.
    if (fileType >= RAVOK_FILE_PICTURES && fileType < RAVOK_FILE_SMART) {
        filter.pictures = true;
        fileType -= RAVOK_FILE_PICTURES;
    } else if (fileType < 0 || fileType >= RAVOK_FILE_PICTURES) {
        return std::nullopt;
    }
    switch (fileType) {
    case RAVOK_FILE_ALL:
        filter.tags = kAllTags;
        break;
    case RAVOK_FILE_ALARM:
        filter.tags = QStringLiteral("A");
        break;
    case RAVOK_FILE_MOTION:
        filter.tags = QStringLiteral("M");
        break;
    case RAVOK_FILE_REGULAR:
        filter.tags = QStringLiteral("R");
        break;
    case RAVOK_FILE_MANUAL:
        filter.tags = QStringLiteral("H");
        break;
    // The filter goes back with empty tags, which match no file in Find; nullopt is kept for types
    // outside the known ranges.
    default:
        break; // key recordings and the kinds without a tag: none are kept
    }
    return filter;
}

// Callers must look at `records` before using the rest: it stays false for a channel or stream out
// of range, for one that does not record, and for a row without files or tags.
CSimRecordings::Layout CSimRecordings::LayoutOf(int channel, int stream) const
{
    Layout layout;
    if (channel < 0 || channel >= m_device.analogChannels + m_device.digitalChannels || stream < 0 || stream > 1) {
        return layout;
    }
    const SimRecordingConfig &config = m_device.ChannelOf(channel).recordings;
    if (config.daysBack <= 0 || (stream == 1 && !config.sub)) {
        return layout;
    }
    const qint64 end = config.until.isValid() ? LocalSeconds(config.until) : m_deviceStart;
    // An end exactly at midnight counts as its own last midnight, so the days before it are still
    // daysBack full ones.
    const qint64 lastMidnight = FloorDiv(end, kDay) * kDay;
    layout.origin = lastMidnight - qint64(config.daysBack) * kDay;
    layout.period = qint64(config.fileSeconds) + config.gapSeconds;
    layout.fileSeconds = config.fileSeconds;
    // The latest begin, counted from the origin, that still lets a whole file end in time. With
    // daysBack 1, an end at 01:00, files of 600 s and no gap, room is 90000 - 600 = 89400 and
    // count is 149 + 1 = 150; the last file ends exactly at 01:00. A negative room needs its own
    // case, since -1 / 600 + 1 would give one file.
    const qint64 room = end - layout.origin - config.fileSeconds;
    layout.count = room < 0 ? 0 : room / layout.period + 1;
    layout.types = config.types;
    layout.pictures = config.pictures;
    layout.records = layout.count > 0 && !layout.types.isEmpty();
    return layout;
}

bool CSimRecordings::HasStream(int channel, int stream) const
{
    return LayoutOf(channel, stream).records;
}

// FileByName parses this form and compares against it, so a change here needs the same change in
// its pattern. Channels are printed from 1 (channel 0 is ch01), and the date is that of the begin,
// even when the file ends after midnight.
QString CSimRecordings::VideoName(int channel, int stream, qint64 begin, qint64 end, char tag) const
{
    const bool h265 = m_device.ChannelOf(channel).h265;
    return QStringLiteral("/rec/ch%1/%2/%3/%4-%5[%6].%7")
        .arg(channel + 1, 2, 10, QLatin1Char('0'))
        .arg(stream == 0 ? QStringLiteral("main") : QStringLiteral("sub"))
        .arg(LocalTime(begin).toString(QStringLiteral("yyyy-MM-dd")), Clock(begin), Clock(end))
        .arg(QLatin1Char(tag))
        .arg(h265 ? QStringLiteral("h265") : QStringLiteral("h264"));
}

QString CSimRecordings::PictureName(int channel, qint64 begin, char tag)
{
    return QStringLiteral("/pic/ch%1/%2/%3[%4].jpg")
        .arg(channel + 1, 2, 10, QLatin1Char('0'))
        .arg(LocalTime(begin).toString(QStringLiteral("yyyy-MM-dd")), Clock(begin))
        .arg(QLatin1Char(tag));
}

// Needs a layout with `records` set and k from 0 to count - 1. Tags repeat in turn: with types
// "RMA", file 4 takes index 4 % 3 = 1, an M.
SimRecordingFile CSimRecordings::Video(int channel, int stream, const Layout &layout, qint64 k) const
{
    SimRecordingFile file;
    file.channel = channel;
    file.stream = stream;
    file.begin = layout.origin + k * layout.period;
    file.seconds = layout.fileSeconds;
    file.tag = layout.types.at(int(k % layout.types.size())).toLatin1();
    file.name = VideoName(channel, stream, file.begin, file.End(), file.tag);
    const SimChannelConfig channelConfig = m_device.ChannelOf(channel);
    const SimStreamConfig &streamConfig = stream == 0 ? channelConfig.main : channelConfig.sub;
    const qint64 perSecond
        = qint64(streamConfig.BitRateKbps()) * 1000 / 8 + (channelConfig.audio ? kAudioBytesPerSecond : 0);
    // At 4096 kbit/s with audio, a second is 512000 + 8200 bytes and 600 s make 312120000. Longer
    // or richer files are capped at what the 32-bit field holds.
    file.size = int32_t(std::min<qint64>(INT32_MAX, perSecond * file.seconds));
    return file;
}

// Starts from the main stream's recording k to share its begin and tag, then replaces what differs
// for a picture.
SimRecordingFile CSimRecordings::Picture(int channel, const Layout &layout, qint64 k) const
{
    SimRecordingFile file = Video(channel, 0, layout, k);
    file.picture = true;
    file.seconds = 1;
    file.name = PictureName(channel, file.begin, file.tag);
    const SimStreamConfig &main = m_device.ChannelOf(channel).main;
    // One bit per pixel as a nominal size: 1920 x 1080 gives 259200 bytes.
    file.size = int32_t(qint64(main.width) * main.height / 8);
    return file;
}

std::vector<SimRecordingFile> CSimRecordings::Find(
    int channel, int stream, qint64 begin, qint64 end, const SimFileFilter &filter, size_t most) const
{
    std::vector<SimRecordingFile> files;
    // Pictures belong to the channel: they come from the main stream's recordings.
    const Layout layout = LayoutOf(channel, filter.pictures ? 0 : stream);
    if (!layout.records || end <= begin || most == 0 || (filter.pictures && !layout.pictures)) {
        return files;
    }
    // The first file that ends after begin (a picture lasts a second).
    const int length = filter.pictures ? 1 : layout.fileSeconds;
    // With origin 0, period 700 and length 600, begin 599 gives FloorDiv(-1, 700) + 1 = 0, as file
    // 0 still runs; begin 600 gives 1, as file 0 has just ended. A begin before the origin is
    // raised to file 0.
    qint64 k = std::max<qint64>(0, FloorDiv(begin - layout.origin - length, layout.period) + 1);
    for (; k < layout.count && files.size() < most; ++k) {
        const qint64 fileBegin = layout.origin + k * layout.period;
        if (fileBegin >= end) {
            break;
        }
        const char tag = layout.types.at(int(k % layout.types.size())).toLatin1();
        // Files passed over here do not count towards `most`.
        if (!filter.tags.contains(QLatin1Char(tag)) || (filter.pictures && !HasPicture(tag))) {
            continue;
        }
        files.push_back(filter.pictures ? Picture(channel, layout, k) : Video(channel, stream, layout, k));
    }
    return files;
}

std::vector<SimRecordingFile> CSimRecordings::Span(int channel, int stream, qint64 begin, qint64 end, size_t most) const
{
    SimFileFilter all;
    all.tags = kAllTags;
    return Find(channel, stream, begin, end, all, most);
}

// Only the channel, the stream and the begin are read from the name to find k; the rest is checked
// by building file k and comparing names.
std::optional<SimRecordingFile> CSimRecordings::FileByName(const QString &name) const
{
    static const QRegularExpression video(QStringLiteral(
        R"(^/rec/ch(\d{2,4})/(main|sub)/(\d{4}-\d{2}-\d{2})/(\d{2}\.\d{2}\.\d{2})-\d{2}\.\d{2}\.\d{2}\[[A-Z]\]\.h26[45]$)"));
    static const QRegularExpression picture(
        QStringLiteral(R"(^/pic/ch(\d{2,4})/(\d{4}-\d{2}-\d{2})/(\d{2}\.\d{2}\.\d{2})\[[A-Z]\]\.jpg$)"));
    QRegularExpressionMatch match = video.match(name);
    const bool isPicture = !match.hasMatch();
    if (isPicture) {
        match = picture.match(name);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
    }
    const int channel = match.captured(1).toInt() - 1;
    const int stream = isPicture ? 0 : (match.captured(2) == QLatin1String("sub") ? 1 : 0);
    const int dateField = isPicture ? 2 : 3;
    const QDateTime begin(QDate::fromString(match.captured(dateField), QStringLiteral("yyyy-MM-dd")),
        QTime::fromString(match.captured(dateField + 1), QStringLiteral("hh.mm.ss")), Qt::UTC);
    const Layout layout = LayoutOf(channel, stream);
    if (!begin.isValid() || !layout.records) {
        return std::nullopt;
    }
    const qint64 offset = LocalSeconds(begin) - layout.origin;
    // The begin must fall exactly on a file: with a period of 700, offset 1400 is file 2 and 1500
    // is none. The sign is tested first, because -700 also leaves no remainder.
    if (offset < 0 || offset % layout.period != 0 || offset / layout.period >= layout.count) {
        return std::nullopt;
    }
    const qint64 k = offset / layout.period;
    const SimRecordingFile file = isPicture ? Picture(channel, layout, k) : Video(channel, stream, layout, k);
    // Turns down a wrong end time, tag or extension, and spellings the pattern lets through, such
    // as ch0001 for ch01.
    if (file.name != name || (isPicture && (!layout.pictures || !HasPicture(file.tag)))) {
        return std::nullopt;
    }
    return file;
}

// Does no range check of its own; a stream other than 0 gets the sub stream's settings.
SimStreamSourceConfig CSimRecordings::EncodeSettings(int channel, int stream) const
{
    const SimChannelConfig channelConfig = m_device.ChannelOf(channel);
    const SimStreamConfig &streamConfig = stream == 0 ? channelConfig.main : channelConfig.sub;
    SimStreamSourceConfig settings;
    settings.channel = channel;
    settings.stream = stream;
    settings.codec = channelConfig.h265 ? CSimVideoEncoder::CodecH265 : CSimVideoEncoder::CodecH264;
    settings.width = streamConfig.width;
    settings.height = streamConfig.height;
    settings.frameRate = streamConfig.frameRate;
    settings.bitRateKbps = streamConfig.BitRateKbps();
    settings.keyFrameInterval = streamConfig.KeyFrameFrames();
    settings.audio = channelConfig.audio;
    settings.fisheye = channelConfig.fisheye;
    return settings;
}
