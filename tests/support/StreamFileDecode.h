// How a recording decodes from its start, as libavformat and libavcodec read
// it: its video packets one by one through one decoder thread that refuses
// any packet with an error in it, and the pictures it gives. A file that
// begins with pictures whose parameter sets it does not hold ("non-existing
// PPS 0 referenced") decodes fewer pictures than it has packets.
// Header only: a test program that includes it links libavformat,
// libavcodec and libavutil.
#pragma once

#include <ostream>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct StreamFileDecode
{
    bool opened = false;
    int packets = 0; // video packets read
    int pictures = 0; // pictures decoded
    int errors = 0; // packets refused, pictures marked corrupt
    bool firstIsKey = false; // the first picture decoded is a key picture

    // Every packet decoded, without an error, from a key picture on.
    bool Clean() const { return opened && packets > 0 && pictures == packets && errors == 0 && firstIsKey; }
};

inline std::ostream &operator<<(std::ostream &out, const StreamFileDecode &d)
{
    return out << "opened " << d.opened << ", packets " << d.packets << ", pictures " << d.pictures << ", errors "
               << d.errors << ", first is key " << d.firstIsKey;
}

inline StreamFileDecode DecodeStreamFile(const std::string &path)
{
    StreamFileDecode result;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return result;
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const int video = avformat_find_stream_info(format, nullptr) >= 0
        ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
        : -1;
    const AVCodec *codec = video >= 0 ? avcodec_find_decoder(format->streams[video]->codecpar->codec_id) : nullptr;
    if (codec && packet && frame) {
        decoder = avcodec_alloc_context3(codec);
        if (decoder && avcodec_parameters_to_context(decoder, format->streams[video]->codecpar) >= 0) {
            decoder->thread_count = 1;
            decoder->err_recognition |= AV_EF_EXPLODE;
            result.opened = avcodec_open2(decoder, codec, nullptr) >= 0;
        }
    }
    if (result.opened) {
        const auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                if (result.pictures++ == 0)
                    result.firstIsKey = frame->key_frame != 0;
                if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
                    ++result.errors;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video) {
                ++result.packets;
                if (avcodec_send_packet(decoder, packet) < 0)
                    ++result.errors;
                take();
            }
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return result;
}
