// GLib and GStreamer first: Qt's keyword macros must not meet their headers.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include "COnvifRtspServer.h"
#include "OnvifRtpStamp.h"
#include "platform/SanitizerHandOver.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

const char *kRole = "viewer";

// The live faults of the channels (COnvifRtspServer::CutLive), read by the
// feeders and the request handlers on their own threads.
struct CLiveFaults
{
    std::mutex lock;
    std::set<int> held;
    std::set<int> silent;
    std::map<int, int> slow; // a picture every so many ms

    bool Held(int channel)
    {
        std::lock_guard<std::mutex> guard(lock);
        return held.count(channel) != 0;
    }
    bool Silent(int channel)
    {
        std::lock_guard<std::mutex> guard(lock);
        return silent.count(channel) != 0;
    }
    // The ms between the channel's pictures when it is slow, else 0.
    int SlowEvery(int channel)
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = slow.find(channel);
        return it == slow.end() ? 0 : it->second;
    }
};

// The channel a path below a mount ("/ch<c>/<s>", a SETUP's ".../stream=0")
// names; -1 for any other path.
int ChannelOfPath(const char *path)
{
    int channel = -1;
    int stream = -1;
    if (!path || sscanf(path, "/ch%d/%d", &channel, &stream) != 2) {
        return -1;
    }
    return channel;
}

// Encodes one session's stream at its pace and pushes the access units
// (private heads removed) into the session's appsrc, from the moment its
// media is made until it is unprepared. Stop() may come at once from the
// server's stop and from a pool thread unpreparing the media: the second
// caller waits for the first one's join instead of joining the thread again.
class CFeeder
{
public:
    CFeeder(GstElement *appsrc, const COnvifRtspServer::Mount &mount, std::shared_ptr<CLiveFaults> faults)
        : m_appsrc(GST_ELEMENT(gst_object_ref(appsrc)))
        , m_mount(mount)
        , m_faults(std::move(faults))
    { }
    ~CFeeder()
    {
        Stop();
        gst_object_unref(m_appsrc);
    }

    int Channel() const { return m_mount.channel; }
    int Stream() const { return m_mount.stream; }
    bool Playing() const { return m_playing.load(); }

    void Play()
    {
        std::lock_guard<std::mutex> join(m_joinLock);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_thread.joinable() || m_stop) {
            return;
        }
        m_playing.store(true);
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        // The encoder never takes m_joinLock; m_thread itself only changes
        // under both locks.
        std::lock_guard<std::mutex> join(m_joinLock);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_playing.store(false);
    }
    void RequestKeyFrame() { m_keyRequested.store(true); }

private:
    void Run()
    {
        SimStreamSourceConfig config = m_mount.source;
        config.audio = false;
        config.fisheye = false;
        CSimStreamSource source(config);
        if (!source.Open()) {
            return;
        }
        // The source paces the frames; each carries the time it is due, and
        // its stamp is that time from the first frame's (OnvifRtpStamp.h says
        // who touches a buffer's times when).
        std::vector<SimFrame> frames;
        std::optional<std::chrono::steady_clock::time_point> origin;
        bool waitKey = false; // back from a silence: from the next key frame on
        bool keyAsked = false;
        std::chrono::steady_clock::time_point slowNext; // the next picture of a slow channel
        const auto push = [&](const SimFrame &frame) {
            const size_t head = frame.kind == privateframe::KindKey ? privateframe::kKeyHeadSize
                : frame.kind == privateframe::KindVideo             ? privateframe::kVideoHeadSize
                                                                    : 0;
            if (head == 0 || frame.bytes.size() <= head) {
                return true;
            }
            GstBuffer *buffer = gst_buffer_new_memdup(frame.bytes.data() + head, frame.bytes.size() - head);
            if (!origin) {
                origin = frame.due;
            }
            // Whole microseconds: a frame period that is a whole number of
            // them (40 ms at 25 fps) gives RTP steps that never vary.
            const auto own = std::chrono::round<std::chrono::microseconds>(frame.due - *origin);
            StampOwnTime(buffer, static_cast<GstClockTime>(std::max<int64_t>(own.count(), 0)) * GST_USECOND,
                gst_util_uint64_scale_int(GST_SECOND, 1, std::max(1, config.frameRate)));
            // The appsrc's from here on: not touched again.
            return gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer) == GST_FLOW_OK;
        };
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (m_wake.wait_until(lock, source.NextDue(), [this] { return m_stop; })) {
                    return;
                }
            }
            if (m_keyRequested.exchange(false)) {
                source.RequestKeyFrame();
            }
            const bool silent = m_faults->Silent(m_mount.channel);
            if (!silent && waitKey && !keyAsked) {
                source.RequestKeyFrame();
                keyAsked = true;
            }
            frames.clear();
            const auto now = std::chrono::steady_clock::now();
            if (source.NextFrames(now, frames) == 0 && source.NextDue() <= now) {
                return; // the encoder failed
            }
            if (silent) {
                // The encoder keeps its pace; what it makes goes nowhere.
                waitKey = true;
                keyAsked = false;
                continue;
            }
            if (const int every = m_faults->SlowEvery(m_mount.channel)) {
                // A key frame when a picture is due, nothing else; back to
                // the full pace at a key frame.
                waitKey = true;
                keyAsked = false;
                if (now < slowNext) {
                    continue;
                }
                const auto key = std::find_if(frames.begin(), frames.end(),
                    [](const SimFrame &frame) { return frame.kind == privateframe::KindKey; });
                if (key == frames.end()) {
                    source.RequestKeyFrame();
                    continue;
                }
                if (!push(*key)) {
                    return; // the session is going away
                }
                slowNext = now + std::chrono::milliseconds(every);
                continue;
            }
            for (const SimFrame &frame : frames) {
                if (waitKey && frame.kind != privateframe::KindKey) {
                    continue;
                }
                waitKey = false;
                if (!push(frame)) {
                    return; // the session is going away
                }
            }
        }
    }

    GstElement *m_appsrc;
    COnvifRtspServer::Mount m_mount;
    std::shared_ptr<CLiveFaults> m_faults;
    std::mutex m_joinLock; // taken before m_lock
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_playing { false };
    std::atomic<bool> m_keyRequested { false };
    std::thread m_thread;
};

// The feeders of the sessions' media. The media may go on a thread of the
// server's pool after the server object itself is gone (a reboot), so what
// they find at their end is shared, not the server's. A feeder is shared by
// its media and the registry: whoever stops it holds its own reference and
// never the registry's lock, so a media ending on a pool thread meanwhile
// neither waits for that stop nor frees the feeder under it.
struct CFeederRegistry
{
    std::mutex lock;
    std::set<std::shared_ptr<CFeeder>> feeders;
};
using FeederContext = std::pair<std::shared_ptr<CFeederRegistry>, std::shared_ptr<CFeeder>>;

// The tap as the clients' pool threads see it. A client may still take a
// request while the server stops, and its signal handlers outlive the
// server: Stop() closes the gate and waits for a tap in progress, so none
// runs once it has returned, and the tap is never called under the lock.
struct CTapGate
{
    std::mutex lock;
    std::condition_variable idle;
    COnvifRtspServer::Tap tap;
    int busy = 0;
    bool closed = false;

    void Pass(const std::string &text)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (closed || !tap) {
                return;
            }
            ++busy;
        }
        tap(text);
        // Told under the lock: once Close() has seen it, the gate may go.
        std::lock_guard<std::mutex> guard(lock);
        if (--busy == 0) {
            idle.notify_all();
        }
    }
    void Close()
    {
        std::unique_lock<std::mutex> guard(lock);
        closed = true;
        idle.wait(guard, [this] { return busy == 0; });
        tap = nullptr;
    }
};
// What a client's request handlers see: the tap, and the transports a
// SETUP may ask for (shared, so a change reaches clients already connected).
struct TapContext
{
    std::shared_ptr<CTapGate> gate;
    std::shared_ptr<std::atomic<unsigned>> transports;
    std::shared_ptr<CLiveFaults> faults;
};

} // namespace

struct COnvifRtspServer::Impl
{
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    guint source = 0;
    quint16 port = 0;
    std::thread thread;
    std::shared_ptr<CTapGate> gate;
    std::shared_ptr<std::atomic<unsigned>> transports
        = std::make_shared<std::atomic<unsigned>>(COnvifRtspServer::AllTransports);
    std::vector<Mount> mounts;

    std::shared_ptr<CFeederRegistry> registry = std::make_shared<CFeederRegistry>();
    std::shared_ptr<CLiveFaults> faults = std::make_shared<CLiveFaults>();

    // Owned by the factory's handler: a client may make a media after the
    // server is gone.
    struct FactoryData
    {
        std::shared_ptr<CFeederRegistry> registry;
        std::shared_ptr<CLiveFaults> faults;
        Mount mount;
    };

    static void OnMediaConfigure(GstRTSPMediaFactory *, GstRTSPMedia *media, gpointer user)
    {
        auto *data = static_cast<FactoryData *>(user);
        GstElement *element = gst_rtsp_media_get_element(media);
        GstElement *appsrc = gst_bin_get_by_name_recurse_up(GST_BIN(element), "src");
        gst_object_unref(element);
        if (!appsrc) {
            return;
        }
        const SimStreamSourceConfig &source = data->mount.source;
        GstCaps *caps = gst_caps_new_simple("video/x-h264", "stream-format", G_TYPE_STRING, "byte-stream", "alignment",
            G_TYPE_STRING, "au", "width", G_TYPE_INT, source.width, "height", G_TYPE_INT, source.height, "framerate",
            GST_TYPE_FRACTION, source.frameRate, 1, nullptr);
        g_object_set(appsrc, "caps", caps, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", FALSE, nullptr);
        gst_caps_unref(caps);
        GstPad *pad = gst_element_get_static_pad(appsrc, "src");
        auto *stamp = new COnvifRtpStamp;
        HandOver(stamp);
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Impl::StampLeaving, stamp, [](gpointer stamp) {
            TakeOver(stamp);
            delete static_cast<COnvifRtpStamp *>(stamp);
        });
        gst_object_unref(pad);
        auto feeder = std::make_shared<CFeeder>(appsrc, data->mount, data->faults);
        gst_object_unref(appsrc);
        {
            std::lock_guard<std::mutex> guard(data->registry->lock);
            data->registry->feeders.insert(feeder);
        }
        auto *context = new FeederContext(data->registry, feeder);
        HandOver(context);
        g_signal_connect_data(
            media, "unprepared", G_CALLBACK(&Impl::OnUnprepared), context, &Impl::ForgetFeeder, GConnectFlags(0));
        // The stream's description needs the payloader's caps, which come
        // with the first key frame: feed from now on. What comes before the
        // session plays waits in the appsrc, key frame first, unstamped.
        feeder->Play();
    }

    // Frames are pushed stamped with their own time from the stream's first
    // frame and leave the appsrc on its own thread, which a live source runs
    // only while playing, once its base time is set: the stamp ties them to
    // the running time then. (A running time taken when pushing could fall
    // before the base time was set and read as the clock's whole time, hours,
    // for which the session's sink then waited.) The streaming thread may be
    // another of GStreamer's pool after a pause: the stamp is handed over too.
    static GstPadProbeReturn StampLeaving(GstPad *pad, GstPadProbeInfo *info, gpointer user)
    {
        auto *stamp = static_cast<COnvifRtpStamp *>(user);
        TakeOver(stamp);
        GST_PAD_PROBE_INFO_DATA(info) = stamp->Leaving(GST_PAD_PROBE_INFO_BUFFER(info), [pad] {
            GstElement *source = gst_pad_get_parent_element(pad);
            if (!source) {
                return GstClockTime(GST_CLOCK_TIME_NONE);
            }
            const GstClockTime now = gst_element_get_current_running_time(source);
            gst_object_unref(source);
            return now;
        });
        HandOver(stamp);
        return GST_PAD_PROBE_OK;
    }

    static void OnUnprepared(GstRTSPMedia *, gpointer user)
    {
        TakeOver(user);
        static_cast<FeederContext *>(user)->second->Stop();
        HandOver(user);
    }

    // The media is gone: so is its feeder, once no stop still holds it.
    static void ForgetFeeder(gpointer user, GClosure *)
    {
        auto *context = static_cast<FeederContext *>(user);
        TakeOver(context);
        {
            std::lock_guard<std::mutex> guard(context->first->lock);
            context->first->feeders.erase(context->second);
        }
        delete context;
    }

    static GstRTSPStatusCode OnRequest(GstRTSPClient *client, GstRTSPContext *ctx, gpointer user)
    {
        TakeOver(user);
        const GstRTSPStatusCode status = Answer(client, ctx, *static_cast<TapContext *>(user));
        HandOver(user);
        return status;
    }
    static GstRTSPStatusCode Answer(GstRTSPClient *client, GstRTSPContext *ctx, const TapContext &context)
    {
        if (!ctx || !ctx->request) {
            return GST_RTSP_STS_OK;
        }
        GstRTSPMethod method = GST_RTSP_INVALID;
        const gchar *uri = nullptr;
        GstRTSPVersion version = GST_RTSP_VERSION_INVALID;
        gst_rtsp_message_parse_request(ctx->request, &method, &uri, &version);
        std::string text = std::string(gst_rtsp_method_as_text(method)) + ' ' + (uri ? uri : "") + "\r\n";
        for (int field = GST_RTSP_HDR_INVALID + 1; field < GST_RTSP_HDR_LAST; ++field) {
            gchar *value = nullptr;
            for (gint index = 0;
                 gst_rtsp_message_get_header(ctx->request, GstRTSPHeaderField(field), &value, index) == GST_RTSP_OK;
                 ++index) {
                text += std::string(gst_rtsp_header_as_text(GstRTSPHeaderField(field))) + ": " + value + "\r\n";
            }
        }
        guint8 *body = nullptr;
        guint size = 0;
        if (gst_rtsp_message_get_body(ctx->request, &body, &size) == GST_RTSP_OK && body && size) {
            text.append(reinterpret_cast<const char *>(body), size);
        }
        context.gate->Pass(text);
        if ((method == GST_RTSP_DESCRIBE || method == GST_RTSP_SETUP || method == GST_RTSP_PLAY) && ctx->uri
            && context.faults->Held(ChannelOfPath(ctx->uri->abspath))) {
            return GST_RTSP_STS_SERVICE_UNAVAILABLE;
        }
        if (method == GST_RTSP_SETUP && !(context.transports->load() & TransportOf(client, ctx->request))) {
            return GST_RTSP_STS_UNSUPPORTED_TRANSPORT;
        }
        if (method == GST_RTSP_SETUP && SetUpAlready(client, ctx)) {
            return GST_RTSP_STS_METHOD_NOT_VALID_IN_THIS_STATE;
        }
        return GST_RTSP_STS_OK;
    }

    // Whether the SETUP is for a stream its session has set up already (on
    // this connection or another). The server would change that stream's
    // transport in place: a stream playing over TCP keeps sending by the old
    // transport's callbacks to the connection that set it up, on the new
    // transport's channel, which that connection never set up (a UDP one has
    // none at all), and the server's lookup of that channel aborts the
    // process. A new transport takes a new session (RFC 2326 lets a server
    // refuse a changed one with 455).
    static bool SetUpAlready(GstRTSPClient *client, GstRTSPContext *ctx)
    {
        if (!ctx->session || !ctx->uri || !ctx->stream) {
            return false;
        }
        gchar *path = GST_RTSP_CLIENT_GET_CLASS(client)->make_path_from_uri(client, ctx->uri);
        gint matched = 0;
        GstRTSPSessionMedia *media = path ? gst_rtsp_session_get_media(ctx->session, path, &matched) : nullptr;
        g_free(path);
        return media && gst_rtsp_session_media_get_transport(media, gst_rtsp_stream_get_index(ctx->stream));
    }

    // The lower transport a SETUP asks for: interleaved in a tunnelled
    // connection, interleaved, or UDP.
    static unsigned TransportOf(GstRTSPClient *client, GstRTSPMessage *request)
    {
        GstRTSPConnection *connection = gst_rtsp_client_get_connection(client);
        if (connection && gst_rtsp_connection_is_tunneled(connection)) {
            return COnvifRtspServer::TransportHttp;
        }
        gchar *transport = nullptr;
        if (gst_rtsp_message_get_header(request, GST_RTSP_HDR_TRANSPORT, &transport, 0) == GST_RTSP_OK && transport
            && std::string(transport).find("/TCP") != std::string::npos) {
            return COnvifRtspServer::TransportTcp;
        }
        return COnvifRtspServer::TransportUdp;
    }

    static void OnClientConnected(GstRTSPServer *, GstRTSPClient *client, gpointer user)
    {
        for (const char *signal : { "pre-options-request", "pre-describe-request", "pre-setup-request",
                 "pre-play-request", "pre-pause-request", "pre-teardown-request", "pre-get-parameter-request",
                 "pre-set-parameter-request" }) {
            const Impl *self = static_cast<const Impl *>(user);
            auto *context = new TapContext { self->gate, self->transports, self->faults };
            HandOver(context);
            g_signal_connect_data(
                client, signal, G_CALLBACK(&Impl::OnRequest), context,
                [](gpointer context, GClosure *) {
                    TakeOver(context);
                    delete static_cast<TapContext *>(context);
                },
                GConnectFlags(0));
        }
    }
};

COnvifRtspServer::COnvifRtspServer()
    : m_impl(std::make_unique<Impl>())
{ }

COnvifRtspServer::~COnvifRtspServer()
{
    Stop();
}

bool COnvifRtspServer::Start(const QString &address, const std::vector<Mount> &mounts,
    const std::vector<Account> &accounts, Tap tap, QString &error)
{
    Stop();
    GError *gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
        error = QStringLiteral("GStreamer: %1").arg(gerror ? gerror->message : "cannot start");
        g_clear_error(&gerror);
        return false;
    }
    // GLib's and GStreamer's warnings and criticals are logged, never fatal,
    // whatever G_DEBUG asks for: the server's may follow from what a client
    // sends, and a simulated camera does not end for that.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK));
    Impl &impl = *m_impl;
    impl.gate = std::make_shared<CTapGate>();
    impl.gate->tap = std::move(tap);
    impl.mounts = mounts;
    impl.context = g_main_context_new();
    impl.loop = g_main_loop_new(impl.context, FALSE);
    impl.server = gst_rtsp_server_new();
    const QByteArray host = address.toLatin1();
    gst_rtsp_server_set_address(impl.server, host.constData());
    gst_rtsp_server_set_service(impl.server, "0");

    GstRTSPAuth *auth = gst_rtsp_auth_new();
    gst_rtsp_auth_set_supported_methods(auth, GST_RTSP_AUTH_DIGEST);
    for (const Account &account : accounts) {
        GstRTSPToken *token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, kRole, nullptr);
        gst_rtsp_auth_add_digest(auth, account.name.c_str(), account.password.c_str(), token);
        gst_rtsp_token_unref(token);
    }
    gst_rtsp_server_set_auth(impl.server, auth);
    g_object_unref(auth);

    GstRTSPMountPoints *points = gst_rtsp_server_get_mount_points(impl.server);
    for (const Mount &mount : mounts) {
        GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(
            factory, "( appsrc name=src ! rtph264pay name=pay0 pt=96 config-interval=-1 )");
        gst_rtsp_media_factory_set_shared(factory, FALSE);
        gst_rtsp_media_factory_add_role(factory, kRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
            GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_connect_data(
            factory, "media-configure", G_CALLBACK(&Impl::OnMediaConfigure),
            new Impl::FactoryData { impl.registry, impl.faults, mount },
            [](gpointer data, GClosure *) { delete static_cast<Impl::FactoryData *>(data); }, GConnectFlags(0));
        const std::string path = "/ch" + std::to_string(mount.channel) + "/" + std::to_string(mount.stream);
        gst_rtsp_mount_points_add_factory(points, path.c_str(), factory);
    }
    g_object_unref(points);
    g_signal_connect(impl.server, "client-connected", G_CALLBACK(&Impl::OnClientConnected), &impl);

    impl.source = gst_rtsp_server_attach(impl.server, impl.context);
    if (impl.source == 0) {
        error = QStringLiteral("cannot listen for RTSP on %1").arg(address);
        Stop();
        return false;
    }
    impl.port = static_cast<quint16>(gst_rtsp_server_get_bound_port(impl.server));
    impl.thread = std::thread([loop = impl.loop, context = impl.context] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

bool COnvifRtspServer::Running() const
{
    return m_impl->server != nullptr;
}

quint16 COnvifRtspServer::Port() const
{
    return m_impl->port;
}

void COnvifRtspServer::Stop()
{
    Impl &impl = *m_impl;
    if (!impl.server) {
        return;
    }
    // The encoders stop first, from here: none may be inside the appsrc while
    // the loop's thread takes the sessions' pipelines down. A pool thread may
    // be ending one of these media right now and needs the registry's lock
    // for that: stop them outside it.
    std::vector<std::shared_ptr<CFeeder>> feeders;
    {
        std::lock_guard<std::mutex> guard(impl.registry->lock);
        feeders.assign(impl.registry->feeders.begin(), impl.registry->feeders.end());
    }
    for (const std::shared_ptr<CFeeder> &feeder : feeders) {
        feeder->Stop();
    }
    feeders.clear();
    // Close the sessions and their media on the loop's own thread, then end it.
    if (impl.thread.joinable()) {
        // The closing reads only what Start() set before the loop's thread
        // began, and Impl outlives that thread: no copy is handed over
        // through GLib's queue, whose locking the sanitizer cannot see.
        g_main_context_invoke_full(
            impl.context, G_PRIORITY_HIGH,
            [](gpointer user) -> gboolean {
                const Impl *self = static_cast<const Impl *>(user);
                GstRTSPSessionPool *pool = gst_rtsp_server_get_session_pool(self->server);
                gst_rtsp_session_pool_filter(
                    pool, [](GstRTSPSessionPool *, GstRTSPSession *, gpointer) { return GST_RTSP_FILTER_REMOVE; },
                    nullptr);
                g_object_unref(pool);
                gst_rtsp_server_client_filter(
                    self->server,
                    [](GstRTSPServer *, GstRTSPClient *client, gpointer) {
                        gst_rtsp_client_close(client);
                        return GST_RTSP_FILTER_REMOVE;
                    },
                    nullptr);
                g_main_loop_quit(self->loop);
                return G_SOURCE_REMOVE;
            },
            &impl, nullptr);
        impl.thread.join();
    }
    // Clients' pool threads may still be in a request: no tap after this.
    impl.gate->Close();
    if (impl.source) {
        GSource *source = g_main_context_find_source_by_id(impl.context, impl.source);
        if (source) {
            g_source_destroy(source);
        }
        impl.source = 0;
    }
    g_object_unref(impl.server);
    impl.server = nullptr;
    // What the closing left to the loop's context (finalising the sessions'
    // media) gets a few rounds here; a socket source that stays ready must
    // not keep us.
    for (int round = 0; round < 64 && g_main_context_iteration(impl.context, FALSE); ++round) { }
    g_main_loop_unref(impl.loop);
    g_main_context_unref(impl.context);
    impl.loop = nullptr;
    impl.context = nullptr;
    impl.port = 0;
    impl.gate.reset();
}

void COnvifRtspServer::SetTransports(unsigned transports)
{
    m_impl->transports->store(transports & AllTransports);
}

void COnvifRtspServer::RequestKeyFrame(int channel, int stream)
{
    std::lock_guard<std::mutex> guard(m_impl->registry->lock);
    for (const std::shared_ptr<CFeeder> &feeder : m_impl->registry->feeders) {
        if (feeder->Channel() == channel && feeder->Stream() == stream) {
            feeder->RequestKeyFrame();
        }
    }
}

int COnvifRtspServer::Viewers() const
{
    std::lock_guard<std::mutex> guard(m_impl->registry->lock);
    int count = 0;
    for (const std::shared_ptr<CFeeder> &feeder : m_impl->registry->feeders) {
        count += feeder->Playing() ? 1 : 0;
    }
    return count;
}

int COnvifRtspServer::CutLive(int channel, bool hold, bool silent)
{
    Impl &impl = *m_impl;
    {
        std::lock_guard<std::mutex> guard(impl.faults->lock);
        if (silent) {
            impl.faults->silent.insert(channel);
        } else if (hold) {
            impl.faults->held.insert(channel);
        }
    }
    if (silent) {
        std::lock_guard<std::mutex> guard(impl.registry->lock);
        int count = 0;
        for (const std::shared_ptr<CFeeder> &feeder : impl.registry->feeders) {
            count += feeder->Channel() == channel && feeder->Playing() ? 1 : 0;
        }
        return count;
    }
    if (!impl.thread.joinable()) {
        return 0;
    }
    // On the loop's own thread, as the server's requests are handled: the
    // connections that play the channel close, and their sessions go (a
    // session over UDP would otherwise play on without its connection).
    struct Cut
    {
        GstRTSPServer *server = nullptr;
        int channel = 0;
        int count = 0;
        std::promise<void> done;
    };
    Cut cut;
    cut.server = impl.server;
    cut.channel = channel;
    std::future<void> done = cut.done.get_future();
    // The cut goes to the loop's thread through GLib's queue and comes back
    // through the promise's futex, neither of which the sanitizer sees.
    HandOver(&cut);
    g_main_context_invoke_full(
        impl.context, G_PRIORITY_HIGH,
        [](gpointer user) -> gboolean {
            auto *cut = static_cast<Cut *>(user);
            TakeOver(cut);
            const auto plays = [channel = cut->channel](GstRTSPSession *session) {
                GList *medias = gst_rtsp_session_filter(session, nullptr, nullptr);
                bool found = false;
                for (GList *item = medias; item && !found; item = item->next) {
                    for (int stream = 0; stream < 2 && !found; ++stream) {
                        const std::string path = "/ch" + std::to_string(channel) + "/" + std::to_string(stream);
                        gint matched = 0;
                        found = gst_rtsp_session_media_matches(
                            GST_RTSP_SESSION_MEDIA(item->data), path.c_str(), &matched);
                    }
                }
                g_list_free_full(medias, g_object_unref);
                return found;
            };
            struct Filter
            {
                decltype(plays) &plays;
                int clients = 0;
                int sessions = 0;
            } filter { plays };
            gst_rtsp_server_client_filter(
                cut->server,
                [](GstRTSPServer *, GstRTSPClient *client, gpointer user) {
                    auto *filter = static_cast<Filter *>(user);
                    GList *sessions = gst_rtsp_client_session_filter(client, nullptr, nullptr);
                    bool plays = false;
                    for (GList *item = sessions; item && !plays; item = item->next) {
                        plays = filter->plays(GST_RTSP_SESSION(item->data));
                    }
                    g_list_free_full(sessions, g_object_unref);
                    if (plays) {
                        gst_rtsp_client_close(client);
                        ++filter->clients;
                    }
                    return GST_RTSP_FILTER_KEEP;
                },
                &filter);
            GstRTSPSessionPool *pool = gst_rtsp_server_get_session_pool(cut->server);
            gst_rtsp_session_pool_filter(
                pool,
                [](GstRTSPSessionPool *, GstRTSPSession *session, gpointer user) {
                    auto *filter = static_cast<Filter *>(user);
                    if (!filter->plays(session)) {
                        return GST_RTSP_FILTER_KEEP;
                    }
                    ++filter->sessions;
                    return GST_RTSP_FILTER_REMOVE;
                },
                &filter);
            g_object_unref(pool);
            // A connection's sessions over TCP went with it; one over UDP stays till here.
            cut->count = std::max(filter.clients, filter.sessions);
            HandOver(cut);
            cut->done.set_value();
            return G_SOURCE_REMOVE;
        },
        &cut, nullptr);
    done.wait();
    TakeOver(&cut);
    return cut.count;
}

int COnvifRtspServer::SlowLive(int channel, int everyMs)
{
    {
        std::lock_guard<std::mutex> guard(m_impl->faults->lock);
        m_impl->faults->slow[channel] = everyMs;
    }
    std::lock_guard<std::mutex> guard(m_impl->registry->lock);
    int count = 0;
    for (const std::shared_ptr<CFeeder> &feeder : m_impl->registry->feeders) {
        count += feeder->Channel() == channel && feeder->Playing() ? 1 : 0;
    }
    return count;
}

void COnvifRtspServer::RestoreLive(int channel)
{
    std::lock_guard<std::mutex> guard(m_impl->faults->lock);
    m_impl->faults->held.erase(channel);
    m_impl->faults->silent.erase(channel);
    m_impl->faults->slow.erase(channel);
}
