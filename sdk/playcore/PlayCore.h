// Shared types of the decoder core behind the three player stand-ins
// (Plimsor, PlayCtrl, dhplay). Each player exports its own C names and maps
// them onto CPlayPort; the core itself exports nothing.
#pragma once

#include <cstdint>

namespace playcore {

// Last error of a port. The players publish the same numbers under their own names.
enum PlayError {
    ErrNone = 0,
    ErrBadPort = 1, // port number out of range
    ErrBadArgument = 2, // null pointer, negative length, value out of range
    ErrOrder = 3, // the call does not fit the port's state (not opened, not playing...)
    ErrBufferFull = 4, // the stream buffer cannot take the data now
    ErrOpenFile = 5, // the file cannot be opened or created
    ErrFileFormat = 6, // the file holds no stream the player knows
    ErrDecode = 7, // the decoder cannot be opened
    ErrNoPicture = 8, // nothing decoded yet
    ErrWriteFile = 9, // writing a file failed
    ErrNotSupported = 10, // not for this kind of input (e.g. a live stream)
    ErrMemory = 11,
    ErrBusy = 12, // the one instance (capture) is already running
};

// What a port's stream input carries.
enum class StreamFormat {
    Private, // the maker's private frames (PrivateFrame.h)
    AnnexB, // a bare H.264 / H.265 elementary stream, access units with start codes
};

// Buffers ResetBuffer can empty.
enum ResetKind {
    ResetSource = 1, // stream input not yet decoded
    ResetAudio = 2, // sound waiting for the audio device
    ResetPictures = 3, // a decoded picture waiting to be painted
};

// Stream open modes.
enum OpenMode {
    ModeRealTime = 0, // live: show each picture as soon as it is decoded
    ModeFile = 1, // playback: paced by the frame rate, speed steps and back-pressure
};

// Player options (the maker's option call).
enum PlayerParam {
    ParamKeepAspect = 0, // non-zero: letter-box the picture instead of filling the window
    ParamRender = 1, // non-zero (default): the player paints into its window
};

// Callbacks. User values are pointer-sized; they run on the port's play thread.
// painter is a QPainter* over the picture as it will be shown.
typedef void (*DrawCallback)(int port, void *painter, intptr_t user);
// A decoded picture as packed I420 (Y, then U, then V, no padding).
typedef void (*DecodeCallback)(
    int port, const unsigned char *yuv, int size, int width, int height, int timeStampMs, int type, intptr_t user);
// An information frame's payload (kind 4 fisheye lens values, kind 8 display rectangles).
typedef void (*InfoCallback)(int port, int length, int kind, const unsigned char *data, int reserved, intptr_t user);
// End of a played file; index of a file complete.
typedef void (*FileCallback)(int port, void *user);

constexpr int kDecodeTypeI420 = 3; // the type value of DecodeCallback

// Statistics of a port (the players' statistics records have this layout).
struct PlayStatistics
{
    int32_t frameRate; // pictures shown in the last full second
    int32_t bitRateKbps; // input of the last full second
    int32_t width; // decoded picture
    int32_t height;
    int64_t inputBytes; // since the stream or file was opened
    int64_t decodedFrames;
    int64_t shownFrames; // handed to the window (or drawn without one)
    int64_t paintedFrames; // pictures painted by the window, each once
    int64_t droppedFrames; // decoded or queued but never shown
    int32_t paintedWidth; // size of the last painted picture
    int32_t paintedHeight;
};

static_assert(sizeof(PlayStatistics) == 64, "statistics record is 64 bytes");

} // namespace playcore
