#include "CFileSource.h"

#include "CAnnexBFileSource.h"
#include "CAnnexBSplitter.h"
#include "CAvFileSource.h"
#include "CPrivateFileSource.h"
#include "CPrivateFrameSplitter.h"

#include <cstdio>

namespace playcore {

namespace {

// Whether the bytes hold the maker's private frames: two whole frames in a
// row, or one that fills them. A recording cut from a stream may begin in
// the middle of a frame, so the first head can lie well inside.
bool LooksPrivate(const uint8_t *data, size_t size)
{
    CPrivateFrameSplitter splitter;
    splitter.Push(data, size);
    CPrivateFrameSplitter::Frame frame;
    int frames = 0;
    while (frames < 2 && splitter.Next(frame))
        ++frames;
    return frames == 2 || (frames == 1 && splitter.Buffered() == 0);
}

} // namespace

int64_t CFileSource::KeyAtOrBefore(int64_t index) const
{
    if (m_keys.empty())
        return -1;
    if (index >= int64_t(m_keys.size()))
        index = int64_t(m_keys.size()) - 1;
    for (int64_t i = index; i >= 0; --i) {
        if (m_keys[size_t(i)])
            return i;
    }
    return 0; // the index starts with a key frame
}

std::unique_ptr<CFileSource> CFileSource::Open(const std::string &path, PlayError &error)
{
    error = ErrNone;
    std::FILE *probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
        error = ErrOpenFile;
        return nullptr;
    }
    // Enough for the rest of a large key frame the file may begin inside.
    std::vector<uint8_t> head(1u << 20);
    const size_t got = std::fread(head.data(), 1, head.size(), probe);
    std::fclose(probe);
    if (got == 0) {
        error = ErrFileFormat;
        return nullptr;
    }

    if (LooksPrivate(head.data(), got)) {
        auto source = std::make_unique<CPrivateFileSource>();
        if (source->Open(path, error))
            return source;
        return nullptr;
    }
    if (CAnnexBSplitter::LooksLikeAnnexB(head.data(), got)) {
        auto source = std::make_unique<CAnnexBFileSource>();
        if (source->Open(path, error))
            return source;
        return nullptr;
    }
    auto source = std::make_unique<CAvFileSource>();
    if (source->Open(path, error))
        return source;
    return nullptr;
}

} // namespace playcore
