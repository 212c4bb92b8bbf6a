// The one reader of the library's AVI files: the stream headers and the
// chunks of the `movi` list as far as they reached the disk whole. The
// length of a recording (AviLength) and the closing of one its writer never
// finished (AviRepair) both walk a file through it, so a damaged or crafted
// file is read the same way on every road: a header's rate counts only
// within what a camera sends, chunk heads are read and payloads skipped, and
// nothing kept grows with the number of chunks.
#pragma once

#include "CMediaClock.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFileWindow;
class QFile;

namespace AviReader {

// Frames a second a recording's video is taken to have: the library's writer
// writes 1 to 31 (29.97 for 30), and other writers' files the player takes
// have up to 60. A header's rate outside (a scale of 0xFFFFFFFF, a frame time
// of an hour) counts as the nearest bound, so that no frame lasts longer
// than a second whatever the header claims.
constexpr double kSlowestRate = 1;
constexpr double kFastestRate = 60;
// A chunk longer than this is taken for garbage rather than a frame.
constexpr uint32_t kLargestChunk = 64u << 20;

// The sizes of the header chunks the repair writes (avih, dmlh, strh) are
// 0 where a chunk's body runs past the end of its list: its fields are read
// as they lie, but never written.
struct Stream
{
    qint64 strhAt = -1; // the strh chunk's data
    uint32_t strhSize = 0;
    qint64 strfAt = -1;
    uint32_t strfSize = 0;
    bool video = false;
    bool hevc = false;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t blockAlign = 0; // audio
};

struct Header
{
    qint64 avihAt = -1; // the avih chunk's data
    uint32_t avihSize = 0;
    qint64 dmlhAt = -1;
    uint32_t dmlhSize = 0;
    qint64 moviSizeAt = -1; // the movi list's size field
    qint64 firstChunk = -1; // just after the "movi" type
    std::vector<Stream> streams;
    int video = -1; // the first video stream
    // Its frames a second (its strh, else the avih frame time) within
    // [kSlowestRate, kFastestRate]; 0 when neither gives one.
    double rate = 0;
};

struct Chunk
{
    qint64 at = 0;
    qint64 end = 0; // just after the chunk and its padding
    uint8_t id[4] = {};
    uint32_t size = 0;
    int stream = -1; // a stream's chunk ("00dc", "01wb"); -1 for others (JUNK, LIST)
    bool key = false; // a video frame that decodes alone
    bool timed = false; // a key frame of the library's writer that carries its time
    qint64 time = 0; // that time's seconds
};

class Reader
{
public:
    // The file must be open; it is read by its descriptor.
    explicit Reader(QFile &file);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    qint64 Size() const;
    // False for a file that is no AVI or has no movi list. Lists are read
    // within their parent whatever their sizes claim, and what the header
    // says from the bytes before the first chunk alone: the file read again
    // after its chunks were cut or an index written reads the same header.
    bool ReadHeader(Header *header);
    // Calls `visit` for each chunk of the movi list that reached the disk
    // whole, in order, until it answers false; stops at the index, at bytes
    // that start no chunk and at a chunk past the file's end or longer than
    // kLargestChunk. With `stoppable`, answers false once the library ends.
    bool Walk(const Header &header, const std::function<bool(const Chunk &)> &visit, bool stoppable);

private:
    bool WalkHeader(qint64 begin, qint64 end, Header *header);

    std::unique_ptr<CFileWindow> m_window;
};

// The media length of the video chunks handed to it: as the times its key
// frames carry tell it where the library's writer marked them (CMediaClock),
// else the frames at the header's bounded rate.
class VideoLength
{
public:
    explicit VideoLength(const Header &header);
    void Add(const Chunk &chunk);
    qint64 Frames() const { return m_frames; }
    // False without a frame or a rate.
    bool Seconds(double *seconds) const;

private:
    int m_video;
    double m_rate;
    qint64 m_frames = 0;
    CMediaClock m_clock;
};

} // namespace AviReader
