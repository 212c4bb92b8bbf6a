/*
 * Runs the session of a link for both vendors, with OnFrame routing each frame by the numbers in
 * m_dialect. Hello stores a purpose and a nonce on the link, Login uses up that nonce and marks
 * the link logged in, and Logout takes the mark away. Live hands out a stream id and ticket over a
 * log-in link; LiveAttach later takes a stream id and proof from a link that need not be logged
 * in. The link object carries the state between frames, while the vendor class fills in records,
 * error numbers and extra requests.
 */
#include "CSimPeer.h"

#include "CDevsimConfig.h"
#include "CSimAccounts.h"
#include "CSimConnection.h"
#include "CSimDahuaPeer.h"
#include "CSimHikPeer.h"
#include "CSimLiveService.h"
#include "CSimMediaServices.h"
#include "CWireAuth.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "PeerProtocol.h"

#include <cstdio>

namespace {

// Before log-in a peer has no business with long frames.
constexpr uint32_t kMaxPayloadBeforeLogin = 64 * 1024;

} // namespace

std::unique_ptr<CSimPeer> CSimPeer::Create(int vendor, const Parts &parts)
{
    switch (vendor) {
    case CSimHikPeer::kVendor:
        return std::make_unique<CSimHikPeer>(parts);
    case CSimDahuaPeer::kVendor:
        return std::make_unique<CSimDahuaPeer>(parts);
    default:
        return nullptr;
    }
}

bool CSimPeer::IsProbe(uint16_t type, uint16_t &doneType)
{
    if (type == wire::hik::MsgProbe || type == wire::dahua::MsgProbe) {
        // The closing message is numbered one above its probe. When the type is no probe, doneType
        // is left unwritten.
        doneType = static_cast<uint16_t>(type + 1);
        return true;
    }
    return false;
}

CSimPeer::CSimPeer(const Dialect &dialect, const Parts &parts)
    : m_dialect(dialect)
    , m_parts(parts)
{ }

int CSimPeer::ChannelCount() const
{
    return m_parts.config->analogChannels + m_parts.config->digitalChannels;
}

int CSimPeer::ChannelOf(int wireChannel) const
{
    const int channel = wireChannel - m_dialect.firstChannel;
    // With firstChannel 1 and 4 channels, wire numbers 1 to 4 give 0 to 3, while 0 and 5 give -1.
    return channel >= 0 && channel < ChannelCount() ? channel : -1;
}

void CSimPeer::Journal(const QString &kind, const wire::WireHeader &header, QJsonObject fields) const
{
    m_parts.journal(kind, header, std::move(fields));
}

bool CSimPeer::Attach(CSimConnection *, const wire::WireHeader &, CWireReader &, CWireWriter &, bool &)
{
    // False lets OnFrame go on to the log-in check and the common requests.
    return false;
}

int CSimPeer::PushAlarm(const QList<QPointer<CSimConnection>> &, int, int, int, const QString &)
{
    return 0;
}

void CSimPeer::OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    // Only requests are served; answers and pushes are dropped before the range check, so they
    // never close the link.
    if (header.flags & (wire::FlagAnswer | wire::FlagPush)) {
        return;
    }
    if (header.type < m_dialect.first || header.type > m_dialect.last) {
        // Not this vendor's protocol: the device hangs up.
        Journal(QStringLiteral("other"), header, QJsonObject { { "type", header.type } });
        link->Abort();
        return;
    }
    CWireReader in(payload);
    CWireWriter out;
    // Stays true unless a handler settles the answer itself; only then is `out` not sent at the
    // end.
    bool answer = true;
    if (header.type == m_dialect.hello) {
        Hello(link, in, out);
    } else if (header.type == m_dialect.login) {
        Login(link, header, in, out);
    } else if (header.type == m_dialect.keepAlive) {
        // Stands before the log-in check, so a link that has not logged in gets 1 as well.
        out.PutI32(1);
    } else if (header.type == m_dialect.streamAttach) {
        // Attach requests also come before the log-in check, since a stream connection shows a
        // proof instead of logging in. A vendor's Attach that returns false must not have read
        // from `in` or written to `out`, as the branches after it use both.
        answer = LiveAttach(link, header, in, out);
    } else if (Attach(link, header, in, out, answer)) {
        // another attach request of the vendor
    } else if (!link->loggedIn) {
        out.PutI32(NotLoggedIn());
    } else if (header.type == m_dialect.logout) {
        Logout(link, header, out);
    } else if (header.type == m_dialect.realPlay || header.type == m_dialect.keyFrame) {
        Live(link, header, in, out);
    } else if (header.type == m_dialect.reboot) {
        Journal(QStringLiteral("reboot"), header, QJsonObject { { "user", link->user } });
        m_parts.log(QStringLiteral("Reboot"), QStringLiteral("%1,Network").arg(link->user));
        out.PutI32(1);
        // Called before the answer below is sent, which works because the device goes down only
        // once that answer has left.
        m_parts.reboot();
    } else if (!Request(link, header, in, out, answer)) {
        // Request must leave `out` empty when it returns false, or the error number would follow
        // what it wrote.
        Journal(QStringLiteral("other"), header, QJsonObject { { "type", header.type } });
        out.PutI32(Answer(wire::ErrNotSupported));
    }
    if (answer) {
        link->Answer(header, out.Data());
    }
}

void CSimPeer::Hello(CSimConnection *link, CWireReader &in, CWireWriter &out)
{
    uint32_t version = 0;
    uint8_t reserved = 0;
    int32_t purpose = -1;
    in.GetU32(version);
    // Read only to reach the purpose behind it.
    in.GetU8(reserved);
    in.GetI32(purpose);
    // Neither vendor has requests without a log-in.
    if (!in.Ok() || version < 1 || (purpose != wire::PurposeLogin && purpose != wire::PurposeStream)) {
        out.PutI32(Answer(wire::ErrParam));
        return;
    }
    // Set only once the hello has passed, so a refused one leaves the link's earlier purpose and
    // nonce as they were. Login and Live check the purpose later.
    link->purpose = purpose;
    link->nonce = CWireAuth::MakeNonce();
    out.PutI32(1).PutBytes(link->nonce.data(), link->nonce.size());
}

void CSimPeer::Login(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::string userName;
    std::vector<uint8_t> proof;
    in.GetText(userName);
    in.GetBytes(proof);
    const QString name = QString::fromStdString(userName);
    int result = 1;
    // The proof is checked only after a log-in hello whose nonce is still unused, and not on a
    // link already logged in. A second attempt therefore needs a new hello, even after a wrong
    // password.
    if (!in.Ok() || link->purpose != wire::PurposeLogin || link->nonce.empty() || link->loggedIn) {
        result = wire::ErrParam;
    } else {
        result = m_parts.accounts->CheckLogin(userName, proof, link->nonce);
    }
    // A nonce serves one attempt.
    link->nonce.clear();
    Journal(QStringLiteral("login"), header, QJsonObject { { "user", name }, { "result", result } });
    out.PutI32(Answer(result));
    // A refused log-in gets the error number alone; the information record follows only the
    // success code.
    if (result < 0) {
        return;
    }
    link->loggedIn = true;
    link->user = name;
    // Logout puts back both the payload limit and the deadline.
    link->SetMaxPayload(wire::kMaxPayload);
    link->SetDeadline(0);
    m_parts.log(QStringLiteral("LogIn"), QStringLiteral("%1,Network").arg(name));
    const std::vector<uint8_t> info = InfoRecord();
    out.PutBytes(info.data(), info.size());
}

void CSimPeer::Logout(CSimConnection *link, const wire::WireHeader &header, CWireWriter &out)
{
    Journal(QStringLiteral("logout"), header, QJsonObject { { "user", link->user } });
    m_parts.log(QStringLiteral("LogOut"), QStringLiteral("%1,Network").arg(link->user));
    // The link stays open and can log in again, but Login will want a nonce from another hello.
    link->loggedIn = false;
    link->alarmListen = false;
    link->SetMaxPayload(kMaxPayloadBeforeLogin);
    link->SetDeadline(m_parts.config->loginTimeoutMs);
    // Both services are told by session id that this log-in has ended.
    m_parts.live->EndLogin(link->SessionId());
    m_parts.media->EndLogin(link->SessionId());
    out.PutI32(1);
}

// Serves the live open and the key-frame request, which carry the same two numbers and differ in
// the service call and the answer.
void CSimPeer::Live(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t wireChannel = 0;
    int32_t stream = 0;
    in.GetI32(wireChannel);
    in.GetI32(stream);
    const int channel = ChannelOf(wireChannel);
    QJsonObject fields { { "channel", channel }, { "stream", stream } };
    const bool keyFrame = header.type == m_dialect.keyFrame;
    int result = 1;
    uint32_t streamId = 0;
    std::vector<uint8_t> ticket;
    // The stream number is not checked here but handed to the live service, whose result is
    // answered.
    if (!in.Ok() || channel < 0 || link->purpose != wire::PurposeLogin) {
        result = wire::ErrParam;
    } else if (keyFrame) {
        result = m_parts.live->RequestKeyFrame(channel, stream);
    } else {
        result = m_parts.live->Open(link, channel, stream, streamId, ticket);
    }
    fields.insert("result", result);
    Journal(keyFrame ? QStringLiteral("keyFrame") : QStringLiteral("liveOpen"), header, fields);
    out.PutI32(Answer(result));
    // Only a successful open carries the stream id and ticket; a key-frame request or a failure
    // gets the code alone.
    if (!keyFrame && result > 0) {
        out.PutU32(streamId).PutBytes(ticket.data(), ticket.size());
    }
}

bool CSimPeer::LiveAttach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    uint32_t streamId = 0;
    std::vector<uint8_t> proof;
    in.GetU32(streamId);
    in.GetBytes(proof);
    // These stay -1 in the journal when the payload is malformed, as the live service is then not
    // asked.
    int channel = -1;
    int stream = -1;
    const int result = in.Ok() ? m_parts.live->Attach(link, streamId, proof, channel, stream) : wire::ErrParam;
    Journal(QStringLiteral("liveAttach"), header,
        QJsonObject { { "channel", channel }, { "stream", stream }, { "result", result } });
    out.PutI32(Answer(result));
    // FinishAttach gets the finished answer and whether the attach succeeded; its return value
    // tells OnFrame whether to send that answer.
    return link->FinishAttach(header, out.Data(), result > 0);
}
