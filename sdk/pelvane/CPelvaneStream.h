// One live stream: the profile's RTSP address opened with libavformat's RTSP
// demuxer (RTP over the RTSP connection, digest authentication), its H.264
// access units repacked into the maker's private frames (PrivateFrame.h) and
// handed to the data callback, key frame first, on the stream's own thread.
#pragma once

#include "Pelvane.h"

#include <atomic>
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

    // Opens the stream and starts its thread: PELVANE_OK or an error.
    int Start();
    // No callback runs once this returned (but for a call from inside the
    // callback, which lets the thread end by itself).
    void Stop();

    // The address with user and password in it, for libavformat only.
    static std::string WithCredentials(const std::string &uri, const std::string &user, const std::string &password);
    // The address as it may be logged: any password in it is "***".
    static std::string Redacted(const std::string &uri);
    // Whether an Annex B access unit holds an IDR picture.
    static bool IsKeyUnit(const uint8_t *data, size_t size);

private:
    static int Interrupt(void *self);
    void Run(std::shared_ptr<CPelvaneStream> self);
    void Deliver(const uint8_t *data, size_t size, bool key, int64_t stampMs);

    int m_handle;
    Settings m_settings;
    Pelvane_DataCallBack m_callback;
    intptr_t m_user;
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
