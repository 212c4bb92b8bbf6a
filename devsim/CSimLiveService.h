// The live streams of one simulated device: hands out stream tickets to
// logged-in links, attaches stream connections that prove a ticket, keeps one
// shared encoder (CSimLiveStream) per channel and stream while anyone watches
// and sends its frames to every viewer. A viewer starts at a key frame, and
// one that cannot keep up loses frames up to the next key frame rather than
// making the device buffer without end. A log-out or a lost log-in link ends
// the streams that log-in opened.
//
// Lives on the device's thread; the encoders run on threads of their own and
// hand their frames over through a queue under a lock, with an event file
// descriptor that wakes the device's thread (so the hand-over is plain
// synchronisation, visible to a thread sanitizer, not Qt's own).
#pragma once

#include "CDevsimConfig.h"
#include "PrivateFrame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSimChannel;
class CSimConnection;
class CSimLiveStream;
class CSimWakeup;
struct SimFrame;

class CSimLiveService : public QObject
{
public:
    using DeviceClock = std::function<privateframe::FrameTime()>;

    // The clock is called on the encoder threads. The channels stay owned by
    // the device and must outlive the service.
    CSimLiveService(const QMap<int, SimChannelConfig> &channelConfigs, const SimChannelConfig &channelDefaults,
        const std::vector<std::unique_ptr<CSimChannel>> *channels, DeviceClock clock, bool verbose, QObject *parent);
    ~CSimLiveService() override;

    // LiveOpen from a logged-in link: 1 with a stream id and a ticket, or an SDK error.
    int Open(CSimConnection *link, int channel, int stream, uint32_t &streamId, std::vector<uint8_t> &ticket);
    // LiveAttach on a stream link: 1 and the link receives the stream, or an
    // SDK error. A ticket serves one attempt.
    int Attach(CSimConnection *link, uint32_t streamId, const std::vector<uint8_t> &proof, int &channel, int &stream);
    // LiveKeyFrame: 1 or an SDK error.
    int RequestKeyFrame(int channel, int stream);

    // The log-in of this link session ended: its tickets go and the stream
    // links it opened are closed.
    void EndLogin(uint32_t sessionId);
    // A link closed: as a viewer it stops watching; as a log-in its streams end.
    void LinkClosed(CSimConnection *link);
    // The device went off the network: every ticket goes (the links are closed
    // by the device).
    void Reset();

    int ViewerCount() const;
    // Closes the stream links that watch the channel, as a broken stream
    // would end; the log-ins stay. How many were closed. Held: the channel's
    // new streams are refused too until RestoreLive (its streaming is down).
    int Cut(int channel, bool hold = false);
    // The links that watch the channel stay open but get no frame, nor do
    // new ones, until RestoreLive (a stream that hangs). How many there are.
    int Silence(int channel);
    // The links that watch the channel, and new ones, get one picture every
    // everyMs (a key frame, and nothing else: no sound either), as from a
    // camera set to a low rate, until RestoreLive. How many there are.
    int Slow(int channel, int everyMs);
    // Ends Cut's hold, Silence and Slow: the channel streams again, each
    // viewer from a key frame.
    void RestoreLive(int channel);
    // The channel's streams turn to the codec at once (its encoding changed),
    // each with a key frame of it; so do the ones opened later.
    void SetCodec(int channel, bool h265);

private:
    struct Ticket
    {
        std::vector<uint8_t> secret;
        int channel = 0;
        int stream = 0;
        uint32_t owner = 0;
        QElapsedTimer age;
    };
    struct Viewer
    {
        QPointer<CSimConnection> link;
        uint32_t streamId = 0;
        uint32_t owner = 0;
        bool waitKey = true;
        std::chrono::steady_clock::time_point slowNext; // its next picture of a slow channel
    };
    struct Live
    {
        std::unique_ptr<CSimLiveStream> pump;
        std::vector<Viewer> viewers;
    };
    using Key = std::pair<int, int>;
    // What an encoder thread hands over: frames, or its failure.
    struct Handed
    {
        Key key;
        std::vector<SimFrame> frames;
        std::string error;
    };

    // On an encoder thread.
    void Hand(Handed &&handed);
    // On the device's thread, when woken.
    void TakeHanded();
    bool ValidStream(int channel, int stream) const;
    Live &LiveOf(const Key &key);
    void Deliver(const Key &key, const std::vector<SimFrame> &frames);
    void Failed(const Key &key, const std::string &error);
    // Drops closed viewers and pauses streams nobody watches.
    void Prune();
    void ExpireTickets();

    QMap<int, SimChannelConfig> m_channelConfigs;
    SimChannelConfig m_channelDefaults;
    const std::vector<std::unique_ptr<CSimChannel>> *m_channels;
    DeviceClock m_clock;
    bool m_verbose;
    uint32_t m_nextStreamId = 1;
    std::map<uint32_t, Ticket> m_tickets;
    std::map<Key, Live> m_live;
    std::set<int> m_heldChannels; // refused until RestoreLive
    std::set<int> m_silentChannels; // sent nothing until RestoreLive
    std::map<int, int> m_slowChannels; // a picture every so many ms until RestoreLive
    std::mutex m_handLock;
    std::deque<Handed> m_handed;
    CSimWakeup *m_wake = nullptr;
};
