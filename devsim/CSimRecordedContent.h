// The content of one recording (or picture) as the device plays it: its
// private-format frames in order, each with its time from the file's begin.
// An encoder thread appends the frames and finishes it; readers on other
// threads take the frames that are there. A frame never changes once it is
// there, so a pointer from At() stays good for as long as the content lives.
#pragma once

#include "CSimRecordings.h"
#include "PrivateFrame.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct SimRecordedFrame
{
    privateframe::FrameKind kind = privateframe::KindVideo;
    int32_t ms = 0; // from the file's begin
    std::vector<uint8_t> bytes; // head and payload
};

class CSimRecordedContent
{
public:
    explicit CSimRecordedContent(const SimRecordingFile &file)
        : m_file(file)
    { }

    const SimRecordingFile &File() const { return m_file; }

    // Encoder side. Append returns whether a reader asked to be told.
    bool Append(SimRecordedFrame &&frame);
    void Finish(const std::string &error);

    // Reader side, any thread.
    size_t Count() const;
    const SimRecordedFrame *At(size_t index) const;
    bool Complete() const;
    std::string Error() const;
    // Bytes of all frames (final once complete).
    uint64_t Bytes() const;
    // SHA-256 (hex) of what a download of the file sends: every frame, or a
    // picture's JPEG bytes without its head. Empty until complete.
    QString Digest() const;
    // The next Append or Finish reports that a reader waits.
    void Want() { m_wanted.store(true); }

    // Index of the first frame a decoder can start with at or before `ms`:
    // the key frame (with the information frames right before it). Needs the
    // frames up to `ms`; nothing when they are not all there yet.
    bool StartAt(int32_t ms, size_t &index) const;

private:
    const SimRecordingFile m_file;
    mutable std::mutex m_lock;
    std::deque<SimRecordedFrame> m_frames;
    uint64_t m_bytes = 0;
    bool m_complete = false;
    std::string m_error;
    QString m_digest;
    std::atomic<bool> m_wanted { false };
};
