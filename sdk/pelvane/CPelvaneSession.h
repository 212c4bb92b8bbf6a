// One log-in to an ONVIF device: where its services answer, the clock
// offset the security header needs, its channels (video sources) with their
// media profiles, and the operations the API offers on them. What log-in
// learnt stays as it was; only the clock offset (after a time set) and the
// dropped flag change, so every operation may run on any thread at once.
// An answer whose XML is refused is logged with what it answered, except
// during the log-in, which reports it as its failure's cause.
#pragma once

#include "CPelvaneHttpDigest.h"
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

// Shared by the library's table of log-ins and, while it pulls, by the
// thread of its alarm subscription.
class CPelvaneSession : public std::enable_shared_from_this<CPelvaneSession>
{
public:
    struct Profile
    {
        std::string token;
        std::string sourceToken;
        std::string sourceConfigToken; // its video source configuration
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
    // Why the log-in failed, when an answer of the device was refused; else "".
    const std::string &LoginRefusal() const { return m_loginRefusal; }

    // What the device itself is now, read from its clock (asked again,
    // unsigned, as at log-in): answering; gone (no answer, an answer of an
    // HTTP server error such as 500, or dropped); or refusing the log-in's
    // user and password.
    enum class Presence { Answers, Gone, Refused };
    Presence StillAnswers(const CPelvaneCancel *cancel);
    // Whether the device service refuses the log-in's user and password
    // (GetDeviceInformation, which every device guards): for a request of
    // another service refused so.
    bool CredentialsRefused(const CPelvaneCancel *cancel);
    // "127.0.0.2:8080", for log lines.
    std::string Where() const;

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

    // The channels: the video sources the device offered at log-in.
    int VideoSources() const { return static_cast<int>(m_sources.size()); }
    // The profile of a channel's stream (0 main, 1 sub), or null.
    const Profile *ProfileOf(int channel, int stream) const;
    // The stream address of a profile (as the device gave it).
    int StreamUri(const Profile &profile, std::string &uri);
    int MakeKeyFrame(int channel, int stream);
    int Ptz(int channel, const Pelvane_PtzCommand &command, bool stop);
    int Reboot();
    int SetTime(const Pelvane_Time &time);

    // PELVANE_ERR_NOT_SUPPORTED only for a device without an event service
    // (logged once), which is watched all the same; lost is told why the
    // log-in was lost (PELVANE_ERR_*), state when its alarms cannot be had
    // and when they come again (see CPelvaneEvents).
    int Subscribe(std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void(int)> lost,
        std::function<void(bool, int, const std::string &)> state = {});
    int Unsubscribe();
    // The channel of a video source token, -1 when none.
    int ChannelOfSource(const std::string &token) const;
    // The channel of a video source configuration token (through the
    // profiles that use it), -1 when none.
    int ChannelOfSourceConfiguration(const std::string &token) const;
    // The index (from 0) of a digital input token: its place in the device
    // IO service's list, else the number the token ends with, counted from 1
    // ("Input_1" and "DI_1" are 0), or from 0 for a device whose tokens do
    // ("AlarmIn_0" and "AlarmIn_1" are 0 and 1); -1 when neither tells.
    int InputIndexOf(const std::string &token, bool countsFromZero = false) const;
    // The number a token ends with ("AlarmIn_0" is 0), -1 when none.
    static int TokenNumber(const std::string &token);
    // Whether the device's input tokens count from 0, as learnt from its
    // messages; the flag may be shared with the device's later log-ins.
    bool InputsFromZero() const { return m_inputsFromZero->load(); }
    void LearnInputsFromZero() { m_inputsFromZero->store(true); }
    void ShareInputsFromZero(std::shared_ptr<std::atomic<bool>> flag) { m_inputsFromZero = std::move(flag); }

    // A signed request to one of the services.
    int Request(const Endpoint &endpoint, const std::string &action, const std::string &body,
        CPelvaneSoap::Answer &answer, int waitMs = 0, const CPelvaneCancel *cancel = nullptr);
    const Endpoint &Device() const { return m_device; }
    const Endpoint &Events() const { return m_events; }
    int WaitMs() const { return m_waitMs; }
    // The RTSP transport that last opened a stream of the device (an index
    // of CPelvaneStream's transports): the next stream tries it first.
    int StreamTransport() const { return m_streamTransport.load(); }
    void SetStreamTransport(int transport) { m_streamTransport.store(transport); }

    // The preset token of a preset number among the device's presets, in
    // the device's order: "" when none has the number. A preset's number is
    // its name when that is a plain number (our own presets are named so),
    // else its token when that is one, else the number its token ends with
    // ("P007", "Preset_7"), else the number its name ends with; a preset
    // with none of these is numbered by its place in the list (from 1).
    struct Preset
    {
        std::string token;
        std::string name;
    };
    static std::string PresetTokenOf(const std::vector<Preset> &presets, int preset);

private:
    int ReadClock(int waitMs, const CPelvaneCancel *cancel = nullptr, int *httpStatus = nullptr);
    // Logs a refused answer, or during the log-in keeps it as its cause.
    void NoteRefusal(const CPelvaneSoap::Answer &answer);
    int ReadCapabilities();
    // For a device that refuses GetCapabilities: its services' list.
    int ReadServices();
    int ReadInputs();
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
    std::atomic<int> m_streamTransport { 0 };
    std::atomic<bool> m_toldNoEvents { false };
    // Set before the log-in is shared with other threads.
    std::shared_ptr<std::atomic<bool>> m_inputsFromZero { std::make_shared<std::atomic<bool>>(false) };
    int m_waitMs = 5000;
    std::unique_ptr<CPelvaneHttpDigest> m_digest { std::make_unique<CPelvaneHttpDigest>() };
    // Set while Login runs, before the log-in is shared with other threads.
    bool m_loggingIn = false;
    std::string m_loginRefusal;

    Endpoint m_device;
    Endpoint m_media;
    Endpoint m_ptz;
    Endpoint m_events;
    Endpoint m_receiver;
    Endpoint m_deviceIo;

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
    std::vector<std::string> m_inputTokens; // the device IO service's digital inputs, in its order

    std::mutex m_eventsLock;
    std::unique_ptr<CPelvaneEvents> m_subscription;
};
