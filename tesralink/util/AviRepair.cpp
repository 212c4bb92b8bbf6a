#include "AviRepair.h"

#include "AviReader.h"
#include "LogCategories.h"
#include "platform/PathBytes.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kKeyFlag = 0x10;
constexpr int kMaxStreams = 8;
// Index entries written at once.
constexpr size_t kIndexBlock = 4096;

void PutU32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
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
    AviReader::Header header;
    {
        AviReader::Reader reader(file);
        if (!reader.ReadHeader(&header))
            return false;
    }
    if (header.avihAt < 0 || header.streams.empty() || int(header.streams.size()) > kMaxStreams) {
        qCWarning(lcStores).noquote() << "Unfinished recording has no usable header:" << path;
        return false;
    }
    const qint64 moviType = header.firstChunk - 4;

    // The chunks are walked again for each step rather than kept: a file of
    // millions of empty chunks costs no more memory than one of a few.
    // `visit` sees the first `kept` chunks (all with -1).
    const auto walk = [&](qint64 kept, const std::function<void(const AviReader::Chunk &)> &visit) {
        AviReader::Reader reader(file);
        qint64 seen = 0;
        reader.Walk(
            header,
            [&](const AviReader::Chunk &chunk) {
                if (kept >= 0 && seen >= kept)
                    return false;
                ++seen;
                visit(chunk);
                return true;
            },
            false);
    };
    // How far the first `kept` chunks reach, and their index entries.
    struct Span
    {
        qint64 chunks = 0;
        qint64 end = 0;
        qint64 entries = 0;
    };
    const auto spanOf = [&](qint64 kept, qint64 room) {
        Span span;
        span.end = header.firstChunk;
        walk(kept, [&](const AviReader::Chunk &chunk) {
            const qint64 entries = span.entries + (chunk.stream >= 0 ? 1 : 0);
            // With a room, only what fits with its index in it.
            if (room >= 0 && chunk.end + 8 + 16 * entries > room)
                room = -2;
            if (room == -2)
                return;
            ++span.chunks;
            span.end = chunk.end;
            span.entries = entries;
        });
        return span;
    };
    // The index of the span's chunks after them, and the file ended there.
    const auto writeIndex = [&](const Span &span) {
        unsigned char head[8];
        std::memcpy(head, "idx1", 4);
        PutU32(head + 4, uint32_t(16 * span.entries));
        bool ok = file.seek(span.end) && file.write(reinterpret_cast<const char *>(head), 8) == 8;
        std::vector<unsigned char> block;
        block.reserve(16 * kIndexBlock);
        const auto flush = [&] {
            ok = ok
                && file.write(reinterpret_cast<const char *>(block.data()), qint64(block.size()))
                    == qint64(block.size());
            block.clear();
        };
        walk(span.chunks, [&](const AviReader::Chunk &chunk) {
            if (chunk.stream < 0 || !ok)
                return;
            unsigned char entry[16];
            std::memcpy(entry, chunk.id, 4);
            PutU32(entry + 4, chunk.key ? kKeyFlag : 0);
            PutU32(entry + 8, uint32_t(chunk.at - moviType));
            PutU32(entry + 12, chunk.size);
            block.insert(block.end(), entry, entry + sizeof(entry));
            if (block.size() >= 16 * kIndexBlock)
                flush();
        });
        flush();
        return ok && file.resize(span.end + 8 + 16 * span.entries);
    };
    const Span all = spanOf(-1, -1);
    Span span = all;
    if (!writeIndex(span)) {
        // No room to grow: the last frames give theirs to the index, so that
        // the file ends within the space it has already (which needs no
        // more of the disk), then a block short of it at each try.
        qint64 room = fileLength;
        bool written = false;
        while (!written && room > header.firstChunk) {
            span = spanOf(-1, room);
            if (span.chunks == 0)
                break;
            written = writeIndex(span);
            room = span.end - 4096;
        }
        if (written) {
            qCWarning(lcStores).noquote()
                << "Last frames of the unfinished recording cut to make room for its index:" << all.chunks - span.chunks
                << "of" << all.chunks << path;
        } else {
            // No room at all: the file still plays from its chunks.
            qCWarning(lcStores).noquote() << "No index written to the unfinished recording:" << path;
            span = all;
            file.resize(all.end);
        }
    }

    // What the kept chunks hold, stream by stream.
    std::vector<uint32_t> chunksOf(header.streams.size(), 0);
    std::vector<uint64_t> bytesOf(header.streams.size(), 0);
    AviReader::VideoLength length(header);
    walk(span.chunks, [&](const AviReader::Chunk &chunk) {
        if (chunk.stream < 0)
            return;
        ++chunksOf[size_t(chunk.stream)];
        bytesOf[size_t(chunk.stream)] += chunk.size;
        length.Add(chunk);
    });

    const qint64 total = file.size();
    unsigned char value[4];
    const auto put = [&](qint64 offset, uint32_t number) {
        PutU32(value, number);
        return file.seek(offset) && file.write(reinterpret_cast<const char *>(value), 4) == 4;
    };
    // A count goes only where its chunk holds the field, and the chunk's
    // whole body lies inside its list and before the movi list: a header
    // chunk shorter than its kind, or one running past its list (a crafted or
    // foreign file), would otherwise have what follows overwritten (the next
    // chunk's head, the movi list's head, the first frame's size) and the
    // file would read less than before.
    const auto putField = [&](qint64 chunkAt, uint32_t chunkSize, uint32_t field, uint32_t number) {
        return chunkSize < field + 4 || chunkAt + qint64(chunkSize) > header.moviSizeAt - 4
            || put(chunkAt + field, number);
    };
    uint32_t videoFrames = 0;
    bool ok = put(4, uint32_t(total - 8)) && put(header.moviSizeAt, uint32_t(span.end - header.moviSizeAt - 4));
    for (size_t i = 0; i < header.streams.size(); ++i) {
        const AviReader::Stream &stream = header.streams[i];
        if (stream.strhAt < 0)
            continue;
        uint32_t frames = chunksOf[i];
        if (stream.video)
            videoFrames = std::max(videoFrames, chunksOf[i]);
        else if (stream.blockAlign > 0)
            frames = uint32_t(bytesOf[i] / stream.blockAlign);
        ok = ok && putField(stream.strhAt, stream.strhSize, 32, frames);
    }
    double seconds = 0;
    if (!length.Seconds(&seconds))
        seconds = 0;
    ok = ok && putField(header.avihAt, header.avihSize, 16, videoFrames);
    if (header.dmlhAt >= 0)
        ok = ok && putField(header.dmlhAt, header.dmlhSize, 0, videoFrames);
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
