/*
 * Indexes a bare elementary stream once and then serves its pictures by number. Open runs the
 * whole file through a CAnnexBSplitter and keeps an offset, size and key flag per unit, not the
 * bytes. SeekToVideo only moves m_cursor, and ReadNext fetches that entry's bytes from the file.
 */
#include "CAnnexBFileSource.h"

#include "CAnnexBSplitter.h"

namespace playcore {

CAnnexBFileSource::~CAnnexBFileSource()
{
    if (m_file)
        std::fclose(m_file);
}

bool CAnnexBFileSource::Open(const std::string &path, PlayError &error)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        error = ErrOpenFile;
        return false;
    }
    CAnnexBSplitter splitter;
    std::vector<uint8_t> chunk(1 << 20);
    int64_t total = 0;
    bool seenKey = false;
    for (;;) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), m_file);
        total += int64_t(got);
        if (got > 0)
            splitter.Push(chunk.data(), got);
        // A short read marks the end. A file of exactly 1 MiB gets there on a second pass with got
        // 0, which pushes nothing but still flushes out the last picture.
        if (got < chunk.size())
            splitter.Flush();
        CAnnexBSplitter::Unit unit;
        while (splitter.Next(unit)) {
            seenKey = seenKey || unit.key;
            // Units before the first key are dropped, so entry 0 is a key frame.
            if (!seenKey)
                continue;
            m_entries.push_back({ int64_t(unit.offset), uint32_t(unit.size) });
            m_keys.push_back(unit.key);
        }
        if (got < chunk.size())
            break;
    }
    m_codec = splitter.Codec();
    m_fileSize = total;
    if (m_keys.empty()) {
        error = ErrFileFormat;
        return false;
    }
    return SeekToVideo(0);
}

bool CAnnexBFileSource::SeekToVideo(int64_t keyIndex)
{
    if (keyIndex < 0 || keyIndex >= VideoCount())
        return false;
    m_cursor = size_t(keyIndex);
    return true;
}

bool CAnnexBFileSource::ReadNext(MediaFrame &frame)
{
    if (m_cursor >= m_entries.size())
        return false;
    const Entry &entry = m_entries[m_cursor];
    uint8_t *out = frame.Resize(entry.size);
    // Adjacent entries need no seek: 1000 bytes read at offset 0 leave m_filePos at 1000, where
    // the next entry begins.
    if (m_filePos != entry.offset && std::fseek(m_file, long(entry.offset), SEEK_SET) != 0)
        return false;
    // Stays unknown if the read fails, which forces a seek next time.
    m_filePos = -1;
    if (std::fread(out, 1, entry.size, m_file) != entry.size)
        return false;
    m_filePos = entry.offset + entry.size;
    m_bytesRead = m_filePos;
    frame.kind = FrameKind::Video;
    frame.codec = m_codec;
    frame.key = m_keys[m_cursor];
    frame.recoveryPoint = false;
    frame.frameRate = 0;
    frame.sampleRate = 0;
    frame.infoKind = 0;
    frame.wallTime = -1;
    frame.width = 0;
    frame.height = 0;
    frame.index = int64_t(m_cursor);
    ++m_cursor;
    return true;
}

} // namespace playcore
