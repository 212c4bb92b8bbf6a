#include "CTrobbleReader.h"

#include <cstring>
#include <new>
#include <unordered_set>

using namespace privateframe;

namespace {

std::mutex &RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const void *> &Registry()
{
    static std::unordered_set<const void *> live;
    return live;
}

void SetTime(const FrameTime &time, int &year, int &month, int &day, int &hour, int &minute, int &second)
{
    year = time.year;
    month = time.month;
    day = time.day;
    hour = time.hour;
    minute = time.minute;
    second = time.second;
}

} // namespace

CTrobbleReader::CTrobbleReader()
{
    std::memset(&m_frameInfo, 0, sizeof(m_frameInfo));
    std::memset(&m_pictureInfo, 0, sizeof(m_pictureInfo));
}

CTrobbleReader::~CTrobbleReader() = default;

CTrobbleReader *CTrobbleReader::Create()
{
    CTrobbleReader *reader = new (std::nothrow) CTrobbleReader;
    if (!reader)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(reader);
    return reader;
}

bool CTrobbleReader::Destroy(void *handle)
{
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (!handle || Registry().erase(handle) == 0)
            return false;
    }
    delete static_cast<CTrobbleReader *>(handle);
    return true;
}

CTrobbleReader *CTrobbleReader::FromHandle(void *handle)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return handle && Registry().count(handle) ? static_cast<CTrobbleReader *>(handle) : nullptr;
}

bool CTrobbleReader::InputData(const unsigned char *data, int length)
{
    if (!data || length < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.Push(data, size_t(length));
}

bool CTrobbleReader::InputPicData(const unsigned char *data, int length)
{
    if (!data || length < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pictures.Push(data, size_t(length));
}

const TROBBLE_FRAME_INFO *CTrobbleReader::NextFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CPrivateFrameSplitter::Frame frame;
    if (!m_frames.Next(frame))
        return nullptr;

    const FrameHead &head = frame.head;
    TROBBLE_FRAME_INFO &info = m_frameInfo;
    std::memset(&info, 0, sizeof(info));
    info.pData = frame.data;
    info.nLength = int(frame.size);
    info.nHeadLength = int(frame.headSize);
    info.nPayloadLength = int(head.length);
    info.nContinuous = frame.gapBefore && head.kind != KindKey ? 0 : 1;

    switch (head.kind) {
    case KindKey:
        m_haveKey = true;
        m_encodeType = head.encodeType;
        m_frameRate = head.frameRate;
        m_width = head.width;
        m_height = head.height;
        m_time = head.time;
        info.nType = TROBBLE_FRAME_VIDEO;
        info.nSubType = TROBBLE_VIDEO_KEY;
        info.nEncodeType = m_encodeType;
        break;
    case KindVideo:
        info.nType = TROBBLE_FRAME_VIDEO;
        info.nSubType = TROBBLE_VIDEO_P;
        info.nEncodeType = m_encodeType;
        break;
    case KindAudio:
        info.nType = TROBBLE_FRAME_AUDIO;
        info.nEncodeType = head.audioCodec;
        info.nAudioChannels = 1;
        info.nAudioBits = 16;
        info.nAudioSampleRate = head.audioRate == kAudioRate8000 ? kAudioSampleRate : 0;
        break;
    case KindInfo:
        info.nType = TROBBLE_FRAME_OTHER;
        info.nSubType = head.infoKind;
        break;
    }
    info.nFrameRate = m_frameRate;
    info.nWidth = m_width;
    info.nHeight = m_height;
    if (m_haveKey)
        SetTime(m_time, info.nYear, info.nMonth, info.nDay, info.nHour, info.nMinute, info.nSecond);
    return &info;
}

const TROBBLE_PICTURE_INFO *CTrobbleReader::NextPicture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CPrivateFrameSplitter::Frame frame;
    while (m_pictures.Next(frame)) {
        const FrameHead &head = frame.head;
        if (head.kind != KindKey || head.encodeType != EncodeJpeg)
            continue;
        TROBBLE_PICTURE_INFO &info = m_pictureInfo;
        std::memset(&info, 0, sizeof(info));
        info.pData = frame.data + frame.headSize;
        info.nLength = int(head.length);
        info.nWidth = head.width;
        info.nHeight = head.height;
        SetTime(head.time, info.nYear, info.nMonth, info.nDay, info.nHour, info.nMinute, info.nSecond);
        return &info;
    }
    return nullptr;
}
