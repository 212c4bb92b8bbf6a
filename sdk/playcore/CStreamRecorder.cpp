/*
 * Records a stream to one of two outputs chosen by path: a raw file that WriteInput fills, or an
 * AVI muxer that WriteFrame fills. Each writer ignores calls meant for the other output, so a
 * caller can feed both.
 */
#include "CStreamRecorder.h"

#include <cctype>

namespace playcore {

CStreamRecorder::~CStreamRecorder()
{
    Stop();
}

bool CStreamRecorder::IsAviPath(const std::string &path)
{
    if (path.size() < 4)
        return false;
    // The dot must be fourth from the end: "cam.AVI" matches, "camavi" does not.
    const std::string tail = path.substr(path.size() - 4);
    return tail[0] == '.' && std::tolower(tail[1]) == 'a' && std::tolower(tail[2]) == 'v'
        && std::tolower(tail[3]) == 'i';
}

PlayError CStreamRecorder::Start(const std::string &path, bool withAudio)
{
    if (IsRecording())
        return ErrOrder;
    if (path.empty())
        return ErrBadArgument;
    // Stop leaves this flag set, so Failed() still answers after a recording ends, until the next
    // Start.
    m_failed = false;
    if (IsAviPath(path)) {
        auto avi = std::make_unique<CAviMuxer>();
        // Opened through a local, so a failure leaves m_avi null and IsRecording() false.
        if (!avi->Open(path, withAudio))
            return ErrOpenFile;
        m_avi = std::move(avi);
        return ErrNone;
    }
    m_file = std::fopen(path.c_str(), "wb");
    return m_file ? ErrNone : ErrOpenFile;
}

bool CStreamRecorder::Stop()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        return true;
    }
    if (m_avi) {
        m_avi->Close(); // an AVI that never got a key frame is removed
        m_avi.reset();
        return true;
    }
    return false;
}

void CStreamRecorder::WriteInput(const uint8_t *data, size_t size)
{
    if (m_file && !m_failed && std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
}

void CStreamRecorder::WriteFrame(const MediaFrame &frame)
{
    if (!m_avi || m_failed)
        return;
    bool ok = true;
    if (frame.kind == FrameKind::Video)
        ok = m_avi->WriteVideo(frame);
    else if (frame.kind == FrameKind::Audio)
        ok = m_avi->WriteAudio(frame);
    if (!ok)
        m_failed = true;
}

} // namespace playcore
