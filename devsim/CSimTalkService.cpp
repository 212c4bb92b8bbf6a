/*
 * Runs the talks of a device from ticket to end. Open checks the request and issues a ticket, and
 * Attach trades that ticket for a Talk, stored under the ticket's id, whose timer then sends tone
 * frames. Packet finds the talk by its link and counts what arrives. Log-in end, link close and
 * reset all finish a talk through End.
 */
#include "CSimTalkService.h"

#include "CAlawTone.h"
#include "CPrivateFrameHead.h"
#include "CSimConnection.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "SimKeys.h"

#include <QTimer>

using namespace privateframe;

namespace {

// Bounds the open talks and, separately, the tickets still waiting to be attached.
constexpr size_t kMaxTalks = 16;
constexpr int kToneMs = 40;
// 40 ms at 8000 samples a second; A-law takes one byte for each.
constexpr size_t kToneSamples = 320;
constexpr size_t kTalkHead = 8;

QString Hex(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex());
}

} // namespace

CSimTalkService::CSimTalkService(int channelCount, int talkOutputs, Journal journal, QObject *parent)
    : QObject(parent)
    , m_channelCount(channelCount)
    , m_talkOutputs(talkOutputs)
    , m_journal(std::move(journal))
    , m_tickets(kMaxTalks)
{ }

// Reset journals each talk it ends, so the journal callback must still be usable at this point.
CSimTalkService::~CSimTalkService()
{
    Reset();
}

bool CSimTalkService::ValidPacket(const uint8_t *data, size_t size)
{
    if (size < kTalkHead || data[0] != 0 || data[1] != 0 || data[2] != 1 || (data[3] != 0xF0 && data[3] != 0xFA)) {
        return false;
    }
    // The length is little-endian: bytes 0x40 0x01 announce 320, so the packet must be 328 bytes
    // with its head. The size test above keeps these reads in bounds.
    const size_t announced = size_t(data[6]) | (size_t(data[7]) << 8);
    return announced == size - kTalkHead;
}

void CSimTalkService::Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    // The fallback -2 lies outside the accepted range, so a missing channel is not mistaken for
    // -1, the device.
    const int32_t channel = in.I32Or(-2);
    int result = 1;
    if (!in.Ok() || channel < -1 || channel >= m_channelCount) {
        result = wire::ErrParam;
    } else if (m_talkOutputs <= 0) {
        result = wire::ErrNotSupported;
    } else if (m_talks.size() >= kMaxTalks) {
        result = wire::ErrNoRight;
    }
    std::vector<uint8_t> ticket;
    // Issued only once the other checks pass, so a refused request uses up no ticket place. Id 0
    // means the book is full.
    const uint32_t id = result > 0 ? m_tickets.Issue(link->SessionId(), channel, ticket) : 0;
    if (result > 0 && id == 0) {
        result = wire::ErrNoRight;
    }
    m_journal(QStringLiteral("talkOpen"), header, QJsonObject { { "channel", channel }, { "result", result } });
    out.PutI32(result);
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size());
    }
}

bool CSimTalkService::Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    const CSimTicketBook<int>::Taken taken = m_tickets.TakeAttach(link, in);
    const int result = taken.ok ? 1 : wire::ErrNoRight;
    const int channel = taken.ok ? taken.payload : -1;
    m_journal(QStringLiteral("talkAttach"), header, QJsonObject { { "channel", channel }, { "result", result } });
    // The answer comes before any talk is made, so a refused link leaves no entry or timer behind.
    if (!CSimTicketBook<int>::AnswerAttach(link, header, result, out)) {
        return false;
    }
    const uint32_t id = taken.id;
    Talk &talk = m_talks[id];
    talk.link = link;
    talk.id = id;
    talk.owner = taken.owner;
    talk.channel = channel;
    talk.tone = std::make_unique<CAlawTone>();
    talk.timer = new QTimer(this);
    talk.timer->setTimerType(Qt::PreciseTimer);
    talk.timer->setInterval(kToneMs);
    // Captures the id and looks it up on each tick, as End may have taken the talk out of the map.
    connect(talk.timer, &QTimer::timeout, this, [this, id] {
        auto it = m_talks.find(id);
        if (it != m_talks.end()) {
            SendTone(it->second);
        }
    });
    talk.timer->start();
    return true;
}

void CSimTalkService::SendTone(Talk &talk)
{
    // The timer runs until End, so ticks on a lost or closed link just send nothing.
    if (!talk.link || !talk.link->IsOpen()) {
        return;
    }
    std::vector<uint8_t> samples;
    talk.tone->Next(kToneSamples, samples);
    FrameHead head;
    head.kind = KindAudio;
    head.length = uint32_t(samples.size());
    std::vector<uint8_t> frame(CPrivateFrameHead::HeadSize(KindAudio) + samples.size());
    const size_t headSize = CPrivateFrameHead::Write(head, frame.data());
    std::copy(samples.begin(), samples.end(), frame.begin() + long(headSize));
    talk.link->SendStream(talk.id, wire::StreamDataFrame, frame);
}

void CSimTalkService::Packet(CSimConnection *link, const std::vector<uint8_t> &payload)
{
    auto it = m_talks.begin();
    while (it != m_talks.end() && it->second.link != link) {
        ++it;
    }
    if (it == m_talks.end()) {
        return;
    }
    CWireReader reader(payload);
    int32_t type = -1;
    reader.GetI32(type);
    const uint8_t *data = payload.data() + 4;
    const size_t size = payload.size() >= 4 ? payload.size() - 4 : 0;
    Talk &talk = it->second;
    // Only what the head announces, and only when it is all there.
    if (type != wire::StreamDataFrame || !ValidPacket(data, size)) {
        // Refusals are counted for the talk and for the service; the two part ways at Clear, which
        // resets only the service's.
        ++talk.refused;
        ++m_refused;
        return;
    }
    ++talk.packets;
    ++m_packets;
    m_bytes += qint64(size);
    // Keeps the head as hex and the full size, head included, but not the audio.
    m_kept.push_back(Kept { talk.channel, Hex(data, kTalkHead), int(size) });
    while (m_kept.size() > kKeptPackets) {
        m_kept.pop_front();
    }
}

// An id already ended is ignored. `closeLink` is for ends that the link itself does not know of
// yet.
void CSimTalkService::End(uint32_t id, bool closeLink)
{
    auto it = m_talks.find(id);
    if (it == m_talks.end()) {
        return;
    }
    // Out of the table first: closing the link may come back here.
    Talk talk = std::move(it->second);
    m_talks.erase(it);
    const wire::WireHeader none;
    m_journal(QStringLiteral("talkEnd"), none,
        QJsonObject { { "channel", talk.channel }, { "packets", talk.packets }, { "refused", talk.refused } });
    delete talk.timer;
    if (closeLink && talk.link) {
        talk.link->Abort(true);
    }
}

// Waiting tickets go first, so none of them can still be attached once the log-in is over.
void CSimTalkService::EndLogin(uint32_t sessionId)
{
    m_tickets.EndLogin(sessionId);
    for (const uint32_t id : KeysWhere(m_talks, [&](const Talk &talk) { return talk.owner == sessionId; })) {
        End(id, true);
    }
}

void CSimTalkService::LinkClosed(CSimConnection *link)
{
    // A null link belongs to a connection already destroyed; its talk is swept up here too.
    for (const uint32_t id : KeysWhere(m_talks, [&](const Talk &talk) { return talk.link == link || !talk.link; })) {
        End(id, false);
    }
}

// Ends talks without closing their links and leaves the counts and kept packets to Clear.
void CSimTalkService::Reset()
{
    m_tickets.Clear();
    for (const uint32_t id : KeysWhere(m_talks, [](const Talk &) { return true; })) {
        End(id, false);
    }
}

QJsonObject CSimTalkService::Describe() const
{
    QJsonArray kept;
    for (const Kept &packet : m_kept) {
        kept.append(QJsonObject { { "channel", packet.channel }, { "head", packet.head }, { "size", packet.size } });
    }
    QJsonArray open;
    for (const auto &entry : m_talks) {
        open.append(QJsonObject { { "channel", entry.second.channel }, { "packets", entry.second.packets },
            { "refused", entry.second.refused } });
    }
    return QJsonObject { { "packets", m_packets }, { "refused", m_refused }, { "bytes", m_bytes }, { "last", kept },
        { "open", open } };
}

void CSimTalkService::Clear()
{
    m_kept.clear();
    m_packets = 0;
    m_refused = 0;
    m_bytes = 0;
}
