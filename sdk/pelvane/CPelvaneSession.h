// One log-in to an ONVIF device: where its services answer, the clock
// offset the security header needs, its channels (video sources) with their
// media profiles, and the operations the API offers on them. What log-in
// learnt stays as it was; only the clock offset (after a time set) and the
// dropped flag change, so every operation may run on any thread at once.
#pragma once

#include "CPelvaneSoap.h"
#include "Pelvane.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPelvaneEvents;

class CPelvaneSession
{
public:
    struct Profile
    {
        std::string token;
        std::string sourceToken;
        std::string encoding;
        int width = 0;
        int height = 0;
        int frameRate = 0;
        bool ptz = false;
    };
    struct Source
    {
        std::string token;
        int width = 0;
        int height = 0;
    };
    // Where a service answers.
    struct Endpoint
    {
        uint32_t address = 0;
        uint16_t port = 0;
        std::string path; // empty: the device lacks the service
    };

    CPelvaneSession(uint32_t address, uint16_t port, const std::string &user, const std::string &password);
    ~CPelvaneSession();

    // Reads the clock, checks the credentials, learns services and profiles.
    int Login(int waitMs, int tries);

    uint32_t Address() const { return m_address; }
    uint16_t Port() const { return m_port; }
    // The device's own host as the library names it: its address, and
    // "localhost" for 127.0.0.1. Streams are opened from nowhere else.
    std::vector<std::string> Hosts() const;
    const PelvaneCredentials Credentials() const;
    const std::string &User() const { return m_user; }
    const std::string &Password() const { return m_password; }

    // Set once the device rebooted or stopped answering; true the first time.
    bool MarkDropped();
    bool Dropped() const { return m_dropped.load(); }

    void FillDeviceInfo(Pelvane_DeviceInfo &info) const;
    void FillGeneral(Pelvane_GeneralConfig &config) const;
    void FillChannelTable(Pelvane_ChannelTable &table) const;

    // The profile of a channel's stream (0 main, 1 sub), or null.
    const Profile *ProfileOf(int channel, int stream) const;
    // The stream address of a profile (as the device gave it).
    int StreamUri(const Profile &profile, std::string &uri);
    int MakeKeyFrame(int channel, int stream);
    int Ptz(int channel, const Pelvane_PtzCommand &command, bool stop);
    int Reboot();
    int SetTime(const Pelvane_Time &time);

    int Subscribe(std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void()> lost);
    int Unsubscribe();
    // The channel of a video source token, -1 when none.
    int ChannelOfSource(const std::string &token) const;

    // A signed request to one of the services.
    int Request(const Endpoint &endpoint, const std::string &action, const std::string &body,
        CPelvaneSoap::Answer &answer, int waitMs = 0);
    const Endpoint &Device() const { return m_device; }
    const Endpoint &Events() const { return m_events; }
    int WaitMs() const { return m_waitMs; }

private:
    int ReadClock(int waitMs);
    int ReadCapabilities();
    int ReadInformation();
    int ReadScopes();
    int ReadMedia();
    int ReadReceivers();
    Endpoint EndpointOf(const std::string &xaddr) const;
    int PresetToken(const Profile &profile, int preset, std::string &token);

    uint32_t m_address;
    uint16_t m_port;
    std::string m_user;
    std::string m_password;
    std::atomic<int64_t> m_clockOffsetMs { 0 };
    std::atomic<bool> m_dropped { false };
    int m_waitMs = 5000;

    Endpoint m_device;
    Endpoint m_media;
    Endpoint m_ptz;
    Endpoint m_events;
    Endpoint m_receiver;

    std::string m_manufacturer;
    std::string m_model;
    std::string m_firmware;
    std::string m_serial;
    std::string m_hardware;
    int m_kind = PELVANE_KIND_CAMERA;
    int m_inputs = 0;
    int m_relays = 0;
    int m_audioSources = 0;
    int m_audioOutputs = 0;
    int m_receivers = 0;
    std::vector<Source> m_sources;
    std::vector<Profile> m_profiles;

    std::mutex m_eventsLock;
    std::unique_ptr<CPelvaneEvents> m_subscription;
};
