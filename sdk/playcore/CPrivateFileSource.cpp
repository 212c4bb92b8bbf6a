/*
 * Plays a recording through an index built once. Open scans the whole file and notes the offset
 * and size of the frames from the first key frame on, and ReadNext then reads them back one at a
 * time at m_cursor. SeekToVideo only moves that cursor and clears the key state, so Open must have
 * succeeded before either is called.
 */
#include "CPrivateFileSource.h"

#include "CPrivateFrameHead.h"
#include "CPrivateFrameSplitter.h"

using namespace privateframe;

namespace playcore {

CPrivateFileSource::~CPrivateFileSource()
{
    if (m_file)
        std::fclose(m_file);
}

bool CPrivateFileSource::Open(const std::string &path, PlayError &error)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        error = ErrOpenFile;
        return false;
    }

    // One pass over the file: where each frame lies, and which video frames are keys.
    CPrivateFrameSplitter splitter;
    std::vector<uint8_t> chunk(1 << 20);
    int64_t pushed = 0;
    bool seenKey = false;
    for (;;) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), m_file);
        if (got > 0) {
            splitter.Push(chunk.data(), got);
            pushed += int64_t(got);
        }
        CPrivateFrameSplitter::Frame frame;
        while (splitter.Next(frame)) {
            // Whatever the splitter still buffers lies behind this frame, which gives its place in
            // the file. With 1000 bytes pushed, 300 still buffered and a frame of 200, the frame
            // ends at 700 and starts at 500.
            const int64_t end = pushed - int64_t(splitter.Buffered());
            const int64_t offset = end - int64_t(frame.size);
            const FrameHead &head = frame.head;
            const bool video = head.kind == KindKey || head.kind == KindVideo;
            if (head.kind == KindKey && head.encodeType != EncodeH264 && head.encodeType != EncodeH265)
                continue; // pictures
            if (head.kind == KindKey) {
                seenKey = true;
                if (m_frameRate == 0)
                    m_frameRate = head.frameRate;
            }
            if (!seenKey)
                continue;
            Entry entry { offset, uint32_t(frame.size), -1 };
            if (video) {
                entry.video = int64_t(m_keys.size());
                m_keys.push_back(head.kind == KindKey);
                m_videoEntry.push_back(m_entries.size());
            }
            m_entries.push_back(entry);
        }
        // A short read ends the scan, but only after the loop above has taken the frames it
        // completed.
        if (got < chunk.size())
            break;
    }
    m_fileSize = pushed;
    if (m_keys.empty()) {
        error = ErrFileFormat;
        return false;
    }
    return SeekToVideo(0);
}

bool CPrivateFileSource::SeekToVideo(int64_t keyIndex)
{
    if (keyIndex < 0 || keyIndex >= VideoCount())
        return false;
    // With entries key, audio, video, audio, info, key, a seek to video 2 starts at entry 5 and
    // steps back to entry 3.
    size_t at = m_videoEntry[size_t(keyIndex)];
    // Audio and information frames written just before the key frame go with it.
    while (at > 0 && m_entries[at - 1].video < 0)
        --at;
    if (keyIndex == 0)
        at = 0;
    m_cursor = at;
    // The old position's codec must not carry over. If keyIndex names a frame that is not a key,
    // ReadNext skips video until the next key frame.
    m_state = CPrivateStreamParser::KeyState();
    return true;
}

bool CPrivateFileSource::ReadNext(MediaFrame &frame)
{
    while (m_cursor < m_entries.size()) {
        const Entry &entry = m_entries[m_cursor++];
        m_read.resize(entry.size);
        if (m_filePos != entry.offset && std::fseek(m_file, long(entry.offset), SEEK_SET) != 0)
            return false;
        // Unknown until the read succeeds, so after a failure the next call seeks instead of
        // trusting a stale position.
        m_filePos = -1;
        if (std::fread(m_read.data(), 1, entry.size, m_file) != entry.size)
            return false;
        m_filePos = entry.offset + entry.size;
        // This is a position in the file, not a running total, so it drops back after a seek to an
        // earlier frame.
        m_bytesRead = m_filePos;

        CPrivateFrameSplitter::Frame in;
        if (CPrivateFrameHead::Read(m_read.data(), m_read.size(), in.head) != CPrivateFrameHead::ReadHead)
            continue;
        in.data = m_read.data();
        in.size = m_read.size();
        in.headSize = CPrivateFrameHead::HeadSize(in.head.kind);
        if (!CPrivateStreamParser::ToMediaFrame(in, m_state, frame))
            continue;
        frame.index = entry.video;
        return true;
    }
    return false;
}

} // namespace playcore
