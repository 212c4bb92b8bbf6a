// The ONVIF client against devices unlike the simulator: a small ONVIF
// device of the test's own (SOAP over plain sockets) that answers each pull
// at once, names its presets its own way, or guards its services with HTTP
// Digest; and an RTSP server (GStreamer) that offers RTP over UDP only, with
// pictures of another size than the profile says.
#include "Pelvane.h"
#include "platform/SanitizerHandOver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char *kUser = "admin";
const char *kPassword = "Thr1d-Party";

std::string Md5(const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

// A Digest parameter of an Authorization value (quoted or not), or "".
std::string DigestField(const std::string &authorization, const std::string &name)
{
    const std::regex pattern("[ ,]" + name + "=(\"([^\"]*)\"|([^, ]*))");
    std::smatch match;
    if (!std::regex_search(authorization, match, pattern)) {
        return std::string();
    }
    return match[2].matched ? match[2].str() : match[3].str();
}

// A camera of one channel with two profiles, PTZ and events, answering SOAP
// on 127.0.0.1: what it answers is the test's to choose.
class FakeCamera
{
public:
    struct Request
    {
        std::string path;
        std::string operation; // the Body's first element, without its prefix
        std::string authorization;
        std::string body;
    };

    // How the camera answers; the test sets it while the camera's thread serves.
    struct Settings
    {
        std::string streamUri; // GetStreamUri's answer
        int profileWidth = 1920; // the profiles' encoder resolution
        int profileHeight = 1080;
        std::vector<std::pair<std::string, std::string>> presets; // token, name
        bool digest = false; // every request needs HTTP Digest, the clock's too
    };

    FakeCamera()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(local);
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
            || listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            return;
        }
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeCamera()
    {
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    uint16_t Port() const { return m_port; }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    int Count(const std::string &operation)
    {
        int count = 0;
        for (const Request &request : Requests()) {
            count += request.operation == operation ? 1 : 0;
        }
        return count;
    }
    std::string GotoToken()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_gotoToken;
    }
    void Set(const std::function<void(Settings &)> &change)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        change(m_settings);
    }

private:
    bool Wait(int fd)
    {
        pollfd entry { fd, POLLIN, 0 };
        while (!m_stop.load()) {
            if (poll(&entry, 1, 50) > 0) {
                return true;
            }
        }
        return false;
    }
    void Serve()
    {
        while (Wait(m_socket)) {
            const int link = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (link < 0) {
                continue;
            }
            std::string data;
            char buffer[8192];
            ssize_t got = 0;
            size_t headEnd = std::string::npos;
            size_t need = 0;
            while (Wait(link) && (got = recv(link, buffer, sizeof(buffer), 0)) > 0) {
                data.append(buffer, static_cast<size_t>(got));
                if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                    std::smatch match;
                    const std::string head = data.substr(0, headEnd);
                    need = std::regex_search(head, match, std::regex("Content-Length: *([0-9]+)", std::regex::icase))
                        ? std::stoul(match[1].str())
                        : 0;
                }
                if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) {
                    const std::string answer = Answer(data.substr(0, headEnd), data.substr(headEnd + 4, need));
                    send(link, answer.data(), answer.size(), MSG_NOSIGNAL);
                    break;
                }
            }
            close(link);
        }
    }
    static std::string Http(int status, const std::string &extra, const std::string &content)
    {
        return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" + extra
            + "Content-Length: " + std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
    }
    static std::string Envelope(const std::string &body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope "
               "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
               " xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>"
            + body + "</s:Body></s:Envelope>";
    }
    // Whether the request carries a right Digest for our one nonce.
    bool DigestRight(const std::string &path, const std::string &authorization)
    {
        if (authorization.rfind("Digest ", 0) != 0 || DigestField(authorization, "username") != kUser
            || DigestField(authorization, "nonce") != "f4ke-n0nce" || DigestField(authorization, "uri") != path
            || DigestField(authorization, "qop") != "auth") {
            return false;
        }
        const std::string nc = DigestField(authorization, "nc");
        const std::string ha1 = Md5(std::string(kUser) + ":cam:" + kPassword);
        const std::string ha2 = Md5("POST:" + path);
        const std::string expected
            = Md5(ha1 + ":f4ke-n0nce:" + nc + ":" + DigestField(authorization, "cnonce") + ":auth:" + ha2);
        return DigestField(authorization, "response") == expected;
    }
    std::string Answer(const std::string &head, const std::string &body)
    {
        Request request;
        std::smatch match;
        if (std::regex_search(head, match, std::regex("^POST ([^ ]+) "))) {
            request.path = match[1].str();
        }
        if (std::regex_search(head, match, std::regex("\r\nAuthorization: ([^\r]*)", std::regex::icase))) {
            request.authorization = match[1].str();
        }
        if (std::regex_search(body, match, std::regex("<s:Body><(?:[A-Za-z0-9]+:)?([A-Za-z]+)"))) {
            request.operation = match[1].str();
        }
        request.body = body;
        Settings settings;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request);
            settings = m_settings;
        }
        if (settings.digest && !DigestRight(request.path, request.authorization)) {
            return Http(401,
                "WWW-Authenticate: Basic realm=\"cam\"\r\nWWW-Authenticate: Digest realm=\"cam\", "
                "nonce=\"f4ke-n0nce\", qop=\"auth\", algorithm=MD5, opaque=\"0paque\"\r\n",
                std::string());
        }
        return Http(200, std::string(), Envelope(Body(request, settings)));
    }
    std::string Body(const Request &request, const Settings &settings)
    {
        const std::string &op = request.operation;
        const std::string base = "http://127.0.0.1:" + std::to_string(m_port);
        if (op == "GetSystemDateAndTime") {
            return "<tds:GetSystemDateAndTimeResponse xmlns:tds=\"d\"/>";
        }
        if (op == "GetCapabilities") {
            return "<tds:GetCapabilitiesResponse xmlns:tds=\"d\"><tds:Capabilities><tt:Device><tt:XAddr>" + base
                + "/onvif/device_service</tt:XAddr></tt:Device><tt:Media><tt:XAddr>" + base
                + "/onvif/media</tt:XAddr></tt:Media><tt:PTZ><tt:XAddr>" + base
                + "/onvif/ptz</tt:XAddr></tt:PTZ><tt:Events><tt:XAddr>" + base
                + "/onvif/events</tt:XAddr></tt:Events></tds:Capabilities></tds:GetCapabilitiesResponse>";
        }
        if (op == "GetDeviceInformation") {
            return "<tds:GetDeviceInformationResponse xmlns:tds=\"d\"><tds:Manufacturer>Other</tds:Manufacturer>"
                   "<tds:Model>Cam</tds:Model><tds:SerialNumber>3RD-1</tds:SerialNumber>"
                   "</tds:GetDeviceInformationResponse>";
        }
        if (op == "GetVideoSources") {
            return "<trt:GetVideoSourcesResponse xmlns:trt=\"m\"><trt:VideoSources token=\"src0\"><tt:Resolution>"
                   "<tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution></trt:VideoSources>"
                   "</trt:GetVideoSourcesResponse>";
        }
        if (op == "GetProfiles") {
            std::string profiles = "<trt:GetProfilesResponse xmlns:trt=\"m\">";
            for (const char *token : { "main", "sub" }) {
                profiles += std::string("<trt:Profiles token=\"") + token
                    + "\"><tt:VideoSourceConfiguration><tt:SourceToken>src0</tt:SourceToken>"
                      "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration><tt:Encoding>H264</tt:Encoding>"
                      "<tt:Resolution><tt:Width>"
                    + std::to_string(settings.profileWidth) + "</tt:Width><tt:Height>"
                    + std::to_string(settings.profileHeight)
                    + "</tt:Height></tt:Resolution></tt:VideoEncoderConfiguration><tt:PTZConfiguration/>"
                      "</trt:Profiles>";
            }
            return profiles + "</trt:GetProfilesResponse>";
        }
        if (op == "GetStreamUri") {
            return "<trt:GetStreamUriResponse xmlns:trt=\"m\"><trt:MediaUri><tt:Uri>" + settings.streamUri
                + "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>";
        }
        if (op == "GetPresets") {
            std::string list = "<tptz:GetPresetsResponse xmlns:tptz=\"p\">";
            for (const auto &preset : settings.presets) {
                list += "<tptz:Preset token=\"" + preset.first + "\"><tt:Name>" + preset.second
                    + "</tt:Name></tptz:Preset>";
            }
            return list + "</tptz:GetPresetsResponse>";
        }
        if (op == "GotoPreset") {
            std::smatch match;
            if (std::regex_search(request.body, match, std::regex("PresetToken>([^<]*)<"))) {
                std::lock_guard<std::mutex> guard(m_lock);
                m_gotoToken = match[1].str();
            }
            return "<tptz:GotoPresetResponse xmlns:tptz=\"p\"/>";
        }
        if (op == "CreatePullPointSubscription") {
            return "<tev:CreatePullPointSubscriptionResponse xmlns:tev=\"e\"><tev:SubscriptionReference>"
                   "<wsa:Address xmlns:wsa=\"a\">"
                + base
                + "/onvif/subscription/1</wsa:Address></tev:SubscriptionReference>"
                  "</tev:CreatePullPointSubscriptionResponse>";
        }
        if (op == "PullMessages") {
            // At once and empty, whatever time the client offered to wait.
            return "<tev:PullMessagesResponse xmlns:tev=\"e\"><tev:CurrentTime>2026-01-01T00:00:00Z</tev:CurrentTime>"
                   "<tev:TerminationTime>2026-01-01T00:01:00Z</tev:TerminationTime></tev:PullMessagesResponse>";
        }
        // GetScopes, the audio lists, Renew, Unsubscribe and the rest: empty answers.
        return "<x:" + op + "Response xmlns:x=\"x\"/>";
    }

    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::mutex m_lock;
    std::vector<Request> m_requests;
    Settings m_settings;
    std::string m_gotoToken; // the last GotoPreset's token
    std::thread m_thread;
};

// An RTSP server on 127.0.0.1 with one stream, /cam: a test picture of
// 320x240 in H.264 (the profiles say 1920x1080), offered over the
// transports given. It counts the SETUP requests by the lower transport
// they ask for.
class TestRtspServer
{
public:
    explicit TestRtspServer(GstRTSPLowerTrans protocols)
    {
        gst_init(nullptr, nullptr);
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_server = gst_rtsp_server_new();
        gst_rtsp_server_set_address(m_server, "127.0.0.1");
        gst_rtsp_server_set_service(m_server, "0");
        GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory,
            "( videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1 "
            "! openh264enc gop-size=10 ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=1 )");
        gst_rtsp_media_factory_set_shared(factory, FALSE); // a media of its own for each attempt
        gst_rtsp_media_factory_set_protocols(factory, protocols);
        GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(m_server);
        gst_rtsp_mount_points_add_factory(mounts, "/cam", factory);
        g_object_unref(mounts);
        HandOver(&m_counts);
        g_signal_connect(m_server, "client-connected", G_CALLBACK(&TestRtspServer::OnClient), &m_counts);
        m_source = gst_rtsp_server_attach(m_server, m_context);
        m_port = gst_rtsp_server_get_bound_port(m_server);
        m_thread = std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
            g_main_context_pop_thread_default(m_context);
        });
    }
    ~TestRtspServer()
    {
        g_main_loop_quit(m_loop);
        m_thread.join();
        GstRTSPSessionPool *pool = gst_rtsp_server_get_session_pool(m_server);
        gst_rtsp_session_pool_cleanup(pool);
        g_object_unref(pool);
        if (GSource *source = g_main_context_find_source_by_id(m_context, m_source)) {
            g_source_destroy(source);
        }
        g_object_unref(m_server);
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    int Port() const { return m_port; }
    // SETUP requests asking for RTP interleaved (TCP) and over UDP.
    int Setups(bool tcp) const { return tcp ? m_counts->tcp.load() : m_counts->udp.load(); }

private:
    // What the clients count, shared with their handlers: a client's thread
    // (one of GStreamer's pool) may outlive the server object.
    struct Counts
    {
        std::atomic<int> tcp { 0 };
        std::atomic<int> udp { 0 };
    };
    using SharedCounts = std::shared_ptr<Counts>;

    static void OnClient(GstRTSPServer *, GstRTSPClient *client, gpointer user)
    {
        TakeOver(user);
        auto *counts = new SharedCounts(*static_cast<SharedCounts *>(user));
        HandOver(user);
        HandOver(counts);
        g_signal_connect_data(
            client, "pre-setup-request", G_CALLBACK(&TestRtspServer::OnSetup), counts,
            [](gpointer counts, GClosure *) {
                TakeOver(counts);
                delete static_cast<SharedCounts *>(counts);
            },
            GConnectFlags(0));
    }
    static GstRTSPStatusCode OnSetup(GstRTSPClient *, GstRTSPContext *context, gpointer user)
    {
        TakeOver(user);
        Counts &counts = **static_cast<SharedCounts *>(user);
        gchar *transport = nullptr;
        if (context->request
            && gst_rtsp_message_get_header(context->request, GST_RTSP_HDR_TRANSPORT, &transport, 0) == GST_RTSP_OK
            && transport) {
            ++(std::string(transport).find("/TCP") != std::string::npos ? counts.tcp : counts.udp);
        }
        HandOver(user);
        return GST_RTSP_STS_OK;
    }

    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
    GstRTSPServer *m_server = nullptr;
    guint m_source = 0;
    int m_port = 0;
    SharedCounts m_counts = std::make_shared<Counts>();
    std::thread m_thread;
};

// The sizes and kinds of the frames of a live stream.
struct Frames
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Pelvane_FrameInfo> infos;

    static int Callback(int, const Pelvane_FrameInfo *info, const unsigned char *, int, intptr_t user)
    {
        auto *self = reinterpret_cast<Frames *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->infos.push_back(*info);
        self->changed.notify_all();
        return 1;
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 20s, [&] { return infos.size() >= count; });
    }
};

class PelvaneThirdParty : public testing::Test
{
protected:
    void SetUp() override
    {
        Pelvane_Init();
        Pelvane_SetConnectTime(5000, 1);
    }
    void TearDown() override { Pelvane_Cleanup(); }
    int Login(int *error = nullptr)
    {
        int code = 0;
        const int handle = Pelvane_Login("127.0.0.1", m_camera.Port(), kUser, kPassword, 0, 0, 0, &code);
        if (error) {
            *error = code;
        }
        return handle;
    }
    int Play(int handle, Frames &frames)
    {
        return Pelvane_RealPlay(
            handle, Pelvane_ClientInfo { 0, 0, {} }, &Frames::Callback, reinterpret_cast<intptr_t>(&frames));
    }

    FakeCamera m_camera;
};

// A device answering each pull at once gets a handful of pulls in a few
// seconds: each asks it to wait, and the early empty answers are followed
// by pauses that grow.
TEST_F(PelvaneThirdParty, PullsAnsweredAtOnceAreFollowedByGrowingPauses)
{
    const int handle = Login();
    ASSERT_GT(handle, 0);
    ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (m_camera.Count("PullMessages") < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    // A window of some seconds from the first pull.
    std::this_thread::sleep_for(3s);
    const int pulls = m_camera.Count("PullMessages");
    EXPECT_GE(pulls, 2);
    EXPECT_LE(pulls, 8) << "a device answering at once is not pulled without pause";
    bool realTimeout = false;
    for (const FakeCamera::Request &request : m_camera.Requests()) {
        realTimeout = realTimeout
            || (request.operation == "PullMessages" && request.body.find("Timeout>PT10S<") != std::string::npos);
    }
    EXPECT_TRUE(realTimeout);
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(1, Pelvane_UnsubscribeAlarm(handle));
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s) << "a pause does not hold the unsubscribe";
    EXPECT_EQ(1, m_camera.Count("Unsubscribe"));
}

// Preset numbers reach the device as its own tokens.
TEST_F(PelvaneThirdParty, PresetNumbersMapToTheDevicesTokens)
{
    const int handle = Login();
    ASSERT_GT(handle, 0);
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> presets;
        int number;
        std::string token; // "" : no such preset
    };
    const std::vector<Case> cases {
        { { { "P001", "Home" }, { "P007", "Door" } }, 7, "P007" }, // the token's digits
        { { { "7", "Gate" } }, 7, "7" }, // a token that is a number
        { { { "Preset_1", "7" }, { "Preset_7", "Yard" } }, 7, "Preset_1" }, // our own, named by its number
        { { { "Preset_1", "7" }, { "Preset_7", "Yard" } }, 1, "" }, // named 7, so not 1
        { { { "home", "Home" }, { "gate", "Gate" } }, 2, "gate" }, // no number at all: its place in the list
        { { { "P001", "Home" } }, 9, "" },
    };
    for (const Case &c : cases) {
        m_camera.Set([&](FakeCamera::Settings &s) { s.presets = c.presets; });
        const int rc
            = Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { PELVANE_PTZ_GOTO_PRESET, c.number, 0, 0, 0 }, 0);
        if (c.token.empty()) {
            EXPECT_EQ(PELVANE_ERR_PARAM, rc) << c.number;
        } else {
            EXPECT_EQ(1, rc) << c.token;
            EXPECT_EQ(c.token, m_camera.GotoToken());
        }
    }
}

// A device that wants HTTP Digest gets it, nonce counted up, from the
// clock on; the WS-UsernameToken stays with the signed requests.
TEST_F(PelvaneThirdParty, ADeviceAskingForHttpDigestGetsIt)
{
    m_camera.Set([](FakeCamera::Settings &s) { s.digest = true; });
    int error = 0;
    const int handle = Login(&error);
    ASSERT_GT(handle, 0) << error;
    std::vector<unsigned long> counts;
    std::string cnonce;
    int challenged = 0;
    for (const FakeCamera::Request &request : m_camera.Requests()) {
        EXPECT_EQ(std::string::npos, request.authorization.find(kPassword));
        EXPECT_EQ(std::string::npos, request.body.find(kPassword));
        if (request.authorization.empty()) {
            ++challenged;
            continue;
        }
        EXPECT_EQ("0paque", DigestField(request.authorization, "opaque"));
        counts.push_back(std::stoul(DigestField(request.authorization, "nc"), nullptr, 16));
        if (request.operation == "GetCapabilities") {
            EXPECT_NE(std::string::npos, request.body.find("UsernameToken"));
        }
    }
    EXPECT_EQ(1, challenged) << "only the first request goes without";
    ASSERT_GE(counts.size(), 5u);
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(i + 1, counts[i]);
    }
    EXPECT_EQ(1, Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { PELVANE_PTZ_UP, 4, 0, 0, 0 }, 0));
}

TEST_F(PelvaneThirdParty, AWrongPasswordUnderHttpDigestGivesThePasswordCode)
{
    m_camera.Set([](FakeCamera::Settings &s) { s.digest = true; });
    int error = 0;
    EXPECT_LE(Pelvane_Login("127.0.0.1", m_camera.Port(), kUser, "wrong", 0, 0, 0, &error), 0);
    EXPECT_EQ(PELVANE_ERR_PASSWORD, error);
    EXPECT_LE(m_camera.Requests().size(), 2u) << "one challenge, one answer, no loop";
}

// The frames carry the size of the stream's pictures, not the profile's.
TEST_F(PelvaneThirdParty, FramesCarryTheStreamsPictureSizeNotTheProfiles)
{
    TestRtspServer server(GST_RTSP_LOWER_TRANS_TCP);
    ASSERT_GT(server.Port(), 0);
    m_camera.Set(
        [&](FakeCamera::Settings &s) { s.streamUri = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/cam"; });
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Frames frames;
    const int stream = Play(handle, frames);
    ASSERT_GT(stream, 0) << stream;
    ASSERT_TRUE(frames.WaitFor(5));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    std::lock_guard<std::mutex> guard(frames.lock);
    for (const Pelvane_FrameInfo &info : frames.infos) {
        EXPECT_EQ(320, info.nWidth);
        EXPECT_EQ(240, info.nHeight);
    }
}

// A server offering RTP over UDP only: the stream starts after TCP is
// refused, and the device's next stream asks for UDP first.
TEST_F(PelvaneThirdParty, AUdpOnlyServerStreamsAndItsTransportIsRemembered)
{
    TestRtspServer server(GST_RTSP_LOWER_TRANS_UDP);
    ASSERT_GT(server.Port(), 0);
    m_camera.Set(
        [&](FakeCamera::Settings &s) { s.streamUri = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/cam"; });
    const int handle = Login();
    ASSERT_GT(handle, 0);
    {
        Frames frames;
        const int stream = Play(handle, frames);
        ASSERT_GT(stream, 0) << stream;
        ASSERT_TRUE(frames.WaitFor(5));
        EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    }
    EXPECT_GE(server.Setups(true), 1);
    EXPECT_GE(server.Setups(false), 1);
    const int tcpBefore = server.Setups(true);
    Frames again;
    const int stream = Play(handle, again);
    ASSERT_GT(stream, 0) << stream;
    ASSERT_TRUE(again.WaitFor(2));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    EXPECT_EQ(tcpBefore, server.Setups(true)) << "the transport that worked is asked first";
}

} // namespace
