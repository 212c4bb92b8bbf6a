#include "CPelvaneStream.h"

#include "CPrivateFrameHead.h"

#include <QDateTime>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <cstring>

namespace {

std::string PercentEncode(const std::string &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Start of the host part (after "scheme://"), or npos.
size_t HostStart(const std::string &uri)
{
    const size_t scheme = uri.find("://");
    return scheme == std::string::npos ? std::string::npos : scheme + 3;
}

} // namespace

CPelvaneStream::CPelvaneStream(int handle, const Settings &settings, Pelvane_DataCallBack callback, intptr_t user)
    : m_handle(handle)
    , m_settings(settings)
    , m_callback(callback)
    , m_user(user)
{ }

CPelvaneStream::~CPelvaneStream()
{
    if (m_thread.joinable()) {
        m_thread.detach(); // only when the last owner is the thread itself
    }
    avformat_close_input(&m_format);
}

std::string CPelvaneStream::WithCredentials(
    const std::string &uri, const std::string &user, const std::string &password)
{
    const size_t host = HostStart(uri);
    if (host == std::string::npos || user.empty()) {
        return uri;
    }
    // Userinfo the device put in the address gives way to ours.
    const size_t slash = uri.find('/', host);
    const size_t at = uri.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    const size_t rest = at != std::string::npos && at >= host ? at + 1 : host;
    return uri.substr(0, host) + PercentEncode(user) + ':' + PercentEncode(password) + '@' + uri.substr(rest);
}

std::string CPelvaneStream::Redacted(const std::string &uri)
{
    const size_t host = HostStart(uri);
    if (host == std::string::npos) {
        return uri;
    }
    const size_t slash = uri.find('/', host);
    const size_t at = uri.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    if (at == std::string::npos || at < host) {
        return uri;
    }
    const size_t colon = uri.find(':', host);
    const size_t userEnd = colon != std::string::npos && colon < at ? colon : at;
    return uri.substr(0, userEnd) + ":***" + uri.substr(at);
}

bool CPelvaneStream::IsKeyUnit(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if ((data[i + 3] & 0x1F) == 5) {
                return true;
            }
            i += 2;
        }
    }
    return false;
}

int CPelvaneStream::Interrupt(void *self)
{
    return static_cast<CPelvaneStream *>(self)->m_stop.load() ? 1 : 0;
}

int CPelvaneStream::Start()
{
    m_format = avformat_alloc_context();
    if (!m_format) {
        return PELVANE_ERR_STREAM;
    }
    m_format->interrupt_callback.callback = &CPelvaneStream::Interrupt;
    m_format->interrupt_callback.opaque = this;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set_int(&options, "timeout", static_cast<int64_t>(m_settings.waitMs) * 1000, 0);
    av_dict_set(&options, "fflags", "nobuffer", 0);
    const std::string address = WithCredentials(m_settings.uri, m_settings.user, m_settings.password);
    const int rc = avformat_open_input(&m_format, address.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        return rc == AVERROR(ETIMEDOUT)       ? PELVANE_ERR_TIMEOUT
            : rc == AVERROR_HTTP_UNAUTHORIZED ? PELVANE_ERR_PASSWORD
                                              : PELVANE_ERR_STREAM;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters *codec = m_format->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && codec->codec_id == AV_CODEC_ID_H264) {
            m_videoIndex = static_cast<int>(i);
            if (codec->extradata && codec->extradata_size > 0) {
                m_parameterSets.assign(codec->extradata, codec->extradata + codec->extradata_size);
            }
            if (m_settings.width <= 0 && codec->width > 0) {
                m_settings.width = codec->width;
                m_settings.height = codec->height;
            }
        } else {
            m_format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    if (m_videoIndex < 0) {
        return PELVANE_ERR_STREAM; // no H.264 video to repack
    }
    // The thread may end (and look at itself) before the assignment is done.
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_thread = std::thread([this, self = shared_from_this()] { Run(self); });
    return PELVANE_OK;
}

void CPelvaneStream::Stop()
{
    m_stop.store(true);
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
            return; // inside the callback: the loop ends after it
        }
        thread = std::move(m_thread);
    }
    {
        std::lock_guard<std::mutex> lock(m_deliverLock); // waits for a running callback
    }
    if (thread.joinable()) {
        thread.join();
    }
}

void CPelvaneStream::Deliver(const uint8_t *data, size_t size, bool key, int64_t stampMs)
{
    privateframe::FrameHead head;
    head.kind = key ? privateframe::KindKey : privateframe::KindVideo;
    head.length = static_cast<uint32_t>(size);
    head.encodeType = privateframe::EncodeH264;
    head.frameRate = m_settings.frameRate;
    head.width = m_settings.width;
    head.height = m_settings.height;
    const QDateTime now = QDateTime::currentDateTime().addMSecs(m_settings.clockOffsetMs);
    head.time.year = now.date().year();
    head.time.month = now.date().month();
    head.time.day = now.date().day();
    head.time.hour = now.time().hour();
    head.time.minute = now.time().minute();
    head.time.second = now.time().second();
    const bool addSets = key && !m_parameterSets.empty() && !(size > 4 && (data[4] & 0x1F) == 7)
        && !(size > 3 && data[2] == 1 && (data[3] & 0x1F) == 7);
    if (addSets) {
        head.length += static_cast<uint32_t>(m_parameterSets.size());
    }
    m_frame.resize(privateframe::kMaxHeadSize + head.length);
    const size_t headSize = CPrivateFrameHead::Write(head, m_frame.data());
    if (headSize == 0) {
        return;
    }
    size_t at = headSize;
    if (addSets) {
        memcpy(m_frame.data() + at, m_parameterSets.data(), m_parameterSets.size());
        at += m_parameterSets.size();
    }
    memcpy(m_frame.data() + at, data, size);
    at += size;

    Pelvane_FrameInfo info {};
    info.nType = PELVANE_FRAME_LIVE;
    info.nFrameType = key ? 0 : 1;
    info.nEncodeType = privateframe::EncodeH264;
    info.nWidth = m_settings.width;
    info.nHeight = m_settings.height;
    info.nFrameRate = m_settings.frameRate;
    info.nYear = head.time.year;
    info.nMonth = head.time.month;
    info.nDay = head.time.day;
    info.nHour = head.time.hour;
    info.nMinute = head.time.minute;
    info.nSecond = head.time.second;
    info.nStampMs = static_cast<uint32_t>(stampMs);

    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (!m_stop.load() && m_callback) {
        m_callback(m_handle, &info, m_frame.data(), static_cast<int>(at), m_user);
    }
}

void CPelvaneStream::Run(std::shared_ptr<CPelvaneStream> self)
{
    AVPacket *packet = av_packet_alloc();
    while (packet && !m_stop.load() && av_read_frame(m_format, packet) >= 0) {
        if (packet->stream_index == m_videoIndex && packet->size > 0) {
            const bool key
                = (packet->flags & AV_PKT_FLAG_KEY) || IsKeyUnit(packet->data, static_cast<size_t>(packet->size));
            m_keySeen = m_keySeen || key;
            if (m_keySeen) {
                const AVRational base = m_format->streams[m_videoIndex]->time_base;
                const int64_t stamp
                    = packet->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(packet->pts, base, AVRational { 1, 1000 });
                Deliver(packet->data, static_cast<size_t>(packet->size), key, stamp);
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_thread.joinable() && m_stop.load() && self.use_count() == 1) {
        m_thread.detach(); // stopped from the callback and released: we end alone
    }
}
