#include "CFileSource.h"

#include "CAnnexBFileSource.h"
#include "CAnnexBSplitter.h"
#include "CAvFileSource.h"
#include "CPrivateFileSource.h"
#include "CPrivateFrameHead.h"

#include <cstdio>

namespace playcore {

namespace {

// Whether the file starts with a private frame head (allowing for a short
// stretch of other bytes before it).
bool LooksPrivate(const uint8_t *data, size_t size)
{
    for (size_t at = 0; at + 4 <= size && at < 64; ++at) {
        privateframe::FrameHead head;
        if (CPrivateFrameHead::Read(data + at, size - at, head) == CPrivateFrameHead::ReadHead)
            return true;
    }
    return false;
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
    uint8_t head[4096];
    const size_t got = std::fread(head, 1, sizeof head, probe);
    std::fclose(probe);
    if (got == 0) {
        error = ErrFileFormat;
        return nullptr;
    }

    if (LooksPrivate(head, got)) {
        auto source = std::make_unique<CPrivateFileSource>();
        if (source->Open(path, error))
            return source;
        return nullptr;
    }
    if (CAnnexBSplitter::LooksLikeAnnexB(head, got)) {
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
