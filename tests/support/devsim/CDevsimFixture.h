// Starts the device simulator for one test: writes its JSON configuration
// into a temporary folder, runs `devsim` on free loopback ports, reads the
// ports it prints, offers the control commands, and stops it with SIGTERM.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class CDevsimFixture
{
public:
    struct Device
    {
        int index = 0;
        std::string serial;
        std::string address;
        uint16_t port = 0;
    };

    CDevsimFixture();
    ~CDevsimFixture();
    CDevsimFixture(const CDevsimFixture &) = delete;
    CDevsimFixture &operator=(const CDevsimFixture &) = delete;

    // Starts devsim with this configuration ({"devices": [...]}; ports are
    // always free ones). False with the reason in error.
    // extraArgs go on devsim's command line.
    bool Start(const QJsonObject &config, std::string *error = nullptr,
        const std::vector<std::string> &extraArgs = std::vector<std::string>());
    // n default devices.
    bool StartDefault(int deviceCount, std::string *error = nullptr,
        const std::vector<std::string> &extraArgs = std::vector<std::string>());
    // SIGTERM and wait; the exit status (0 for a clean stop) or -1.
    int Stop();
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The simulator's resident memory (VmRSS of /proc/<pid>/status) in KiB; -1 when unknown.
    long ResidentKiB() const;

    static std::string DevsimPath();
    // A small device of a test among many: `channels` channels whose main and
    // sub streams are 320x180 at frameRate pictures a second, a key picture
    // each second, without sound; one account "admin" with this password; the
    // serial "<serialPrefix>-<index>" and a MAC of its own for macByte and
    // index. A null vendor is the maker's.
    static QJsonObject SmallDevice(const char *vendor, const char *serialPrefix, int macByte, int index,
        const char *password, int channels, int frameRate = 10);

    uint16_t ControlPort() const { return m_controlPort; }
    uint16_t DiscoveryPort() const { return m_discoveryPort; }
    // "127.0.0.1:port" for Ravok_SetDiscoveryAddresses or TESRA_DISCOVERY.
    std::string DiscoveryList() const;
    // By index: the place of each in the description (devsim tells an ONVIF
    // device once its services are up, after the others).
    const std::vector<Device> &Devices() const { return m_devices; }
    // What devsim printed on standard output so far.
    std::string Output() const { return m_output; }

    // One control command; {"ok": false, "error": ...} when it could not be sent.
    QJsonObject Control(const QJsonObject &request);
    bool InjectAlarm(int device, int channel, int event, int status = 1, int *delivered = nullptr);
    bool Drop(int device);
    bool Restore(int device);
    bool Reboot(int device, int ms);
    // Arms the next matching request (a kind such as "login" or a JSON name;
    // empty: any request) to answer "Ret" ret, fail with an SDK error, or go
    // unanswered.
    bool SetNextRet(int device, int ret, const std::string &match = std::string());
    bool SetNextError(int device, int error, const std::string &match = std::string());
    bool SetNextSilent(int device, const std::string &match = std::string());
    // The next matching request succeeds with an empty record.
    bool SetNextEmpty(int device, const std::string &match);
    QJsonArray Received(int device, const std::string &kind = std::string());
    // Stream connections the device is sending live video to; -1 when unknown.
    int LiveViewers(int device);
    bool ClearReceived(int device);

private:
    bool ReadUntilReady(std::string *error);
    void ParseLine(const std::string &line);

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_output;
    std::string m_pending;
    uint16_t m_controlPort = 0;
    uint16_t m_discoveryPort = 0;
    std::vector<Device> m_devices;
};
