// A recorded file as the play thread reads it: frames in file order, and an
// index of the video frames for positions, seeks and stepping back.
//
// Open() recognises the file by its content: the maker's private frames
// (".h264" / ".h265" recordings), a bare Annex B stream (a vendor player's
// recording, with or without a 40-byte head), or anything libavformat reads
// (".avi"). Opening scans the whole file once to build the index.
//
// Not thread-safe: one thread at a time.
#pragma once

#include "MediaFrame.h"
#include "PlayCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace playcore {

class CFileSource
{
public:
    virtual ~CFileSource() = default;

    static std::unique_ptr<CFileSource> Open(const std::string &path, PlayError &error);

    // Video frames in the file, from its first key frame on.
    int64_t VideoCount() const { return int64_t(m_keys.size()); }
    // The last key frame at or before video frame `index`.
    int64_t KeyAtOrBefore(int64_t index) const;
    // Nominal frame rate; 0 when the file does not say.
    int FrameRate() const { return m_frameRate; }
    // Codec set-up bytes the container carries (AVI with avcC), else empty.
    const std::vector<uint8_t> &Extradata() const { return m_extradata; }
    int64_t FileSize() const { return m_fileSize; }

    // The next ReadNext returns video frame `keyIndex` (a key frame) or the
    // audio and information frames stored right before it.
    virtual bool SeekToVideo(int64_t keyIndex) = 0;
    // The next frame; false at the end of the file or on a read error.
    // Video frames carry their index.
    virtual bool ReadNext(MediaFrame &frame) = 0;
    // Bytes of the file read so far (for progress).
    virtual int64_t BytesRead() const = 0;

protected:
    std::vector<bool> m_keys; // per video frame
    int m_frameRate = 0;
    std::vector<uint8_t> m_extradata;
    int64_t m_fileSize = 0;
};

} // namespace playcore
