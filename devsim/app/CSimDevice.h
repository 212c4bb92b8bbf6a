// One simulated device of the maker: it listens on its own loopback address,
// speaks the device protocol with its links (hello, challenge-and-response
// log-in, configuration, control, log query, live streams), pushes alarms to
// the links that listen and answers the datagram side (LAN entry, network
// change). Its state lives in parts of its own: the clock, the configuration
// store, the accounts, the log, the journal of what it received and the
// faults the control interface arms; the live streams in CSimLiveService.
// A device of vendor 2 or 3 speaks only that vendor's protocol, through its
// personality (peers/CSimPeer) over the same parts.
#pragma once

#include "CDevsimConfig.h"
#include "CSimAccounts.h"
#include "CSimChannel.h"
#include "CSimClock.h"
#include "CSimConfigStore.h"
#include "CSimDeviceLog.h"
#include "CSimFaults.h"
#include "CSimJournal.h"
#include "CSimPtz.h"
#include "CSimRandomAccount.h"
#include "CSimUploads.h"
#include "CSimUserManager.h"
#include "SimAIBox.h"
#include "SimDigitalChannels.h"
#include "SimSpecialDevices.h"
#include "WireProtocol.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class COnvifSimDevice;
class CSimConnection;
class CSimLiveService;
class CSimNetRequests;
class CSimPeer;
class CSimMediaServices;
class CWireReader;
class CWireWriter;
class QTcpServer;

class CSimDevice : public QObject
{
public:
    using Fault = CSimFaults::Fault;

    CSimDevice(int index, const SimDeviceConfig &config, bool verbose, QObject *parent);
    ~CSimDevice() override;

    bool Start(QString &error);
    void Stop(bool flushFirst = false);

    int Index() const { return m_index; }
    const SimDeviceConfig &Config() const { return m_config; }
    QString Address() const { return m_config.address; }
    quint16 Port() const { return m_port; }
    bool Online() const { return m_server != nullptr; }
    bool Matches(const QString &id) const;
    bool MatchesMac(const QString &mac) const;
    bool IsMakerFamily() const;
    QJsonObject Describe() const;

    // Control interface.
    // Pushes an alarm to every listening log-in; status 1 is its start, 0 its
    // end, whatever the event: the device puts its own encoding on the wire.
    int InjectAlarm(int channel, int event, int status, const QString &text);
    void Drop() { m_faults->Drop(); }
    bool Restore(QString &error) { return m_faults->Restore(error); }
    void Reboot(int ms) { m_faults->Reboot(ms); }
    // Closes the channel's live stream connections (held: and refuses new
    // ones), or silences them (open, sending nothing), until RestoreLive;
    // how many.
    int CutLive(int channel, bool hold, bool silent);
    // The channel's live streams send one picture every everyMs, until
    // RestoreLive; how many there are.
    int SlowLive(int channel, int everyMs);
    void RestoreLive(int channel);
    // The channel's live streams turn to H.265 or H.264 (its encoding changed).
    void SetLiveCodec(int channel, bool h265);
    void AddFault(const Fault &fault) { m_faults->Add(fault); }
    QJsonArray Received(const QString &kind) const { return m_journal.Entries(kind); }
    void ClearReceived() { m_journal.Clear(); }
    QJsonValue JsonConfig(const QString &name) const;
    QByteArray BinaryConfig(int command, int channel) const { return m_store.StoredRecord(command, channel); }
    // Stores a numbered record as a client's write would; false when the store refuses it.
    bool SetBinaryConfig(int command, int channel, const QByteArray &data)
    {
        return StoreRecord(command, channel, data);
    }
    QJsonArray LogEntries() const { return m_log.Describe(); }
    QJsonObject PtzState(int channel) const { return m_ptz.Describe(channel); }
    // A lighting controller's sensors (CSimLighting::SetSensors); false for
    // another device or a value that is not a number.
    bool SetSensors(const QJsonObject &values) { return m_lighting && m_lighting->SetSensors(values); }
    // The access points, DDNS registration, mail and FTP tests and PMS clear.
    CSimNetRequests &NetRequests() { return *m_netRequests; }
    // Control commands of recorded media, talk and files; nothing for others.
    std::optional<QJsonObject> MediaControl(const QString &command, const QJsonObject &request);

    // The other devices of the simulator: a recorder's network.
    void SetPeers(const QVector<CSimDevice *> *peers, const QVector<COnvifSimDevice *> *onvifPeers)
    {
        m_peers = peers;
        m_onvifPeers = onvifPeers;
    }

    // Datagram side.
    std::vector<uint8_t> LanEntry() const;
    // The answers to another vendor's LAN probe; none unless the device has that personality.
    std::vector<std::vector<uint8_t>> PeerProbeAnswers(uint16_t type) const;
    std::vector<uint8_t> NetChallenge();
    int NetConfig(const std::vector<uint8_t> &record, const std::string &user, const std::vector<uint8_t> &proof);

private:
    void OnNewConnection();
    // Open connections that count against maxConnections.
    int ConnectionCount() const;
    void OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload);
    // A fault told for a vendor personality's stream open; true when it took the request.
    bool PeerFault(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload);
    // Answers an armed fault in place of the request; false when none matched.
    bool AnswerFault(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload,
        CWireWriter &out, bool &answer);
    // Each handler writes the answer payload; false means no answer.
    bool HandleHello(CSimConnection *link, CWireReader &in, CWireWriter &out);
    bool HandleLogin(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleRequest(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleGetConfig(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleSetConfig(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleSetTime(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleDevInfo(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleJson(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleNoLogin(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // A password reset step: its "Ret".
    // "GetIpcLog" and "ResetIpcLostLog": the lost-connection log of the recorder's cameras.
    void HandleIpcLog(CSimConnection *link, const wire::WireHeader &header, const QString &name, const QString &text,
        CWireWriter &out);
    int HandleReset(CSimConnection *link, const QString &name, const std::string &text, QJsonObject &fields);
    // "ChangeRandomUser" and "SetLanguage" (CSimRandomAccount).
    int HandleFirstSetup(CSimConnection *link, const QString &name, const std::string &text, QJsonObject &fields);
    void HandlePtz(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleControl(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleLogQuery(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleLive(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    bool HandleLiveAttach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);

    void Journal(const QString &kind, const wire::WireHeader &header, QJsonObject fields);
    void AddLog(const QString &type, const QString &text);
    // The user manager's commands and the security questions (record 75):
    // the device's result code.
    int HandleUserCommand(CSimConnection *link, int command, const QByteArray &data);
    // Record 75 before a client saved one: the device's questions.
    QByteArray SafeQuestionRecord() const;
    std::vector<uint8_t> InfoRecord() const;
    // Record 1 from what the device is: version, counts, up time, build time,
    // and for the UUID persona the hardware block and the UUID.
    QByteArray VersionRecord() const;
    // The clock follows the daylight saving rule of "General.Location".
    void ApplyDaylightSaving();
    QJsonObject JsonAnswer(const QString &name, int ret, const QJsonValue &payload, uint32_t sessionId) const;
    std::optional<QJsonValue> LookupJson(const QString &name) const;
    // "WorkState": each channel's main-stream bit rate, in kbit/s.
    QJsonValue WorkState() const;
    // A scripted upload result with what the device knows filled in.
    QJsonObject CompleteUpload(const QString &name, QJsonObject result) const;
    // Stores a numbered record; the time-zone record moves the clock. False
    // when the store is full.
    bool StoreRecord(int command, int channel, const QByteArray &data);
    // The maintenance records (SimMaintenance.h): what the device answers
    // for one of them, and a set of one of them with its wire result.
    std::optional<QByteArray> MaintenanceRecord(int command) const;
    bool MaintenanceSet(int command, const QByteArray &data, int &result);
    // The device's configuration file of at most `room` bytes, and the
    // import of one (its wire result).
    QByteArray ExportConfigFile(int room) const;
    // Record 1038 as the device answers an export: its own file and name.
    QByteArray ExportBlock() const;
    int ImportConfigFile(const QByteArray &file);
    bool Listen(const QString &address, quint16 port, QString &error);
    bool ComeUp(QString &error);
    void CloseLinks(bool flushFirst = false);
    void SeedChannelNames();
    // Digital channels (CSimDeviceDigital.cpp): the records a recorder
    // answers from its network and its record 63; none for other commands.
    std::optional<QByteArray> DigitalChannelRecord(int command, int channel) const;
    QVector<simdigital::Neighbour> Neighbours() const;
    // Record 66: moves the found device it names (by MAC) after checking its
    // credentials; a wire result.
    int ChangePeerNetwork(const QByteArray &record);
    // Listens at another loopback address, same port; a wire result.
    int MoveTo(const QString &address, const QString &mask, const QString &gateway);
    // Record 63 saved: the channel names follow their sources.
    void RenewDigitalNames(const QByteArray &digitalChannels);
    void SeedDigitalChannels();
    // Record 71 saved: a new CurrentMode waits for the next reboot; a wire result.
    int SaveChannelModes(const QByteArray &record);
    // The AI box's answer to one of its named items.
    void AnswerAIBox(CSimConnection *link, const wire::WireHeader &header, const QString &name, bool write,
        const QString &text, CWireWriter &out);
    int TotalChannels() const { return m_config.analogChannels + m_config.digitalChannels; }

    int m_index;
    SimDeviceConfig m_config;
    bool m_verbose;
    quint16 m_port = 0;
    QTcpServer *m_server = nullptr;
    QList<QPointer<CSimConnection>> m_links;
    CSimUploads *m_uploads = nullptr;
    uint32_t m_nextSession = 1;
    std::vector<std::unique_ptr<CSimChannel>> m_channels;
    CSimClock m_clock;
    CSimConfigStore m_store;
    std::unique_ptr<CSimLighting> m_lighting; // a lighting controller's lamps and sensors
    CSimAccounts m_accounts;
    CSimUserManager m_userManager; // the users and groups of the user manager commands
    CSimRandomAccount m_randomAccount;
    CSimDeviceLog m_log;
    CSimJournal m_journal;
    CSimPtz m_ptz;
    CSimFaults *m_faults = nullptr;
    int m_alarmSerial = 0;
    std::vector<uint8_t> m_netNonce;
    QElapsedTimer m_netNonceAge;
    CSimLiveService *m_live = nullptr;
    CSimMediaServices *m_media = nullptr;
    std::unique_ptr<CSimPeer> m_peer;
    std::unique_ptr<CSimNetRequests> m_netRequests;
    const QVector<CSimDevice *> *m_peers = nullptr;
    const QVector<COnvifSimDevice *> *m_onvifPeers = nullptr;
    std::unique_ptr<CSimAIBox> m_aiBox; // only for a device with the AI box ability
    int m_nextChannelMode = -1; // the channel mode the next reboot brings; -1 none
};
