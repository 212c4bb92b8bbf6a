// Seconds of media in a recording, as libavformat reads the file; -1 when it
// cannot open it.
#pragma once

#include <QString>

extern "C" {
#include <libavformat/avformat.h>
}

inline double MediaSeconds(const QString &path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path.toLocal8Bit().constData(), nullptr, nullptr) != 0)
        return -1;
    double seconds = -1;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return seconds;
}
