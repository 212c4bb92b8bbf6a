// One live stream: the profile's RTSP address opened with libavformat's RTSP
// demuxer (RTP over the RTSP connection, digest authentication), its H.264
// access units repacked into the maker's private frames (PrivateFrame.h) and
// handed to the data callback, key frame first, on the stream's own thread.
//
// The address comes from the device, so it is opened only when it is an rtsp
// or rtsps address on the device's own host: user and password go to no
// other host, and libavformat may reach nothing but TCP (TLS for rtsps) —
// no files, no other protocols, no redirect to another host. libavformat's
// log lines about our streams pass through a filter of ours (installed with
// the first stream) that keeps requests, answers and user info out of them.
#pragma once

#include "Pelvane.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
        int width = 0; // of the profile's encoder, for the key-frame heads
        int height = 0;
        int frameRate = 25;
        int64_t clockOffsetMs = 0; // device clock minus the PC's
        int waitMs = 5000;
    };

    CPelvaneStream(int handle, const Settings &settings, Pelvane_DataCallBack callback, intptr_t user);
    ~CPelvaneStream();

    // Opens the stream and starts its thread: PELVANE_OK or an error
    // (PELVANE_ERR_STREAM_REFUSED for an address it must not open).
    int Start();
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
    // The address as it may be logged: all of its user info but the user
    // name is "***".
    static std::string Redacted(const std::string &uri);
    // Whether an Annex B access unit holds an IDR picture.
    static bool IsKeyUnit(const uint8_t *data, size_t size);

private:
    static int Interrupt(void *self);
    static void Log(void *context, int level, const char *format, va_list args);
    void Run(std::shared_ptr<CPelvaneStream> self);
    void Deliver(const uint8_t *data, size_t size, bool key, int64_t stampMs);

    int m_handle;
    Settings m_settings;
    Pelvane_DataCallBack m_callback;
    intptr_t m_user;
    std::string m_address; // as opened, with user and password
    std::atomic<bool> m_redirectRefused { false }; // the device sent us to another host
    AVFormatContext *m_format = nullptr;
    int m_videoIndex = -1;
    std::vector<uint8_t> m_parameterSets; // SPS and PPS of the SDP, Annex B
    std::vector<uint8_t> m_frame;
    bool m_keySeen = false;
    std::atomic<bool> m_stop { false };
    std::mutex m_deliverLock; // held while the callback runs
    std::mutex m_threadLock; // guards m_thread, which its own thread looks at as it ends
    std::thread m_thread;
};
