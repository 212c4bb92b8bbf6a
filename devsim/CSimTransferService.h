// Files that move between a simulated device and a client, and upgrades.
//
// A file transfer needs an "OPFile" announcement of the same log-in first
// (JSON set or request, command id 3500): "Action" "Send" (or none, the custom
// alarm voice) announces a file for the device with its "FileSize"; "Recv"
// asks for one of the device's files by "FilePurpose" (2 the configuration,
// 5 and 6 a channel's files) and is answered with its size under
// "OPFile"."FileSize". FileOpen then hands out the ticket of that transfer.
// The device keeps what it receives in memory under names it makes itself
// (never a name or path the client sent), and gives the last file received
// for purpose 1 back for purpose 2, and that of purpose 4 for a channel back
// for purpose 5 of that channel.
//
// An upgrade (UpgradeOpen) takes the image, answers once it has applied it
// (after upgradeMs) and then reboots with its new version; an armed failure
// answers the error instead.
//
// Lives on the device's thread.
#pragma once

#include "CSimTicketBook.h"
#include "WireProtocol.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CSimConnection;
class CWireReader;
class CWireWriter;

class CSimTransferService : public QObject
{
public:
    using Journal = std::function<void(const QString &kind, const wire::WireHeader &header, QJsonObject fields)>;
    using TakeStall = std::function<qint64()>;

    struct DeviceHooks
    {
        std::function<QString()> version; // the software version now
        std::function<void(const QString &)> setVersion;
        std::function<void()> reboot;
        QString serial;
        QString upgradeVersion; // empty: the last number of the version counts up
        int upgradeMs = 500;
        int upgradeRebootMs = 0; // stays up this long after the answer, then reboots
        // Set: an upgrade image is taken only when this gives its version
        // (empty: the last number counts up), and a configuration file
        // (purpose 1) only when it accepts it; its own file is made by
        // ownConfig.
        std::function<std::optional<QString>(const QByteArray &image)> checkImage;
        std::function<bool(const QByteArray &file)> checkConfig;
        std::function<QByteArray()> ownConfig;
    };

    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // A custom alarm voice (purpose 0) is at most this long: five seconds of A-law.
    static constexpr qint64 kMaxAlarmVoiceBytes = 40960;
    static constexpr qint64 kMaxStoredBytes = 64 * 1024 * 1024;
    static constexpr int kMaxStoredFiles = 32;
    static constexpr qint64 kMaxUpgradeBytes = 64 * 1024 * 1024;

    CSimTransferService(int channelCount, DeviceHooks hooks, Journal journal, TakeStall takeStall, QObject *parent);
    ~CSimTransferService() override;

    // "OPFile" (JSON set or request): the answer written as HandleJson would.
    void Announce(CSimConnection *link, const wire::WireHeader &header, const std::string &text, CWireWriter &out);
    void Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void OpenUpgrade(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // False when the link was refused (answered and closed here).
    bool Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // Bytes of a transfer to the device; false when the link is not one.
    bool Data(CSimConnection *link, const std::vector<uint8_t> &payload);

    void EndLogin(uint32_t sessionId);
    void LinkClosed(CSimConnection *link);
    void Reset();

    // The next upgrade fails with this SDK error once it has its image.
    void ArmUpgradeFailure(int error) { m_upgradeFailure = error; }
    // The files the device keeps.
    QJsonArray Files() const;

    // The version after an upgrade of `version` when none is configured:
    // its last number counts up (keeping its width).
    static QString NextVersion(const QString &version);

private:
    enum Kind {
        ToDevice,
        FromDevice,
        Upgrade,
    };
    struct Announcement
    {
        bool send = true;
        int purpose = 0;
        int channel = -1;
        qint64 size = 0;
        QByteArray data; // what a "Recv" will get
        QElapsedTimer age;
    };
    struct Pending
    {
        Kind kind = ToDevice;
        uint32_t owner = 0;
        int purpose = 0;
        int channel = -1;
        qint64 size = 0;
        QByteArray data;
        int upgradeKind = 0;
    };
    struct Transfer
    {
        Pending what;
        QPointer<CSimConnection> link;
        QByteArray received;
        qint64 sent = 0;
        qint64 stallAfter = -1;
        bool done = false;
        bool stalled = false;
        std::unique_ptr<QCryptographicHash> hash;
    };
    struct Stored
    {
        QString name;
        int purpose = 0;
        int channel = -1;
        QByteArray data;
    };

    void SendMore(uint32_t id);
    void Received(uint32_t id);
    void Applied(uint32_t id);
    void SendResult(Transfer &transfer, uint32_t id, int result, const QString &text);
    void Drop(uint32_t id, bool closeLink);
    // Issues the ticket of a prepared transfer; the result.
    int Issue(CSimConnection *link, Pending &&pending, uint32_t &id, std::vector<uint8_t> &ticket);
    // The file a "Recv" of this purpose and channel gets; nothing for a purpose the device has no file for.
    std::optional<QByteArray> FileFor(int purpose, int channel) const;
    QString NameFor(int purpose, int channel);
    void Keep(Stored &&stored);

    int m_channelCount;
    DeviceHooks m_hooks;
    Journal m_journal;
    TakeStall m_takeStall;
    CSimTicketBook<Pending> m_tickets;
    std::map<uint32_t, Announcement> m_announced; // by log-in session
    std::map<uint32_t, Transfer> m_transfers;
    std::vector<Stored> m_stored;
    int m_nextName = 1;
    std::optional<int> m_upgradeFailure;
};
