#include "AviReader.h"

#include "CFileWindow.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace AviReader {

namespace {

// Chunks walked between two looks whether the library ends.
const int kStepsBetweenLooks = 4096;
// The bytes of a video chunk looked at for what starts it.
const uint32_t kProbeBytes = 64;

uint32_t U32(const uint8_t *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool Is(const uint8_t *at, const char *id)
{
    return std::memcmp(at, id, 4) == 0;
}

bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(uint8_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A stream chunk ("00dc", "01wb"...): its stream number, or -1.
int StreamOf(const uint8_t *id)
{
    if (!IsDigit(id[0]) || !IsDigit(id[1]) || !IsAlnum(id[2]) || !IsAlnum(id[3]))
        return -1;
    return (id[0] - '0') * 10 + (id[1] - '0');
}

bool IsChunkId(const uint8_t *id)
{
    return StreamOf(id) >= 0 || Is(id, "JUNK") || Is(id, "LIST") || Is(id, "idx1")
        || (id[0] == 'i' && id[1] == 'x' && IsAlnum(id[2]) && IsAlnum(id[3]));
}

// Whether a video chunk starts a picture that can be decoded alone: the
// library's writer marks those, stream writers carry parameter sets or an
// intra slice first.
bool IsKeyChunk(const uint8_t *data, qint64 length, bool hevc)
{
    if (length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0xFD)
        return true;
    for (qint64 i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const uint8_t nal = data[i + 3];
        if (hevc) {
            const int type = (nal >> 1) & 0x3F;
            if (type == 32 || type == 33 || (type >= 16 && type <= 21))
                return true;
        } else {
            const int type = nal & 0x1F;
            if (type == 7 || type == 5)
                return true;
        }
        i += 2;
    }
    return false;
}

// The seconds of the time a key frame's chunk of the library's writer
// carries after its mark; false for a chunk without one or a time that
// names no day.
bool KeyTimeOf(const uint8_t *data, qint64 length, qint64 *seconds)
{
    if (length < 8 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0xFD)
        return false;
    return CMediaClock::SecondsOf(CPrivateFrameHead::UnpackTime(U32(data + 4)), seconds);
}

double Bounded(double rate)
{
    return rate > 0 ? std::clamp(rate, kSlowestRate, kFastestRate) : 0;
}

} // namespace

Reader::Reader(QFile &file)
    : m_window(std::make_unique<CFileWindow>(file))
{ }

Reader::~Reader() = default;

qint64 Reader::Size() const
{
    return m_window->Size();
}

bool Reader::ReadHeader(Header *header)
{
    qint64 got = 0;
    const uint8_t *riff = m_window->At(0, 12, &got);
    if (got < 12 || !Is(riff, "RIFF") || !Is(riff + 8, "AVI "))
        return false;
    if (!WalkHeader(12, Size(), header))
        return false;
    // What the header says is read from the bytes before the first chunk
    // alone: a file cut anywhere after it (as the repair cuts one) reads the
    // same header, whatever its lists claim.
    const auto before = [&](qint64 at, qint64 length) {
        const uint8_t *bytes = at >= 0 && at + length <= header->firstChunk ? m_window->At(at, length, &got) : nullptr;
        return bytes && got >= length ? bytes : nullptr;
    };
    uint32_t frameMicros = 0;
    if (const uint8_t *avih = before(header->avihAt, 4))
        frameMicros = U32(avih);
    for (Stream &stream : header->streams) {
        const uint8_t *strh = before(stream.strhAt, 28);
        if (!strh) {
            // A stream header whose fields run past the movi list's head is none.
            stream.strhAt = -1;
            continue;
        }
        stream.video = Is(strh, "vids");
        stream.hevc = Is(strh + 4, "HEVC") || Is(strh + 4, "H265") || Is(strh + 4, "hev1") || Is(strh + 4, "hvc1");
        stream.scale = U32(strh + 20);
        stream.rate = U32(strh + 24);
        const uint8_t *format = stream.strfSize >= 16 ? before(stream.strfAt, 16) : nullptr;
        if (!stream.video && format)
            stream.blockAlign = uint32_t(format[12]) | uint32_t(format[13]) << 8;
    }
    for (size_t i = 0; i < header->streams.size() && header->video < 0; ++i) {
        if (header->streams[i].video)
            header->video = int(i);
    }
    if (header->video >= 0) {
        const Stream &video = header->streams[size_t(header->video)];
        header->rate = Bounded(video.scale > 0 && video.rate > 0 ? double(video.rate) / double(video.scale)
                : frameMicros > 0                                ? 1e6 / double(frameMicros)
                                                                 : 0);
    }
    return true;
}

// Walks the chunks of [begin, end) and the lists inside them, up to the movi
// list. A list is read within its parent (the file for the outer ones),
// whatever its size claims: the movi list is found at the same place in a
// file cut short behind it.
bool Reader::WalkHeader(qint64 begin, qint64 end, Header *header)
{
    for (qint64 at = begin; at + 8 <= end;) {
        qint64 got = 0;
        const uint8_t *head = m_window->At(at, 12, &got);
        if (got < 8)
            return false;
        const uint32_t size = U32(head + 4);
        // The size of a chunk whose body lies whole inside its list; 0 for
        // one running past the list's end, whose fields the repair may not
        // write (they would land on what follows the list).
        const uint32_t whole = at + 8 + qint64(size) <= end ? size : 0;
        if (Is(head, "LIST")) {
            if (got < 12)
                return false;
            if (Is(head + 8, "movi")) {
                header->moviSizeAt = at + 4;
                header->firstChunk = at + 12;
                return true;
            }
            if (size < 4)
                return false;
            if (Is(head + 8, "strl"))
                header->streams.emplace_back();
            if (WalkHeader(at + 12, std::min(at + 8 + qint64(size), end), header) || header->moviSizeAt >= 0)
                return true;
        } else if (Is(head, "avih")) {
            header->avihAt = at + 8;
            header->avihSize = whole;
        } else if (Is(head, "dmlh")) {
            header->dmlhAt = at + 8;
            header->dmlhSize = whole;
        } else if (Is(head, "strh") && !header->streams.empty()) {
            if (size < 28)
                return false;
            header->streams.back().strhAt = at + 8;
            header->streams.back().strhSize = whole;
        } else if (Is(head, "strf") && !header->streams.empty()) {
            header->streams.back().strfAt = at + 8;
            header->streams.back().strfSize = size;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    // The movi list of a nested walk is found by the outer one.
    return header->moviSizeAt >= 0;
}

bool Reader::Walk(const Header &header, const std::function<bool(const Chunk &)> &visit, bool stoppable)
{
    const qint64 fileLength = Size();
    qint64 at = header.firstChunk;
    for (int steps = 0; at >= 0 && at + 8 <= fileLength; ++steps) {
        if (stoppable && steps % kStepsBetweenLooks == 0 && CFileWindow::ScansStopped())
            return false;
        qint64 got = 0;
        const uint8_t *head = m_window->At(at, 12, &got);
        if (got < 8 || !IsChunkId(head) || Is(head, "idx1"))
            break;
        Chunk chunk;
        chunk.at = at;
        std::memcpy(chunk.id, head, 4);
        chunk.size = U32(head + 4);
        if (Is(head, "LIST") && got >= 12 && Is(head + 8, "rec ")) {
            // A "rec " list holds chunks of its own.
            chunk.end = at + 12;
            if (!visit(chunk))
                return true;
            at = chunk.end;
            continue;
        }
        if (chunk.size > kLargestChunk || at + 8 + qint64(chunk.size) > fileLength)
            break;
        const int number = StreamOf(head);
        if (number >= 0 && number < int(header.streams.size())) {
            chunk.stream = number;
            const Stream &stream = header.streams[size_t(number)];
            if (stream.video) {
                const qint64 look = std::min(chunk.size, kProbeBytes);
                const uint8_t *data = look > 0 ? m_window->At(at + 8, look, &got) : nullptr;
                const qint64 seen = data ? std::min(got, look) : 0;
                chunk.key = data && IsKeyChunk(data, seen, stream.hevc);
                chunk.timed = data && KeyTimeOf(data, seen, &chunk.time);
            } else {
                chunk.key = true;
            }
        }
        chunk.end = at + 8 + qint64(chunk.size);
        // Writers that pad odd chunks leave a zero byte, which starts no chunk id.
        if ((chunk.size & 1) != 0) {
            const uint8_t *pad = m_window->At(chunk.end, 1, &got);
            if (got >= 1 && pad[0] == 0)
                ++chunk.end;
        }
        if (!visit(chunk))
            return true;
        at = chunk.end;
    }
    return true;
}

VideoLength::VideoLength(const Header &header)
    : m_video(header.video)
    , m_rate(header.rate)
{ }

void VideoLength::Add(const Chunk &chunk)
{
    if (m_video < 0 || chunk.stream != m_video)
        return;
    ++m_frames;
    if (chunk.timed)
        m_clock.Key(chunk.time, m_rate);
    else
        m_clock.Frame();
}

bool VideoLength::Seconds(double *seconds) const
{
    if (m_rate <= 0 || m_frames == 0)
        return false;
    if (m_clock.HasKey())
        return m_clock.Seconds(seconds);
    if (seconds)
        *seconds = double(m_frames) / m_rate;
    return true;
}

} // namespace AviReader
