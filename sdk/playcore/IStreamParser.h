// Turns the bytes of a stream input into frames. One per opened stream, used
// by the thread that feeds the port.
#pragma once

#include "MediaFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace playcore {

enum class StreamFormat;

class IStreamParser
{
public:
    virtual ~IStreamParser() = default;
    // False when the parser cannot hold the bytes (about 16 MiB waiting).
    virtual bool Push(const uint8_t *data, size_t size) = 0;
    // The next whole frame; its payload is copied into `frame`.
    virtual bool Next(MediaFrame &frame) = 0;
    virtual void Reset() = 0;
    // Bytes pushed but not yet returned as frames.
    virtual size_t Buffered() const = 0;

    static std::unique_ptr<IStreamParser> Create(StreamFormat format);
};

} // namespace playcore
