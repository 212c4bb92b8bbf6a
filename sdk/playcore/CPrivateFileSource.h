// A file of the maker's private frames (a local ".h264" / ".h265" recording).
#pragma once

#include "CFileSource.h"
#include "CPrivateStreamParser.h"

#include <cstdio>

namespace playcore {

class CPrivateFileSource : public CFileSource
{
public:
    ~CPrivateFileSource() override;
    bool Open(const std::string &path, PlayError &error);

    bool SeekToVideo(int64_t keyIndex) override;
    bool ReadNext(MediaFrame &frame) override;
    int64_t BytesRead() const override { return m_bytesRead; }

private:
    struct Entry
    {
        int64_t offset;
        uint32_t size; // head and payload
        int64_t video; // video frame index, -1 for other frames
    };

    std::FILE *m_file = nullptr;
    std::vector<Entry> m_entries; // every frame from the first key frame on
    std::vector<size_t> m_videoEntry; // video index -> entry
    size_t m_cursor = 0;
    int64_t m_bytesRead = 0;
    int64_t m_filePos = -1; // where the file stands; -1 unknown
    CPrivateStreamParser::KeyState m_state;
    std::vector<uint8_t> m_read;
};

} // namespace playcore
