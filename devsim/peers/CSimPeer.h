// A simulated device of another vendor (a personality): it speaks that
// vendor's range of the device protocol (PeerProtocol.h) and nothing else,
// with the device's own parts (accounts, clock, configuration, PTZ, live
// streams, recordings, journal). The device hands it every frame of its
// links, its alarms and the LAN probes of its vendor.
//
// This base does what both vendors do alike: the hello and the
// challenge-response log-in, log-out, keep-alive, live streams with key
// frames, and reboot. A frame of another range closes its link, as a device
// that does not speak that protocol would.
//
// Lives on the device's thread.
#pragma once

#include "WireProtocol.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSimAccounts;
class CSimClock;
class CSimConfigStore;
class CSimConnection;
class CSimLiveService;
class CSimMediaServices;
class CSimPtz;
class CWireReader;
class CWireWriter;
struct SimDeviceConfig;

class CSimPeer
{
public:
    // What the device lends its personality; all of it outlives the peer.
    struct Parts
    {
        const SimDeviceConfig *config = nullptr;
        CSimAccounts *accounts = nullptr;
        CSimClock *clock = nullptr;
        CSimConfigStore *store = nullptr;
        CSimPtz *ptz = nullptr;
        CSimLiveService *live = nullptr;
        CSimMediaServices *media = nullptr;
        std::function<void(const QString &kind, const wire::WireHeader &header, QJsonObject fields)> journal;
        std::function<void(const QString &type, const QString &text)> log;
        // Goes down after the current answer has left.
        std::function<void()> reboot;
        std::function<quint16()> port;
    };

    // The personality of vendor 2 ("hikvision") or 3 ("dahua"); null for any
    // other vendor (the maker's devices speak the maker's protocol).
    static std::unique_ptr<CSimPeer> Create(int vendor, const Parts &parts);
    // Whether a datagram type is a LAN probe of a personality, and the type
    // that ends its answers.
    static bool IsProbe(uint16_t type, uint16_t &doneType);

    virtual ~CSimPeer() = default;
    CSimPeer(const CSimPeer &) = delete;
    CSimPeer &operator=(const CSimPeer &) = delete;

    virtual QString Name() const = 0;

    void OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload);
    // Whether a request of this vendor opens a live stream ("liveOpen" in the
    // journal and to the faults the device is told to play).
    bool IsLiveOpen(uint16_t type) const { return type == m_dialect.realPlay; }
    // This device's answer payloads to a LAN probe; none for a probe of another vendor.
    virtual std::vector<std::vector<uint8_t>> ProbeAnswers(uint16_t type) const = 0;
    // Pushes an alarm to the log-ins that listen; how many got it.
    virtual int PushAlarm(
        const QList<QPointer<CSimConnection>> &links, int channel, int event, int status, const QString &text);

protected:
    struct Dialect
    {
        uint16_t first; // the vendor's range
        uint16_t last;
        uint16_t hello;
        uint16_t login;
        uint16_t logout;
        uint16_t keepAlive;
        uint16_t realPlay;
        uint16_t streamAttach;
        uint16_t keyFrame;
        uint16_t reboot;
        int firstChannel; // the number of the device's first channel on this vendor's wire
    };

    CSimPeer(const Dialect &dialect, const Parts &parts);

    // The vendor's information record of a log-in.
    virtual std::vector<uint8_t> InfoRecord() const = 0;
    // A device result (1, or wire::Err*) as the vendor answers it: 1 or its
    // error number negated.
    virtual int32_t Answer(int result) const = 0;
    // The answer to a request of a link that has not logged in.
    virtual int32_t NotLoggedIn() const = 0;
    // An attach request of a ticketed connection beyond the live stream's;
    // false when the type is not one. `answer` false: none is sent.
    virtual bool Attach(
        CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer);
    // A request of a logged-in link beyond the common ones; false when the
    // type is not one. `answer` false: none is sent.
    virtual bool Request(
        CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer)
        = 0;

    // The device's channel of a channel number on the wire; -1 when none.
    int ChannelOf(int wireChannel) const;
    int ChannelCount() const;
    void Journal(const QString &kind, const wire::WireHeader &header, QJsonObject fields) const;

    const Dialect m_dialect;
    Parts m_parts;

private:
    void Hello(CSimConnection *link, CWireReader &in, CWireWriter &out);
    void Login(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void Logout(CSimConnection *link, const wire::WireHeader &header, CWireWriter &out);
    void Live(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    bool LiveAttach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
};
