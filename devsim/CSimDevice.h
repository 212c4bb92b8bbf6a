// One simulated device of the maker: it listens on its own loopback address,
// logs users in by challenge and response, keeps its named JSON and numbered
// configurations, its log, clock and channels, records what it receives and
// pushes alarms to the links that listen, and streams its channels live
// (CSimLiveService). The control interface can drop, restore and reboot it and
// arm faults for the next requests.
#pragma once

#include "CDevsimConfig.h"
#include "CSimChannel.h"
#include "WireProtocol.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CSimConnection;
class CSimLiveService;
class CWireReader;
class CWireWriter;
class QTcpServer;

class CSimDevice : public QObject
{
public:
    // A one-shot (or count-shot) misbehaviour for the next matching request.
    struct Fault
    {
        QString match; // empty: any request; else a request kind or a JSON name
        std::optional<int> ret; // JSON "Ret" to answer
        std::optional<int> error; // SDK error to answer
        bool silent = false; // no answer at all
        int count = 1;
    };

    CSimDevice(int index, const SimDeviceSpec &setup, bool verbose, QObject *parent);
    ~CSimDevice() override;

    bool Start(QString &error);
    void Stop(bool flushFirst = false);

    int Index() const { return m_index; }
    const SimDeviceSpec &Spec() const { return m_spec; }
    QString Address() const { return m_spec.address; }
    quint16 Port() const { return m_port; }
    bool Online() const { return m_server != nullptr; }
    bool Matches(const QString &id) const;
    bool MatchesMac(const QString &mac) const;
    bool IsMakerFamily() const;
    QJsonObject Describe() const;

    // Control interface.
    int InjectAlarm(int channel, int event, int status, const QString &text);
    void Drop();
    bool Restore(QString &error);
    void Reboot(int ms);
    void AddFault(const Fault &fault);
    QJsonArray Received(const QString &kind) const;
    void ClearReceived();
    QJsonValue JsonConfig(const QString &name) const;
    QByteArray BinaryConfig(int command, int channel) const;

    // Datagram side.
    std::vector<uint8_t> LanEntry() const;
    std::vector<uint8_t> NetChallenge();
    int NetConfig(const std::vector<uint8_t> &record, const std::string &user, const std::vector<uint8_t> &proof);

private:
    struct LogEntry
    {
        QString type;
        QString text;
        QDateTime time; // device local time
    };

    void OnNewConnection();
    void OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload);
    // Each handler writes the answer payload; false means no answer.
    bool HandleHello(CSimConnection *link, CWireReader &in, CWireWriter &out);
    bool HandleLogin(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleRequest(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleGetConfig(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleSetConfig(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleDevInfo(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleJson(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleNoLogin(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandlePtz(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleControl(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleLogQuery(const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    void HandleLive(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    bool HandleLiveAttach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);

    std::optional<Fault> TakeFault(const QString &kind, const QString &jsonName, bool json);
    void Journal(const QString &kind, const wire::WireHeader &header, QJsonObject fields);
    void AddLog(const QString &type, const QString &text);
    const SimUser *FindUser(const QString &name) const;
    std::vector<uint8_t> InfoRecord() const;
    QJsonObject JsonAnswer(const QString &name, int ret, const QJsonValue &payload, uint32_t sessionId) const;
    std::optional<QJsonValue> LookupJson(const QString &name) const;
    bool StoreJson(const QString &name, int channel, const QString &text);
    bool Listen(const QString &address, quint16 port, QString &error);
    void CloseLinks(bool flushFirst = false);
    QDateTime LocalNow() const;
    int ZoneMinutes() const;
    void SetClockFromLocal(const QDateTime &local);
    void SetClockFromUtc(const QDateTime &utc);
    // Publishes the clock to the encoder threads, which burn it into the picture.
    void ShareClock();
    int TotalChannels() const { return m_spec.analogChannels + m_spec.digitalChannels; }

    int m_index;
    SimDeviceSpec m_spec;
    bool m_verbose;
    quint16 m_port = 0;
    QTcpServer *m_server = nullptr;
    QList<QPointer<CSimConnection>> m_links;
    uint32_t m_nextSession = 1;
    std::vector<std::unique_ptr<CSimChannel>> m_channels;
    QMap<QString, QJsonValue> m_json;
    QMap<QPair<int, int>, QByteArray> m_binary;
    QList<LogEntry> m_log;
    QJsonArray m_received;
    QList<Fault> m_faults;
    qint64 m_clockOffset = 0; // device UTC minus real UTC, seconds
    QElapsedTimer m_upTime;
    int m_alarmSerial = 0;
    std::vector<uint8_t> m_netNonce;
    QElapsedTimer m_netNonceAge;
    QElapsedTimer m_resetWindow; // password reset allowed while valid and young
    QString m_resetUser;
    bool m_rebooting = false;
    // Device local wall time minus real UTC, seconds, for the encoder threads.
    std::shared_ptr<std::atomic<qint64>> m_clockShare;
    CSimLiveService *m_live = nullptr;
};
