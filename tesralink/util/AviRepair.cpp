#include "AviRepair.h"

#include "CMediaClock.h"
#include "LogCategories.h"
#include "platform/PathBytes.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kKeyFlag = 0x10;
constexpr int kMaxStreams = 8;
// A chunk longer than this is taken for garbage rather than a frame.
constexpr uint32_t kLargestChunk = 64u << 20;

uint32_t U32(const unsigned char *at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutU32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

bool Is(const unsigned char *at, const char *id)
{
    return std::memcmp(at, id, 4) == 0;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A stream chunk ("00dc", "01wb"...): its stream number, or -1.
int StreamOf(const unsigned char *id)
{
    if (!IsDigit(id[0]) || !IsDigit(id[1]) || !IsAlnum(id[2]) || !IsAlnum(id[3]))
        return -1;
    return (id[0] - '0') * 10 + (id[1] - '0');
}

bool IsChunkId(const unsigned char *id)
{
    return StreamOf(id) >= 0 || Is(id, "JUNK") || Is(id, "LIST") || Is(id, "idx1")
        || (id[0] == 'i' && id[1] == 'x' && IsAlnum(id[2]) && IsAlnum(id[3]));
}

struct Stream
{
    qint64 strhAt = -1; // the strh chunk's data
    qint64 strfAt = -1;
    bool video = false;
    bool hevc = false;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t blockAlign = 0;
    uint32_t chunks = 0;
    uint64_t bytes = 0;
};

struct Header
{
    qint64 avihAt = -1;
    qint64 dmlhAt = -1;
    qint64 moviSizeAt = -1; // the movi list's size field
    qint64 firstChunk = -1; // just after the "movi" type
    std::vector<Stream> streams;
};

class Reader
{
public:
    explicit Reader(QFile &file)
        : m_file(file)
    { }
    bool At(qint64 offset, unsigned char *out, qint64 length)
    {
        return m_file.seek(offset) && m_file.read(reinterpret_cast<char *>(out), length) == length;
    }

private:
    QFile &m_file;
};

// Walks the chunks of [begin, end) and the lists inside them, up to the movi list.
bool WalkHeader(Reader &reader, qint64 begin, qint64 end, qint64 fileLength, Header *header)
{
    qint64 at = begin;
    while (at + 8 <= end) {
        unsigned char head[12];
        if (!reader.At(at, head, 8))
            return false;
        const uint32_t size = U32(head + 4);
        if (Is(head, "LIST")) {
            if (!reader.At(at + 8, head + 8, 4))
                return false;
            if (Is(head + 8, "movi")) {
                header->moviSizeAt = at + 4;
                header->firstChunk = at + 12;
                return true;
            }
            const qint64 listEnd = at + 8 + qint64(size);
            if (size < 4 || listEnd > fileLength)
                return false;
            if (Is(head + 8, "strl"))
                header->streams.emplace_back();
            if (WalkHeader(reader, at + 12, listEnd, fileLength, header))
                return true;
            if (header->moviSizeAt >= 0)
                return true;
        } else if (Is(head, "avih")) {
            header->avihAt = at + 8;
        } else if (Is(head, "dmlh")) {
            header->dmlhAt = at + 8;
        } else if (Is(head, "strh") && !header->streams.empty()) {
            Stream &stream = header->streams.back();
            unsigned char strh[28];
            if (size < sizeof(strh) || !reader.At(at + 8, strh, sizeof(strh)))
                return false;
            stream.strhAt = at + 8;
            stream.video = Is(strh, "vids");
            stream.hevc = Is(strh + 4, "HEVC") || Is(strh + 4, "H265") || Is(strh + 4, "hev1") || Is(strh + 4, "hvc1");
            stream.scale = U32(strh + 20);
            stream.rate = U32(strh + 24);
        } else if (Is(head, "strf") && !header->streams.empty()) {
            Stream &stream = header->streams.back();
            stream.strfAt = at + 8;
            unsigned char format[16];
            if (!stream.video && size >= sizeof(format) && reader.At(at + 8, format, sizeof(format)))
                stream.blockAlign = uint32_t(format[12]) | uint32_t(format[13]) << 8;
        }
        at += 8 + qint64(size) + (size & 1);
    }
    // The movi list of a nested walk is found by the outer one.
    return header->moviSizeAt >= 0;
}

// Whether a video chunk starts a picture that can be decoded alone: the
// library's writer marks those, stream writers carry parameter sets or an
// intra slice first.
bool IsKeyChunk(const unsigned char *data, uint32_t length, bool hevc)
{
    if (length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 0xFD)
        return true;
    for (uint32_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const unsigned char nal = data[i + 3];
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
bool KeyTimeOf(const unsigned char *data, uint32_t length, qint64 *seconds)
{
    if (length < 8 || data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0xFD)
        return false;
    return CMediaClock::SecondsOf(CPrivateFrameHead::UnpackTime(U32(data + 4)), seconds);
}

// The media lengths of the files closed last, until the index takes them.
constexpr size_t kRemembered = 64;
std::mutex rememberedMutex;
std::deque<std::pair<QString, double>> remembered;

void Remember(const QString &path, double seconds)
{
    std::lock_guard<std::mutex> lock(rememberedMutex);
    remembered.emplace_back(QDir::cleanPath(path), seconds);
    if (remembered.size() > kRemembered)
        remembered.pop_front();
}

} // namespace

namespace AviRepair {

bool TakeMediaSeconds(const QString &path, double *seconds)
{
    const QString clean = QDir::cleanPath(path);
    std::lock_guard<std::mutex> lock(rememberedMutex);
    // The last closing of the path counts.
    for (auto it = remembered.rbegin(); it != remembered.rend(); ++it) {
        if (it->first != clean)
            continue;
        if (seconds)
            *seconds = it->second;
        remembered.erase(std::next(it).base());
        return true;
    }
    return false;
}

bool Close(const QString &path, Result *result)
{
    removePath(path + QStringLiteral(".idx"));
    QFile file;
    // Unbuffered: a write the disk refuses fails where it is made, and is
    // never carried to the place of a later seek.
    if (!pathState(path).file || !openPath(file, path, QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const qint64 fileLength = file.size();
    Reader reader(file);
    unsigned char riff[12];
    if (!reader.At(0, riff, sizeof(riff)) || !Is(riff, "RIFF") || !Is(riff + 8, "AVI "))
        return false;
    Header header;
    if (!WalkHeader(reader, 12, fileLength, fileLength, &header) || header.avihAt < 0 || header.streams.empty()
        || int(header.streams.size()) > kMaxStreams) {
        qCWarning(lcStores).noquote() << "Unfinished recording has no usable header:" << path;
        return false;
    }

    // The chunks as far as they reached the disk whole.
    struct Chunk
    {
        qint64 end = 0; // just after the chunk and its padding
        int stream = -1; // -1: not a stream's, and not indexed
        uint32_t size = 0;
        bool timed = false; // a video key frame that carries its time
        qint64 time = 0;
        unsigned char entry[16] = {};
    };
    std::vector<Chunk> chunks;
    const qint64 moviType = header.firstChunk - 4;
    qint64 at = header.firstChunk;
    std::vector<unsigned char> probe(64);
    while (at + 8 <= fileLength) {
        unsigned char head[8];
        if (!reader.At(at, head, sizeof(head)) || !IsChunkId(head) || Is(head, "idx1"))
            break;
        const uint32_t size = U32(head + 4);
        if (size > kLargestChunk || at + 8 + qint64(size) > fileLength)
            break;
        Chunk chunk;
        chunk.size = size;
        const int number = StreamOf(head);
        if (number >= 0 && number < int(header.streams.size())) {
            const Stream &stream = header.streams[size_t(number)];
            uint32_t flags = 0;
            if (stream.video) {
                const uint32_t look = std::min<uint32_t>(size, uint32_t(probe.size()));
                if (look > 0 && !reader.At(at + 8, probe.data(), look))
                    break;
                flags = IsKeyChunk(probe.data(), look, stream.hevc) ? kKeyFlag : 0;
                chunk.timed = KeyTimeOf(probe.data(), look, &chunk.time);
            } else {
                flags = kKeyFlag;
            }
            chunk.stream = number;
            std::memcpy(chunk.entry, head, 4);
            PutU32(chunk.entry + 4, flags);
            PutU32(chunk.entry + 8, uint32_t(at - moviType));
            PutU32(chunk.entry + 12, size);
        }
        at += 8 + qint64(size);
        // Writers that pad odd chunks leave a zero byte, which starts no chunk id.
        unsigned char pad = 1;
        if ((size & 1) && at < fileLength && reader.At(at, &pad, 1) && pad == 0)
            ++at;
        chunk.end = at;
        chunks.push_back(chunk);
    }

    // The first `kept` chunks, their index after them, and the file ended there.
    const auto endOf = [&](size_t kept) { return kept == 0 ? header.firstChunk : chunks[kept - 1].end; };
    // Index entries of the first n chunks.
    std::vector<qint64> entriesOf(chunks.size() + 1, 0);
    for (size_t i = 0; i < chunks.size(); ++i)
        entriesOf[i + 1] = entriesOf[i] + (chunks[i].stream >= 0 ? 1 : 0);
    const auto writeIndex = [&](size_t kept) {
        std::vector<unsigned char> index(8);
        std::memcpy(index.data(), "idx1", 4);
        for (size_t i = 0; i < kept; ++i) {
            if (chunks[i].stream >= 0)
                index.insert(index.end(), chunks[i].entry, chunks[i].entry + sizeof(chunks[i].entry));
        }
        PutU32(index.data() + 4, uint32_t(index.size() - 8));
        const qint64 moviEnd = endOf(kept);
        return file.seek(moviEnd)
            && file.write(reinterpret_cast<const char *>(index.data()), qint64(index.size())) == qint64(index.size())
            && file.resize(moviEnd + qint64(index.size()));
    };
    size_t kept = chunks.size();
    if (!writeIndex(kept)) {
        // No room to grow: the last frames give theirs to the index, so that
        // the file ends within the space it has already (which needs no
        // more of the disk), then a block short of it at each try.
        qint64 room = fileLength;
        bool written = false;
        while (kept > 0 && !written) {
            while (kept > 0 && endOf(kept) + 8 + 16 * entriesOf[kept] > room)
                --kept;
            written = writeIndex(kept);
            room = endOf(kept) - 4096;
        }
        if (written) {
            qCWarning(lcStores).noquote()
                << "Last frames of the unfinished recording cut to make room for its index:" << chunks.size() - kept
                << "of" << chunks.size() << path;
        } else {
            // No room at all: the file still plays from its chunks.
            qCWarning(lcStores).noquote() << "No index written to the unfinished recording:" << path;
            kept = chunks.size();
            file.resize(endOf(kept));
        }
    }
    const qint64 moviEnd = endOf(kept);
    for (size_t i = 0; i < kept; ++i) {
        if (chunks[i].stream < 0)
            continue;
        Stream &stream = header.streams[size_t(chunks[i].stream)];
        ++stream.chunks;
        stream.bytes += chunks[i].size;
    }

    const qint64 total = file.size();
    unsigned char value[4];
    const auto put = [&](qint64 offset, uint32_t number) {
        PutU32(value, number);
        return file.seek(offset) && file.write(reinterpret_cast<const char *>(value), 4) == 4;
    };
    uint32_t videoFrames = 0;
    double seconds = 0;
    // The first video stream's frames, as the times its key frames carry
    // tell them where the library's writer marked them: a rate the header
    // gives wrong does not stretch them.
    int firstVideo = -1;
    for (size_t i = 0; i < header.streams.size() && firstVideo < 0; ++i)
        firstVideo = header.streams[i].video && header.streams[i].rate > 0 ? int(i) : -1;
    CMediaClock clock;
    if (firstVideo >= 0) {
        const Stream &video = header.streams[size_t(firstVideo)];
        const double rate = video.scale > 0 ? double(video.rate) / video.scale : 0;
        for (size_t i = 0; i < kept; ++i) {
            if (chunks[i].stream != firstVideo)
                continue;
            if (chunks[i].timed)
                clock.Key(chunks[i].time, rate);
            else
                clock.Frame();
        }
    }
    bool ok = put(4, uint32_t(total - 8)) && put(header.moviSizeAt, uint32_t(moviEnd - header.moviSizeAt - 4));
    for (const Stream &stream : header.streams) {
        if (stream.strhAt < 0)
            continue;
        uint32_t length = stream.chunks;
        if (stream.video) {
            videoFrames = std::max(videoFrames, stream.chunks);
            if (stream.rate > 0)
                seconds = std::max(seconds, double(stream.chunks) * stream.scale / stream.rate);
        } else if (stream.blockAlign > 0) {
            length = uint32_t(stream.bytes / stream.blockAlign);
        }
        ok = ok && put(stream.strhAt + 32, length);
    }
    if (double timed = 0; clock.HasKey() && clock.Seconds(&timed))
        seconds = timed;
    ok = ok && put(header.avihAt + 16, videoFrames);
    if (header.dmlhAt >= 0)
        ok = ok && put(header.dmlhAt, videoFrames);
    file.close();
    if (result) {
        result->fileBytes = total;
        result->videoFrames = videoFrames;
        result->seconds = seconds;
    }
    if (ok && videoFrames > 0)
        Remember(path, seconds);
    return ok && videoFrames > 0;
}

} // namespace AviRepair
