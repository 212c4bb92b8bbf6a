/*
 * Streams a device's channels to its clients and applies the disturbances set for a channel. Open
 * gives out a ticket, Attach trades it for a place among the viewers of one channel and stream,
 * and LiveOf starts the encoder pump those viewers share. Frames come back from the encoder
 * threads through Hand, a locked queue and a wake-up to TakeHanded, and Deliver decides viewer by
 * viewer what is sent. The lock covers just that queue, so tickets, viewers and channel settings
 * have to be used from one thread.
 */
#include "CSimLiveService.h"

#include "CSimChannel.h"
#include "CSimConnection.h"
#include "CSimLiveStream.h"
#include "CSimVideoEncoder.h"
#include "CSimWakeup.h"
#include "CWireAuth.h"
#include "WireProtocol.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr qint64 kTicketLifeMs = 10000;
// Tickets and attached viewers together, per device.
constexpr size_t kMaxStreams = 256;
// Bytes a viewer may have waiting in its send buffer before it loses frames.
constexpr qint64 kMaxPendingBytes = 4 * 1024 * 1024;

} // namespace

CSimLiveService::CSimLiveService(const QMap<int, SimChannelConfig> &channelConfigs,
    const SimChannelConfig &channelDefaults, const std::vector<std::unique_ptr<CSimChannel>> *channels,
    DeviceClock clock, bool verbose, QObject *parent)
    : QObject(parent)
    , m_channelConfigs(channelConfigs)
    , m_channelDefaults(channelDefaults)
    , m_channels(channels)
    , m_clock(std::move(clock))
    , m_verbose(verbose)
    , m_wake(new CSimWakeup([this] { TakeHanded(); }, this))
{ }

CSimLiveService::~CSimLiveService()
{
    // Ends the encoder threads first; frames they handed over meanwhile are
    // dropped with this object.
    for (auto &entry : m_live) {
        // The callbacks of a pump capture this object and use its lock, queue and wake-up, so the
        // pumps have to end while those members still exist.
        entry.second.pump.reset();
    }
}

// Channels count from 0 here; the log messages print them from 1. LiveOf indexes m_channels
// without a check of its own and relies on this one having passed in Open.
bool CSimLiveService::ValidStream(int channel, int stream) const
{
    return channel >= 0 && static_cast<size_t>(channel) < m_channels->size() && stream >= 0
        && stream < CSimChannel::kStreamCount;
}

// No timer removes old tickets: Open and Attach call this before they count or look up tickets, so
// one older than 10 s is never accepted.
void CSimLiveService::ExpireTickets()
{
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        it = it->second.age.elapsed() > kTicketLifeMs ? m_tickets.erase(it) : std::next(it);
    }
}

// Answers 1 or a wire error. streamId and ticket are written after the last check has passed, so a
// refused request leaves them as they were.
int CSimLiveService::Open(
    CSimConnection *link, int channel, int stream, uint32_t &streamId, std::vector<uint8_t> &ticket)
{
    if (!ValidStream(channel, stream)) {
        return wire::ErrParam;
    }
    const SimChannelConfig config = m_channelConfigs.value(channel, m_channelDefaults);
    if (!CSimVideoEncoder::IsAvailable(config.h265 ? CSimVideoEncoder::CodecH265 : CSimVideoEncoder::CodecH264)) {
        return wire::ErrNotSupported;
    }
    auto live = m_live.find(Key(channel, stream));
    // A pump that has failed stays in m_live, so later requests for its stream are refused here
    // instead of getting a ticket that Attach would turn down.
    if (live != m_live.end() && live->second.pump && live->second.pump->Failed()) {
        return wire::ErrNotSupported;
    }
    if (m_heldChannels.count(channel) != 0) {
        return wire::ErrNoRight;
    }
    ExpireTickets();
    // A ticket is erased when it is used and its viewer counted instead, so one stream takes one
    // of the 256 places at a time.
    if (m_tickets.size() + static_cast<size_t>(ViewerCount()) >= kMaxStreams) {
        return wire::ErrNoRight;
    }
    streamId = m_nextStreamId++;
    // When the counter wraps round, id 0 is passed over and 1 comes next.
    if (m_nextStreamId == 0) {
        m_nextStreamId = 1;
    }
    Ticket entry;
    entry.secret = CWireAuth::MakeNonce(); // as random as a nonce, and as long as a ticket
    static_assert(wire::kNonceSize == wire::kTicketSize, "tickets are made as nonces");
    entry.channel = channel;
    entry.stream = stream;
    entry.owner = link->SessionId();
    entry.age.start();
    // Copied out before the entry is moved into the map, which would leave its secret empty.
    ticket = entry.secret;
    m_tickets[streamId] = std::move(entry);
    return 1;
}

// Finds the entry of a channel and stream and creates its pump on first use, so nothing is encoded
// here before the first viewer attaches. The key must already be valid. An existing pump is reused
// with the settings it was created with.
CSimLiveService::Live &CSimLiveService::LiveOf(const Key &key)
{
    Live &live = m_live[key];
    if (!live.pump) {
        const SimChannelConfig channel = m_channelConfigs.value(key.first, m_channelDefaults);
        const SimStreamConfig &stream = key.second == 0 ? channel.main : channel.sub;
        SimStreamSourceConfig source;
        source.channel = key.first;
        source.stream = key.second;
        source.codec = channel.h265 ? CSimVideoEncoder::CodecH265 : CSimVideoEncoder::CodecH264;
        source.width = stream.width;
        source.height = stream.height;
        source.frameRate = stream.frameRate;
        source.bitRateKbps = stream.BitRateKbps();
        source.keyFrameInterval = stream.KeyFrameFrames();
        source.idr = channel.idr;
        source.audio = channel.audio;
        source.fisheye = channel.fisheye;
        source.fisheyeType = channel.fisheyeType;
        source.clock = m_clock;
        live.pump = std::make_unique<CSimLiveStream>(
            source,
            [this, key](std::vector<SimFrame> &&frames) {
                Hand({ key, std::move(frames), std::string() });
            },
            [this, key](const std::string &error) {
                Hand({ key, {}, error.empty() ? "failed" : error });
            });
        (*m_channels)[static_cast<size_t>(key.first)]->SetStreamSource(key.second, live.pump->Source());
    }
    return live;
}

// Called from the encoder threads. The wake-up comes after the lock is released, so the woken side
// does not have to wait for it.
void CSimLiveService::Hand(Handed &&handed)
{
    {
        std::lock_guard<std::mutex> lock(m_handLock);
        m_handed.push_back(std::move(handed));
    }
    m_wake->Wake();
}

void CSimLiveService::TakeHanded()
{
    std::deque<Handed> handed;
    {
        std::lock_guard<std::mutex> lock(m_handLock);
        // Taking the whole queue in one swap keeps the lock short: the encoders can go on handing
        // over while these frames are sent, and the order is kept.
        handed.swap(m_handed);
    }
    for (const Handed &item : handed) {
        if (item.error.empty()) {
            Deliver(item.key, item.frames);
        } else {
            Failed(item.key, item.error);
        }
    }
}

int CSimLiveService::Attach(
    CSimConnection *link, uint32_t streamId, const std::vector<uint8_t> &proof, int &channel, int &stream)
{
    const std::vector<uint8_t> nonce = link->nonce;
    link->nonce.clear(); // one attempt per hello
    if (link->purpose != wire::PurposeStream || nonce.empty()) {
        return wire::ErrParam;
    }
    ExpireTickets();
    auto it = m_tickets.find(streamId);
    if (it == m_tickets.end()) {
        return wire::ErrNoRight;
    }
    const Ticket ticket = std::move(it->second);
    // The ticket is gone before the proof is checked, so a wrong proof uses it up as well and the
    // client has to call Open again.
    m_tickets.erase(it);
    // The proof covers the ticket's secret, the nonce of this link's hello and the stream id, so
    // it fits no other connection or stream.
    if (!CWireAuth::SameProof(proof, CWireAuth::StreamProof(ticket.secret, nonce, streamId))) {
        return wire::ErrNoRight;
    }
    channel = ticket.channel;
    stream = ticket.stream;
    Live &live = LiveOf(Key(channel, stream));
    if (live.pump->Failed()) {
        return wire::ErrNotSupported;
    }
    Viewer viewer;
    viewer.link = link;
    viewer.streamId = streamId;
    viewer.owner = ticket.owner;
    live.viewers.push_back(viewer);
    // The new viewer starts at a key frame; do not make it wait a whole interval.
    live.pump->RequestKeyFrame();
    live.pump->SetWatched(true);
    if (m_verbose) {
        fprintf(stderr, "devsim: %s watches channel %d %s stream\n", qPrintable(link->Peer()), channel + 1,
            stream == 0 ? "main" : "sub");
    }
    return 1;
}

// A valid stream without a pump also answers 1: nobody is watching it, and Attach asks for a key
// frame itself when the first viewer comes.
int CSimLiveService::RequestKeyFrame(int channel, int stream)
{
    if (!ValidStream(channel, stream)) {
        return wire::ErrParam;
    }
    auto it = m_live.find(Key(channel, stream));
    if (it != m_live.end() && it->second.pump) {
        it->second.pump->RequestKeyFrame();
    }
    return 1;
}

void CSimLiveService::Deliver(const Key &key, const std::vector<SimFrame> &frames)
{
    auto it = m_live.find(key);
    if (it == m_live.end()) {
        return;
    }
    const bool silent = m_silentChannels.count(key.first) != 0;
    const auto slow = m_slowChannels.find(key.first);
    const auto now = std::chrono::steady_clock::now();
    bool closed = false;
    for (Viewer &viewer : it->second.viewers) {
        CSimConnection *link = viewer.link.data();
        if (!link || !link->IsOpen()) {
            // Just noted here, because Prune erases from the list this loop is walking; it runs
            // after the loop.
            closed = true;
            continue;
        }
        // Silence is tested before the slow pace, so a channel set to both sends nothing.
        if (silent) {
            // Back from the silence at a key frame.
            viewer.waitKey = true;
            continue;
        }
        if (slow != m_slowChannels.end()) {
            // A key frame when its picture is due (with its information
            // frames), nothing else; back to the full pace at a key frame.
            viewer.waitKey = true;
            if (now < viewer.slowNext) {
                continue;
            }
            const auto keyFrame = std::find_if(frames.begin(), frames.end(),
                [](const SimFrame &frame) { return frame.kind == privateframe::KindKey; });
            if (keyFrame == frames.end()) {
                // The viewer stays due, so each further batch without a key frame asks again until
                // one comes.
                it->second.pump->RequestKeyFrame();
                continue;
            }
            // Steps back over the information frames directly before the key frame. From a batch
            // of info, info, key and a later frame, the first three are sent and the last is left
            // out.
            auto first = keyFrame;
            while (first != frames.begin() && std::prev(first)->kind == privateframe::KindInfo) {
                --first;
            }
            for (auto frame = first; frame != std::next(keyFrame); ++frame) {
                link->SendStream(viewer.streamId, wire::StreamDataFrame, frame->bytes);
            }
            // The pause counts from the moment of sending. With 2000 ms, a key frame sent at 2.3 s
            // makes the next one due at 4.3 s.
            viewer.slowNext = now + std::chrono::milliseconds(slow->second);
            continue;
        }
        for (const SimFrame &frame : frames) {
            // Measured anew for each frame, since the frames just sent add to what is waiting.
            const bool backlog = link->PendingBytes() > kMaxPendingBytes;
            if (viewer.waitKey) {
                // Information frames go right before their key frame.
                const bool startsPicture = frame.kind == privateframe::KindKey || frame.kind == privateframe::KindInfo;
                if (!startsPicture || backlog) {
                    continue;
                }
                viewer.waitKey = false;
            } else if (backlog) {
                // Later frames build on the lost one, so sending stops until a picture can start
                // afresh. With more than 4194304 bytes waiting this frame is dropped, and so are
                // those after it until an information or key frame finds the buffer at or below
                // that limit.
                viewer.waitKey = true;
                continue;
            }
            link->SendStream(viewer.streamId, wire::StreamDataFrame, frame.bytes);
        }
    }
    if (closed) {
        Prune();
    }
}

void CSimLiveService::Failed(const Key &key, const std::string &error)
{
    fprintf(stderr, "devsim: channel %d %s stream cannot be encoded: %s\n", key.first + 1,
        key.second == 0 ? "main" : "sub", error.c_str());
    auto it = m_live.find(key);
    if (it == m_live.end()) {
        return;
    }
    // The list is emptied before any link is closed, because closing a socket can report its end
    // at once and lead back into code that changes these lists.
    const std::vector<Viewer> viewers = std::move(it->second.viewers);
    it->second.viewers.clear();
    for (const Viewer &viewer : viewers) {
        if (viewer.link) {
            viewer.link->Abort();
        }
    }
}

// Removes viewers whose link is gone or closed and tells pumps left without viewers that nobody
// watches. Other methods take a viewer out by clearing its link and then calling this. The pump
// itself is kept for the next Attach.
void CSimLiveService::Prune()
{
    for (auto &entry : m_live) {
        std::vector<Viewer> &viewers = entry.second.viewers;
        for (auto it = viewers.begin(); it != viewers.end();) {
            it = !it->link || !it->link->IsOpen() ? viewers.erase(it) : std::next(it);
        }
        if (viewers.empty() && entry.second.pump) {
            entry.second.pump->SetWatched(false);
        }
    }
}

// Ends all that was opened under one log-in: its unused tickets and its viewers, on whatever
// channel.
void CSimLiveService::EndLogin(uint32_t sessionId)
{
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        it = it->second.owner == sessionId ? m_tickets.erase(it) : std::next(it);
    }
    std::vector<QPointer<CSimConnection>> ended;
    for (auto &entry : m_live) {
        for (Viewer &viewer : entry.second.viewers) {
            if (viewer.owner == sessionId) {
                ended.push_back(viewer.link);
                // The link is still open at this point; clearing it is what makes Prune drop the
                // viewer before the connection is closed below.
                viewer.link.clear();
            }
        }
    }
    Prune();
    for (const QPointer<CSimConnection> &link : ended) {
        if (link) {
            // Frames already written still leave; then the client sees the end.
            link->Abort(true);
        }
    }
}

// The link must still exist, as its state is read here. The end of a logged-in link also closes
// the stream connections opened under its session; the end of another link just removes its own
// viewer.
void CSimLiveService::LinkClosed(CSimConnection *link)
{
    for (auto &entry : m_live) {
        for (Viewer &viewer : entry.second.viewers) {
            if (viewer.link == link) {
                viewer.link.clear();
            }
        }
    }
    if (link->loggedIn) {
        EndLogin(link->SessionId());
    } else {
        Prune();
    }
}

// Forgets tickets and viewers but does not close the links, which is left to the caller. Pumps
// stay, and so do the held, silent and slow settings of the channels.
void CSimLiveService::Reset()
{
    m_tickets.clear();
    for (auto &entry : m_live) {
        entry.second.viewers.clear();
        if (entry.second.pump) {
            entry.second.pump->SetWatched(false);
        }
    }
}

// Checks each link, because a closed one can stay in the lists until the next Prune.
int CSimLiveService::ViewerCount() const
{
    int count = 0;
    for (const auto &entry : m_live) {
        for (const Viewer &viewer : entry.second.viewers) {
            count += viewer.link && viewer.link->IsOpen() ? 1 : 0;
        }
    }
    return count;
}

// Closes the viewers of both streams of a channel at once, without letting waiting frames leave.
// With hold, Open refuses the channel until RestoreLive; without it a client can open the stream
// again straight away.
int CSimLiveService::Cut(int channel, bool hold)
{
    if (hold) {
        m_heldChannels.insert(channel);
        // Tickets handed out already would open it again.
        for (auto it = m_tickets.begin(); it != m_tickets.end();) {
            it = it->second.channel == channel ? m_tickets.erase(it) : std::next(it);
        }
    }
    std::vector<QPointer<CSimConnection>> cut;
    for (auto &entry : m_live) {
        if (entry.first.first != channel) {
            continue;
        }
        for (Viewer &viewer : entry.second.viewers) {
            cut.push_back(viewer.link);
            viewer.link.clear();
        }
    }
    Prune();
    int count = 0;
    for (const QPointer<CSimConnection> &link : cut) {
        if (link) {
            link->Abort();
            ++count;
        }
    }
    return count;
}

// The connections stay open and the encoder keeps running; Deliver merely skips these viewers
// until RestoreLive. The result is the number of open viewers affected.
int CSimLiveService::Silence(int channel)
{
    m_silentChannels.insert(channel);
    int count = 0;
    for (const auto &entry : m_live) {
        if (entry.first.first != channel) {
            continue;
        }
        for (const Viewer &viewer : entry.second.viewers) {
            count += viewer.link && viewer.link->IsOpen() ? 1 : 0;
        }
    }
    return count;
}

int CSimLiveService::Slow(int channel, int everyMs)
{
    m_slowChannels[channel] = everyMs;
    int count = 0;
    for (auto &entry : m_live) {
        if (entry.first.first != channel) {
            continue;
        }
        for (Viewer &viewer : entry.second.viewers) {
            // The zero time point lies in the past, so the first key frame goes out at once and
            // the pause starts from there.
            viewer.slowNext = {};
            count += viewer.link && viewer.link->IsOpen() ? 1 : 0;
        }
    }
    return count;
}

void CSimLiveService::SetCodec(int channel, bool h265)
{
    SimChannelConfig config = m_channelConfigs.value(channel, m_channelDefaults);
    config.h265 = h265;
    // Stored for the channel even if it used the defaults so far, so that Open checks the new
    // codec and a pump created later starts with it. Pumps that exist already are asked to switch
    // below.
    m_channelConfigs[channel] = config;
    for (auto &entry : m_live) {
        if (entry.first.first == channel && entry.second.pump) {
            entry.second.pump->Source()->RequestCodec(h265 ? CSimVideoEncoder::CodecH265 : CSimVideoEncoder::CodecH264);
        }
    }
}

void CSimLiveService::RestoreLive(int channel)
{
    m_heldChannels.erase(channel);
    // Erased in a statement of its own, so that both the slow and the silent setting are lifted
    // whichever of them was set.
    const bool slow = m_slowChannels.erase(channel) != 0;
    if (m_silentChannels.erase(channel) == 0 && !slow) {
        return;
    }
    for (auto &entry : m_live) {
        if (entry.first.first == channel && entry.second.pump) {
            // Deliver left these viewers waiting for a key frame; asking for one now spares them
            // the rest of the interval.
            entry.second.pump->RequestKeyFrame();
        }
    }
}
