/*
 * Turns whole private frames into the MediaFrames the port plays. After each Push, Next is called
 * until it returns false, and frames that ToMediaFrame refuses are skipped on the way. KeyState
 * links the frames: a key frame writes it and later video reads it. The file source calls
 * ToMediaFrame with a state of its own, so files and streams follow the same rules.
 */
#include "CPrivateStreamParser.h"

#include <ctime>

using namespace privateframe;

namespace playcore {

int64_t CPrivateStreamParser::WallTime(const FrameTime &time)
{
    std::tm tm {};
    // The tm structure counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // A negative value lets mktime work out whether daylight saving applied at that time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    return t == std::time_t(-1) ? -1 : int64_t(t);
}

bool CPrivateStreamParser::ToMediaFrame(const CPrivateFrameSplitter::Frame &in, KeyState &state, MediaFrame &frame)
{
    const FrameHead &head = in.head;
    const uint8_t *payload = in.data + in.headSize;
    const size_t length = in.size - in.headSize;
    // A caller may hand in the same frame again, so values left by an earlier frame are cleared
    // before the branches set their own.
    frame.infoKind = 0;
    frame.sampleRate = 0;
    frame.key = false;
    frame.recoveryPoint = false;
    frame.width = 0;
    frame.height = 0;
    switch (head.kind) {
    case KindKey:
        // A refused picture leaves the state untouched, so video after it still decodes with the
        // earlier codec.
        if (head.encodeType == EncodeH264)
            state.codec = FrameCodec::H264;
        else if (head.encodeType == EncodeH265)
            state.codec = FrameCodec::H265;
        else
            return false; // pictures of a picture download
        state.frameRate = head.frameRate;
        state.wallTime = WallTime(head.time);
        frame.kind = FrameKind::Video;
        frame.key = true;
        frame.width = head.width;
        frame.height = head.height;
        break;
    case KindVideo:
        if (state.codec == FrameCodec::Unknown)
            return false;
        frame.kind = FrameKind::Video;
        break;
    // Audio and information need no key frame, so both return before the shared video part below.
    case KindAudio:
        if (head.audioCodec == kAudioCodecAlaw)
            frame.codec = FrameCodec::Alaw;
        else if (head.audioCodec == 0x0A)
            frame.codec = FrameCodec::Ulaw;
        else
            return false;
        frame.kind = FrameKind::Audio;
        frame.sampleRate = kAudioSampleRate;
        frame.Assign(payload, length);
        return true;
    case KindInfo:
        frame.kind = FrameKind::Info;
        frame.codec = FrameCodec::Unknown;
        frame.infoKind = head.infoKind;
        frame.Assign(payload, length);
        return true;
    }
    // Video between two key frames carries the time of the first: a key frame at 12:00:00 gives
    // the same second to the frames up to the next key.
    frame.codec = state.codec;
    frame.frameRate = state.frameRate;
    frame.wallTime = state.wallTime;
    frame.Assign(payload, length);
    return true;
}

bool CPrivateStreamParser::Push(const uint8_t *data, size_t size)
{
    return m_splitter.Push(data, size);
}

bool CPrivateStreamParser::Next(MediaFrame &frame)
{
    CPrivateFrameSplitter::Frame in;
    while (m_splitter.Next(in)) {
        // Whatever depended on lost bytes cannot be decoded: wait for a key frame.
        if (in.gapBefore && in.head.kind == KindVideo)
            m_state.codec = FrameCodec::Unknown;
        if (ToMediaFrame(in, m_state, frame))
            return true;
    }
    return false;
}

void CPrivateStreamParser::Reset()
{
    m_splitter.Reset();
    m_state = KeyState();
}

} // namespace playcore
