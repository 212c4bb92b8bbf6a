// Two-way talk of a simulated device, with the device itself or with one of
// its channels: a log-in opens it (a ticket), a connection of its own attaches
// to it. The device keeps the talk packets it receives with their heads (the
// last ones, and counts), refuses a packet whose length disagrees with its
// head, and answers with a 1 kHz G.711 A-law tone, one 40 ms audio frame at a
// time, for as long as the talk is open.
//
// Lives on the device's thread.
#pragma once

#include "CSimTicketBook.h"
#include "WireProtocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAlawTone;
class CSimConnection;
class CWireReader;
class CWireWriter;
class QTimer;

class CSimTalkService : public QObject
{
public:
    using Journal = std::function<void(const QString &kind, const wire::WireHeader &header, QJsonObject fields)>;

    static constexpr size_t kKeptPackets = 64;

    CSimTalkService(int channelCount, int talkOutputs, Journal journal, QObject *parent);
    ~CSimTalkService() override;

    void Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // False when the link was refused (answered and closed here).
    bool Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out);
    // A talk packet from an attached link.
    void Packet(CSimConnection *link, const std::vector<uint8_t> &payload);

    void EndLogin(uint32_t sessionId);
    void LinkClosed(CSimConnection *link);
    void Reset();

    // What the device received: counts and the last packets' heads.
    QJsonObject Describe() const;
    void Clear();

    // Whether a packet is one head and exactly the payload it announces.
    static bool ValidPacket(const uint8_t *data, size_t size);

private:
    struct Talk
    {
        QPointer<CSimConnection> link;
        uint32_t id = 0;
        uint32_t owner = 0;
        int channel = -1;
        std::unique_ptr<CAlawTone> tone;
        QTimer *timer = nullptr;
        int packets = 0;
        int refused = 0;
    };
    struct Kept
    {
        int channel;
        QString head;
        int size;
    };

    void SendTone(Talk &talk);
    void End(uint32_t id, bool closeLink);

    int m_channelCount;
    int m_talkOutputs;
    Journal m_journal;
    CSimTicketBook<int> m_tickets; // for a channel (-1 the device)
    std::map<uint32_t, Talk> m_talks;
    std::deque<Kept> m_kept;
    int m_packets = 0;
    int m_refused = 0;
    qint64 m_bytes = 0;
};
