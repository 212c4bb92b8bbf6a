// A file holding a bare H.264 / H.265 elementary stream, as the vendor
// players' recordings are written (a leading container head is skipped).
#pragma once

#include "CFileSource.h"

#include <cstdio>

namespace playcore {

class CAnnexBFileSource : public CFileSource
{
public:
    ~CAnnexBFileSource() override;
    bool Open(const std::string &path, PlayError &error);

    bool SeekToVideo(int64_t keyIndex) override;
    bool ReadNext(MediaFrame &frame) override;
    int64_t BytesRead() const override { return m_bytesRead; }

private:
    struct Entry
    {
        int64_t offset;
        uint32_t size;
    };

    std::FILE *m_file = nullptr;
    FrameCodec m_codec = FrameCodec::Unknown;
    std::vector<Entry> m_entries; // one per video frame
    size_t m_cursor = 0;
    int64_t m_bytesRead = 0;
    int64_t m_filePos = -1; // where the file stands; -1 unknown
};

} // namespace playcore
