// A player's own recording of the stream it is fed: a path ending in ".avi"
// (any case) becomes an AVI file written frame by frame from the first key
// frame (or recovery point of a stream without IDR pictures) on; any other
// path gets the input byte for byte.
//
// Not thread-safe: the port serialises it under its record lock.
#pragma once

#include "CAviMuxer.h"
#include "PlayCore.h"

#include <cstdio>
#include <memory>
#include <string>

namespace playcore {

class CStreamRecorder
{
public:
    ~CStreamRecorder(); // Stop()

    // withAudio: the stream can carry audio (the maker's private frames).
    PlayError Start(const std::string &path, bool withAudio);
    // True when a recording was open (and is now closed).
    bool Stop();
    bool IsRecording() const { return m_file || m_avi; }
    // A write to the recording's file failed (a full disk): it writes no
    // more until it is stopped.
    bool Failed() const { return m_failed; }

    void WriteInput(const uint8_t *data, size_t size);
    void WriteFrame(const MediaFrame &frame);

    static bool IsAviPath(const std::string &path);

private:
    std::FILE *m_file = nullptr;
    std::unique_ptr<CAviMuxer> m_avi;
    bool m_failed = false;
};

} // namespace playcore
