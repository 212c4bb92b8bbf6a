/*
 * Feeds the collected blocks, in order, through one Trobble reader and records a Frame for each
 * frame that comes out. Video from the first key frame on also goes through a libavcodec decoder,
 * which reports picture sizes back through a callback. All this happens in the constructor; the
 * other methods only read the finished results.
 */
#include "CStreamAnalysis.h"

#include "Trobble.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <memory>

namespace {

// Owns a codec context plus one packet and one frame reused by each Decode call. If the codec is
// missing or does not open, the context stays null and Decode returns -1.
class Decoder
{
public:
    explicit Decoder(AVCodecID id)
    {
        const AVCodec *codec = avcodec_find_decoder(id);
        if (!codec) {
            return;
        }
        m_context = avcodec_alloc_context3(codec);
        // One thread rules out frame threading, which would hold pictures back for later packets.
        m_context->thread_count = 1;
        if (avcodec_open2(m_context, codec, nullptr) < 0) {
            avcodec_free_context(&m_context);
        }
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~Decoder()
    {
        avcodec_free_context(&m_context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // The pictures that came out, or -1 when the decoder refused the packet.
    template <typename OnPicture> int Decode(const uint8_t *data, int size, OnPicture onPicture)
    {
        if (!m_context || av_new_packet(m_packet, size) < 0) {
            return -1;
        }
        // The copy gives the decoder the zeroed padding that libavcodec needs after the data,
        // which the caller's buffer does not promise.
        memcpy(m_packet->data, data, static_cast<size_t>(size));
        const int sent = avcodec_send_packet(m_context, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0) {
            return -1;
        }
        int count = 0;
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            ++count;
            // A picture decoded with errors counts as a refusal and is not passed on.
            if (m_frame->decode_error_flags != 0) {
                return -1;
            }
            onPicture(m_frame->width, m_frame->height);
        }
        return count;
    }

private:
    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
};

} // namespace

CStreamAnalysis::CStreamAnalysis(const std::vector<CLiveCollector::Block> &blocks)
{
    TROBBLE_HANDLE reader = Trobble_Create(nullptr);
    std::unique_ptr<Decoder> decoder;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<uint8_t> &bytes = blocks[i].bytes;
        Trobble_InputData(reader, bytes.data(), static_cast<int>(bytes.size()));
        int framesOfBlock = 0;
        // Drained before the next block goes in, so a frame is credited to the block that
        // completed it.
        while (const TROBBLE_FRAME_INFO *info = Trobble_GetNextFrame(reader)) {
            ++framesOfBlock;
            Frame frame;
            frame.block = i;
            frame.type = info->nType;
            frame.subType = info->nSubType;
            frame.encodeType = info->nEncodeType;
            frame.continuous = info->nContinuous;
            frame.width = info->nWidth;
            frame.height = info->nHeight;
            frame.frameRate = info->nFrameRate;
            frame.year = info->nYear;
            frame.month = info->nMonth;
            frame.day = info->nDay;
            frame.hour = info->nHour;
            frame.minute = info->nMinute;
            frame.second = info->nSecond;
            m_frames.push_back(frame);
            if (info->nType != TROBBLE_FRAME_VIDEO) {
                continue;
            }
            // The first key frame fixes the codec for the whole run. Video before it is listed in
            // m_frames but neither decoded nor counted as an error.
            if (!decoder && info->nSubType == TROBBLE_VIDEO_KEY) {
                decoder = std::make_unique<Decoder>(
                    info->nEncodeType == TROBBLE_ENCODE_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
            }
            if (!decoder) {
                continue;
            }
            const int pictures
                = decoder->Decode(info->pData + info->nHeadLength, info->nPayloadLength, [this](int width, int height) {
                      // Compares with the last entry only: 704x576, 352x288, 704x576 gives three
                      // entries.
                      if (m_sizes.empty() || m_sizes.back().width != width || m_sizes.back().height != height) {
                          m_sizes.push_back({ width, height });
                      }
                  });
            if (pictures < 0) {
                ++m_decodeErrors;
            } else {
                m_decoded += pictures;
            }
        }
        // Every block is one whole frame.
        if (framesOfBlock != 1) {
            // A block yielding no frame, or two, clears this for good.
            m_allSplit = false;
        }
    }
    Trobble_Destroy(reader);
}

int CStreamAnalysis::Count(int type) const
{
    int count = 0;
    for (const Frame &frame : m_frames) {
        count += frame.type == type ? 1 : 0;
    }
    return count;
}

int CStreamAnalysis::KeyFrames() const
{
    int count = 0;
    for (const Frame &frame : m_frames) {
        // The type is tested too because subType is filled in for every kind of frame.
        count += frame.type == TROBBLE_FRAME_VIDEO && frame.subType == TROBBLE_VIDEO_KEY ? 1 : 0;
    }
    return count;
}

int CStreamAnalysis::FirstVideoFrom(size_t block) const
{
    // Frames are stored in block order, so the first match is the earliest. The result indexes
    // Frames(), not the blocks.
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i].block >= block && m_frames[i].type == TROBBLE_FRAME_VIDEO) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
