// One live stream: the profile's RTSP address opened with libavformat's RTSP
// demuxer (RTP over the RTSP connection, digest authentication), its H.264
// access units repacked into the maker's private frames (PrivateFrame.h) and
// handed to the data callback, key frame first, on the stream's own thread.
//
// Devices differ in how RTP reaches us: interleaved in the RTSP connection
// (TCP), over UDP, or in the RTSP connection tunnelled through HTTP. The
// stream tries them in that order, starting with the one that last worked
// for its device, and the picture size of its frames is the one the stream's
// parameter sets give (read with each key frame), not the profile's. A
// device's answer, and its silence for the whole wait, holds for every
// transport: the opening ends there. Of a description with several video
// tracks the first H.264 one is shown.
//
// Pictures are gathered here from what each RTP packet brings, and handed
// out as soon as they are complete: when the next one begins, or when the
// stream stays quiet after one, so a camera sending a picture every few
// seconds has each shown as it comes. The stream ends when it has brought
// no video for 6 s (it is silent), read on through the socket's wait.
//
// The address comes from the device, so it is opened only when it is an rtsp
// or rtsps address on the device's own host: user and password go to no
// other host, and libavformat may reach nothing but what the transport
// needs (TCP and TLS; UDP and RTP for UDP; HTTP for the tunnel) — no files,
// no other protocols, no redirect to another host (neither of the RTSP
// connection nor of the HTTP tunnel) and no RTP source elsewhere.
// libavformat's log lines about our streams pass through a filter of ours
// (installed with the first stream) that keeps requests, answers and the
// secrets of addresses (CLogRedaction) out of them. A redirect of the RTSP
// connection is judged in the interrupt callback, before anything is sent;
// the tunnel's redirects and RTP sources show in the log alone, so the
// filter watches for them, and while a host's own log callback has replaced
// it RTP comes interleaved only.
#pragma once

#include "Pelvane.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFormatContext;

class CPelvaneStream : public std::enable_shared_from_this<CPelvaneStream>
{
public:
    struct Settings
    {
        std::string uri; // as the device gave it, without credentials
        std::vector<std::string> deviceHosts; // the device's own host: its address (and name)
        std::string user;
        std::string password;
        int width = 0; // of the profile's encoder, until the stream tells its own
        int height = 0;
        int transport = 0; // the transport tried first (TransportTcp ...)
        int frameRate = 25;
        int64_t clockOffsetMs = 0; // device clock minus the PC's
        int waitMs = 5000;
        std::string label; // what the log lines name the stream by (channel, address without secrets)
    };

    // The RTP transports, in the order they are tried.
    enum Transport { TransportTcp, TransportUdp, TransportHttp, TransportCount };
    // libavformat's rtsp_transport value and the protocols it needs.
    static const char *TransportName(int transport);
    static const char *TransportProtocols(int transport);

    CPelvaneStream(int handle, const Settings &settings, Pelvane_DataCallBack callback, intptr_t user);
    ~CPelvaneStream();

    // Opens the stream and starts its thread: PELVANE_OK or an error
    // (PELVANE_ERR_STREAM_REFUSED for an address it must not open).
    int Start();
    // The transport the stream was opened with (after Start succeeded).
    int OpenedTransport() const { return m_transport; }
    // No callback runs once this returned (but for a call from inside the
    // callback, which lets the thread end by itself).
    void Stop();

    // The address libavformat is given for a device's stream address (it
    // holds user and password: for libavformat only): an rtsp or rtsps
    // address (scheme in any case) whose host is one of the device's hosts
    // (names in any case, addresses by value, the port free), rebuilt with a
    // lower-case scheme and our user and password in place of any user info
    // it had. Empty when the address is anything else.
    static std::string SafeAddress(const std::string &uri, const std::vector<std::string> &deviceHosts,
        const std::string &user, const std::string &password);
    // Whether an Annex B access unit holds an IDR picture.
    static bool IsKeyUnit(const uint8_t *data, size_t size);

private:
    static int Interrupt(void *opaque);
    static void Log(void *context, int level, const char *format, va_list args);
    // Whether our filter is libavformat's log callback still.
    static bool LogFilterActive();
    // Whether libavformat, given this address, goes to one of the device's
    // hosts (the host as libavformat reads it).
    bool ReachesDevice(const std::string &address) const;
    // Whether a log line of ours shows a place elsewhere we are being sent
    // (an HTTP redirect or an RTP source): true when it must be refused.
    bool SentElsewhere(const std::string &line) const;
    int Open(int transport);
    // libavformat's lines of an opening (on the opening's thread) are kept
    // until it ends: forwarded when it opened, one line for the try when not
    // (with the transports it went through).
    void KeepOpeningLine(int level, const std::string &line);
    void EndOpeningLog(int rc, const std::string &transports);
    void ReadPictureSize(const uint8_t *data, size_t size);
    void Run(std::shared_ptr<CPelvaneStream> self);
    // Adds what one RTP packet brought (Annex B) to the picture being
    // gathered, handing that one out first when this begins the next.
    void Gather(const uint8_t *data, size_t size, int64_t pts);
    // Hands the gathered picture out (from its first key frame on); quiet:
    // because the stream stayed quiet after it.
    void HandOutPicture(bool quiet);
    void Deliver(const uint8_t *data, size_t size, bool key, int64_t stampMs);
    // The stream ended without a stop: the last call of the callback.
    void DeliverEnd();

    int m_handle;
    Settings m_settings;
    Pelvane_DataCallBack m_callback;
    intptr_t m_user;
    std::string m_address; // as opened, with user and password
    std::string m_followed; // the address libavformat was last seen on (a redirect's)
    std::atomic<bool> m_redirectRefused { false }; // the device sent us to another host
    AVFormatContext *m_format = nullptr;
    int m_videoIndex = -1;
    int m_transport = TransportTcp;
    std::vector<uint8_t> m_parameterSets; // SPS and PPS of the SDP, Annex B
    AVCodecParserContext *m_parser = nullptr; // reads the picture size of key frames
    AVCodecContext *m_parserCodec = nullptr;
    std::vector<uint8_t> m_unit; // a key frame with its parameter sets, for the parser
    int m_width = 0; // as delivered
    int m_height = 0;
    std::vector<uint8_t> m_frame;
    std::vector<std::pair<int, std::string>> m_openingLines; // the opening thread's
    bool m_keySeen = false;
    // The stream thread's: the picture being gathered, its pts (AV_NOPTS_VALUE
    // when none) and time stamp, whether it holds a slice yet; the pts of the
    // one handed out last and whether that went for quiet; when video last
    // came; whether a read of the stream is under way (libavformat then asks
    // Interrupt), and whether it ended for silence.
    std::vector<uint8_t> m_picture;
    int64_t m_picturePts = INT64_MIN;
    int64_t m_pictureStampMs = 0;
    bool m_pictureHasSlice = false;
    int64_t m_handedPts = INT64_MIN;
    bool m_quietHanded = false;
    std::chrono::steady_clock::time_point m_lastData;
    bool m_reading = false;
    bool m_silent = false;
    std::atomic<bool> m_stop { false };
    std::mutex m_deliverLock; // held while the callback runs
    std::mutex m_threadLock; // guards m_thread, which its own thread looks at as it ends
    std::thread m_thread;
};
