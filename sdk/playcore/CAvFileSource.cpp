/*
 * Reads a container through libavformat and hands out its packets as numbered video frames and
 * unnumbered audio frames. Open picks the streams, then reads the file once to note each video
 * packet's key flag and timestamp, and finally seeks back to the start. SeekToVideo moves the
 * demuxer, which may land earlier than asked, and ReadNext uses the noted timestamps to find out
 * which frame it landed on.
 */
#include "CAvFileSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace playcore {

namespace {

// Decode time comes first because it rises in packet order even where B-frames are shown out of
// order, and ReadNext searches the noted times as a sorted list.
int64_t TimestampOf(const AVPacket *packet)
{
    return packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
}

} // namespace

// Both calls accept null pointers, so an Open that failed halfway needs no cleanup of its own.
CAvFileSource::~CAvFileSource()
{
    av_packet_free(&m_packet);
    avformat_close_input(&m_format);
}

bool CAvFileSource::Open(const std::string &path, PlayError &error)
{
    if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) {
        error = ErrFileFormat;
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        error = ErrFileFormat;
        return false;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters *par = m_format->streams[i]->codecpar;
        // A stream of another codec leaves m_video negative, so a later one can still be chosen.
        // Audio works the same way and must also be mono.
        if (m_video < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (par->codec_id == AV_CODEC_ID_H264)
                m_videoCodec = FrameCodec::H264;
            else if (par->codec_id == AV_CODEC_ID_HEVC)
                m_videoCodec = FrameCodec::H265;
            else
                continue;
            m_video = int(i);
            if (par->extradata_size > 0)
                m_extradata.assign(par->extradata, par->extradata + par->extradata_size);
        } else if (m_audio < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && par->ch_layout.nb_channels == 1) {
            if (par->codec_id == AV_CODEC_ID_PCM_ALAW)
                m_audioCodec = FrameCodec::Alaw;
            else if (par->codec_id == AV_CODEC_ID_PCM_MULAW)
                m_audioCodec = FrameCodec::Ulaw;
            else if (par->codec_id == AV_CODEC_ID_PCM_S16LE)
                m_audioCodec = FrameCodec::Pcm16;
            else
                continue;
            m_audio = int(i);
            m_sampleRate = par->sample_rate;
        }
    }
    if (m_video < 0) {
        error = ErrFileFormat;
        return false;
    }
    const AVStream *video = m_format->streams[m_video];
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    // Rounds to the nearest whole rate: 30000/1001 becomes (30000 + 500) / 1001 = 30.
    if (rate.num > 0 && rate.den > 0)
        m_frameRate = int((rate.num + rate.den / 2) / rate.den);

    // One pass over the packets: the video index from the first key frame on.
    m_packet = av_packet_alloc();
    bool seenKey = false;
    while (av_read_frame(m_format, m_packet) >= 0) {
        if (m_packet->stream_index == m_video) {
            const bool key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            seenKey = seenKey || key;
            // Both lists start at the first key frame and grow together, so a frame's number is
            // its place in either.
            if (seenKey) {
                m_keys.push_back(key);
                m_timestamps.push_back(TimestampOf(m_packet));
            }
        }
        av_packet_unref(m_packet);
    }
    m_fileSize = m_format->pb ? avio_size(m_format->pb) : 0;
    if (m_keys.empty()) {
        error = ErrFileFormat;
        return false;
    }
    // The pass above left the demuxer at the end of the file.
    return SeekToVideo(0);
}

bool CAvFileSource::SeekToVideo(int64_t keyIndex)
{
    if (keyIndex < 0 || keyIndex >= VideoCount())
        return false;
    int result = -1;
    const int64_t ts = m_timestamps[size_t(keyIndex)];
    // The backward flag asks for a key frame at or before the wanted time.
    if (ts != AV_NOPTS_VALUE)
        result = av_seek_frame(m_format, m_video, ts, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        // From the top; the frames before the wanted one are read again.
        result = av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE);
        // Zero is right here because ReadNext drops whatever precedes the first key frame, which
        // is frame 0.
        m_nextVideo = 0;
    } else {
        m_nextVideo = keyIndex;
    }
    // Decoding cannot begin on a frame that refers to pictures not read, so ReadNext waits for a
    // key frame after each seek.
    m_skipToKey = true;
    return result >= 0;
}

bool CAvFileSource::ReadNext(MediaFrame &frame)
{
    while (av_read_frame(m_format, m_packet) >= 0) {
        const int stream = m_packet->stream_index;
        if (stream == m_video) {
            const bool key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            if (m_skipToKey && !key) {
                av_packet_unref(m_packet);
                continue;
            }
            // Where the demuxer landed, by timestamp; counting when it has none.
            const int64_t ts = TimestampOf(m_packet);
            if (m_skipToKey && ts != AV_NOPTS_VALUE) {
                // Corrects the number after a seek: if frame 30 was wanted but the demuxer landed
                // on the key frame 25, its timestamp is found at place 25 and counting goes on
                // from there. Without an exact match the number set by SeekToVideo stands.
                auto it = std::lower_bound(m_timestamps.begin(), m_timestamps.end(), ts);
                if (it != m_timestamps.end() && *it == ts)
                    m_nextVideo = int64_t(it - m_timestamps.begin());
            }
            m_skipToKey = false;
            frame.kind = FrameKind::Video;
            frame.codec = m_videoCodec;
            frame.key = key;
            frame.recoveryPoint = false;
            frame.frameRate = m_frameRate;
            frame.wallTime = -1;
            frame.index = m_nextVideo++;
            frame.Assign(m_packet->data, size_t(m_packet->size));
            av_packet_unref(m_packet);
            return true;
        }
        // Audio is held back too until the key frame has come, so sound does not run ahead of the
        // first picture.
        if (stream == m_audio && !m_skipToKey) {
            frame.kind = FrameKind::Audio;
            frame.codec = m_audioCodec;
            frame.sampleRate = m_sampleRate;
            frame.index = -1;
            frame.Assign(m_packet->data, size_t(m_packet->size));
            av_packet_unref(m_packet);
            return true;
        }
        av_packet_unref(m_packet);
    }
    // The end of the file and a read error both end up here.
    return false;
}

// A position in the file, not a running total, so it falls after a seek backwards.
int64_t CAvFileSource::BytesRead() const
{
    return m_format && m_format->pb ? avio_tell(m_format->pb) : 0;
}

} // namespace playcore
