// What a simulated device does with recorded media, talk and files, in one
// place for the device: the catalogue of its recordings and their cache,
// record search, playback, downloads and pictures (CSimPlaybackService), talk
// (CSimTalkService), file transfer and upgrade (CSimTransferService), and the
// control commands that look at them or arm their faults.
//
// The device hands it the requests of these message types, the attach
// requests of ticketed connections, the stream data those send, the "OPFile"
// announcements, and the ends of log-ins and links.
#pragma once

#include "CDevsimConfig.h"
#include "WireProtocol.h"

#include <QJsonObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSimConnection;
class CSimPlaybackService;
class CSimRecordingCache;
class CSimRecordings;
class CSimTalkService;
class CSimTransferService;
class CWireReader;
class CWireWriter;

class CSimMediaServices : public QObject
{
public:
    using Journal = std::function<void(const QString &kind, const wire::WireHeader &header, QJsonObject fields)>;

    struct DeviceHooks
    {
        std::function<QString()> version;
        std::function<void(const QString &)> setVersion;
        std::function<void()> reboot;
        // With its own maintenance (SimDeviceConfig::maintenance): the import of
        // a configuration file, and the device's own file.
        std::function<bool(const QByteArray &file)> checkConfig;
        std::function<QByteArray()> ownConfig;
    };

    // `deviceStart`: the device's local wall time when it started (the end of
    // catalogues that name none).
    CSimMediaServices(const SimDeviceConfig &config, const QDateTime &deviceStart, Journal journal, DeviceHooks hooks,
        QObject *parent);
    ~CSimMediaServices() override;

    // The journal kind of one of these message types; empty for any other.
    static QString KindOf(uint16_t type);
    // A request of a logged-in link that this part answers.
    static bool Handles(uint16_t type);
    static bool IsAttach(uint16_t type);

    void Request(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // False when no answer is to be sent (the link was refused and closed).
    bool Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void StreamData(CSimConnection *link, const std::vector<uint8_t> &payload);
    // "OPFile" (command id 3500): the whole answer.
    void Announce(CSimConnection *link, const wire::WireHeader &header, const std::string &text, CWireWriter &out);

    void EndLogin(uint32_t sessionId);
    void LinkClosed(CSimConnection *link);
    // The device went off the network.
    void Reset();

    // Control commands of this part (recordings, stall, talk, files,
    // failupgrade); nothing for any other command.
    std::optional<QJsonObject> Control(const QString &command, const QJsonObject &request);

    // For devices of other vendors, which search and play through their own requests.
    const CSimRecordings *Catalogue() const { return m_catalogue.get(); }
    CSimPlaybackService *Playback() const { return m_playback; }

private:
    std::unique_ptr<CSimRecordings> m_catalogue;
    CSimRecordingCache *m_cache = nullptr;
    CSimPlaybackService *m_playback = nullptr;
    CSimTalkService *m_talk = nullptr;
    CSimTransferService *m_transfer = nullptr;
    qint64 m_stallAfter = -1; // armed for the next download
};
