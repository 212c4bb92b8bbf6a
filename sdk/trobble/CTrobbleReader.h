// The object behind a TROBBLE_HANDLE: a frame splitter and a picture reader,
// each with its own buffer, and the stream state that P-frames and audio
// frames inherit from the latest key frame.
#pragma once

#include "CPrivateFrameSplitter.h"
#include "Trobble.h"

#include <cstdint>
#include <mutex>

class CTrobbleReader
{
public:
    CTrobbleReader();
    ~CTrobbleReader();
    CTrobbleReader(const CTrobbleReader &) = delete;
    CTrobbleReader &operator=(const CTrobbleReader &) = delete;

    // Readers are registered while they live, so a stale or foreign handle is
    // refused instead of used.
    static CTrobbleReader *Create();
    static bool Destroy(void *handle);
    static CTrobbleReader *FromHandle(void *handle);

    bool InputData(const unsigned char *data, int length);
    const TROBBLE_FRAME_INFO *NextFrame();
    bool InputPicData(const unsigned char *data, int length);
    const TROBBLE_PICTURE_INFO *NextPicture();

private:
    std::mutex m_mutex;
    CPrivateFrameSplitter m_frames;
    CPrivateFrameSplitter m_pictures;
    TROBBLE_FRAME_INFO m_frameInfo;
    TROBBLE_PICTURE_INFO m_pictureInfo;

    // From the latest key frame of the stream.
    int m_encodeType = TROBBLE_ENCODE_UNKNOWN;
    int m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    privateframe::FrameTime m_time;
    bool m_haveKey = false;
};
