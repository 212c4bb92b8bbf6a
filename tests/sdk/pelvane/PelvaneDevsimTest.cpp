// The ONVIF client against the simulator's ONVIF personality: log-in with
// digests (wrong ones and replayed nonces refused, no password on the wire or
// in a log line), live video as private frames that Trobble splits and the
// player decodes, PTZ, discovery, an NVR's channel table, time, reboot,
// pull-point alarms, and stream addresses that point elsewhere (refused).
#include "CDevsimFixture.h"
#include "CPeerRecorder.h"
#include "CPelvaneSoap.h"
#include "CStreamAnalysis.h"
#include "CTestHost.h"
#include "Pelvane.h"
#include "Plimsor.h"
#include "Trobble.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

extern "C" {
#include <libavutil/log.h>
}

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The simulated user and the log-ins share this string, and several tests search logs and received
// bytes for it. The wrong passwords used below differ from it at the end, so a search for it finds
// none of them and each is looked for separately.
const char *kPassword = "Wh1sper-Only";

// Collects the blocks of a live stream.
struct Collector
{
    // Guards both vectors, which grow together in Callback, so infos[i] describes blocks[i].
    // Callback runs on a thread of the client, so a test reads them under this lock while the
    // stream is open.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<CLiveCollector::Block> blocks;
    std::vector<Pelvane_FrameInfo> infos;

    static int Callback(int stream, const Pelvane_FrameInfo *info, const unsigned char *buffer, int size, intptr_t user)
    {
        // The C callback has no object of its own, so the collector's address travels through the
        // integer user value. The collector therefore has to outlive the stream it was given to.
        auto *self = reinterpret_cast<Collector *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        CLiveCollector::Block block;
        block.stream = stream;
        // The bytes and the frame description are copied, so a test can go through them after the
        // callback has returned and the stream is stopped.
        block.bytes.assign(buffer, buffer + size);
        // Stamped on arrival with the steady clock, the same clock the tests read, so a time taken
        // in a test can be subtracted from it directly. The silence and slow-picture tests rest on
        // that.
        block.at = std::chrono::steady_clock::now();
        self->blocks.push_back(std::move(block));
        self->infos.push_back(*info);
        self->changed.notify_all();
        return 1;
    }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard(lock);
        // Counts blocks of any kind, the end notice of a stream included, and is true at once if
        // enough are there already. On a timeout it gives back what the predicate says then, so a
        // last block that came just in time still counts.
        return changed.wait_for(guard, timeout, [&] { return blocks.size() >= count; });
    }
};

struct Disconnects
{
    // Guards handles and reasons, which are appended as pairs: the last entry of each belongs to
    // the same lost log-in. The device's address and port are not kept.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> handles;
    std::vector<int> reasons;
    static void Callback(int handle, const char *, int, int reason, intptr_t user)
    {
        auto *self = reinterpret_cast<Disconnects *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->handles.push_back(handle);
        self->reasons.push_back(reason);
        self->changed.notify_all();
    }
};

struct Alarms
{
    // Guards the list, which keeps the alarms in the order they were handed out; tests compare by
    // index. The handle is dropped, so this collector suits tests with one log-in.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Pelvane_AlarmInfo> alarms;
    static void Callback(int, const Pelvane_AlarmInfo *alarm, intptr_t user)
    {
        auto *self = reinterpret_cast<Alarms *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->alarms.push_back(*alarm);
        self->changed.notify_all();
    }
};

// Log lines of the process while it lives.
struct LogCapture
{
    // Static because a Qt message handler gets no user value that could lead to an object. Two
    // captures alive at once would therefore share, and clear, the same lines.
    static std::mutex lock;
    static std::vector<std::string> lines;
    QtMessageHandler previous;
    LogCapture()
    {
        {
            // Emptied before the handler is installed: the other way round, a line logged by
            // another thread in between would be lost. The inner block gives the lock back before
            // the handler can ask for it.
            std::lock_guard<std::mutex> guard(lock);
            lines.clear();
        }
        previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    // The lines outlive the capture, but messages go to the earlier handler again from here on.
    // While the capture lives, that earlier handler gets none of them.
    ~LogCapture() { qInstallMessageHandler(previous); }
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        // The mutex is not recursive: a thread that holds it to go through the lines must not log
        // through Qt meanwhile, or it waits here for itself.
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(text.toStdString());
    }
};
std::mutex LogCapture::lock;
std::vector<std::string> LogCapture::lines;

// A TCP port the test owns on a loopback address of its choosing. Without a
// script nothing is accepted, so a connection made to it stays pending; with
// one every RTSP request is answered with what the script makes of it.
class TestListener
{
public:
    using Script = std::function<std::string(const std::string &request)>;

    explicit TestListener(const std::string &address, Script script = nullptr)
        : m_script(std::move(script))
    {
        // The port in the zeroed address is 0, so the system picks a free one, which getsockname
        // reads back below. If a step fails the constructor returns with m_port still 0; that is
        // why tests check Port() against 0 before they use the listener.
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        socklen_t length = sizeof(local);
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
            || listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            return;
        }
        m_port = ntohs(local.sin_port);
        if (m_script) {
            // Started last, once the socket listens and the port is known, and only with a script.
            // Without one there is no accepting thread, and connections stay in the backlog for
            // Connected() to find.
            m_thread = std::thread([this] { Serve(); });
        }
    }
    ~TestListener()
    {
        // The order matters: the flag makes Wait give up at its next turn, at most 50 ms later,
        // the join then ends the thread, and only after that is the socket it was polling closed.
        // What the script refers to must live until here.
        m_stop.store(true);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    uint16_t Port() const { return m_port; }
    // Whether anything connected (a pending connection, or one served).
    bool Connected() const
    {
        // Serve takes connections out of the backlog, so with a script polling the socket could
        // miss one; the counter remembers it. Without a script nobody accepts, and the poll below
        // sees the pending connection.
        if (m_script) {
            return m_accepted.load() > 0;
        }
        // A listening socket is readable once a connection is waiting, which the system completes
        // without an accept. The zero timeout makes this a look, not a wait.
        pollfd entry { m_socket, POLLIN, 0 };
        return poll(&entry, 1, 0) > 0;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    // The CSeq line of a request, for the answer.
    static std::string CSeq(const std::string &request)
    {
        // Gives the whole line with its line end, such as "CSeq: 3\r\n", ready to be pasted into
        // an answer, or nothing if the request has none. Serve passes on requests that end in an
        // empty line, so the search for the line end succeeds.
        const size_t at = request.find("CSeq:");
        return at == std::string::npos ? std::string() : request.substr(at, request.find("\r\n", at) - at + 2);
    }

private:
    bool Wait(int fd)
    {
        pollfd entry { fd, POLLIN, 0 };
        // Polls in slices of 50 ms so that the stop flag is noticed while nothing arrives. A peer
        // that hangs up also ends the poll with true; the recv that follows then returns 0, and
        // that ends the connection's loop.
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
            // Connections are served one after another: a second one waits in the backlog until
            // the first is closed by its peer or the listener stops.
            const int link = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (link < 0) {
                continue;
            }
            // Counted before anything is read, so a peer that connects and sends nothing still
            // shows in Connected().
            ++m_accepted;
            // Holds what has come but is not yet a whole request. TCP may deliver half a request
            // or two at once, so the loop below takes out one request for each empty line and
            // leaves the rest for the next recv.
            std::string pending;
            char buffer[4096];
            ssize_t got = 0;
            while (Wait(link) && (got = recv(link, buffer, sizeof(buffer), 0)) > 0) {
                pending.append(buffer, static_cast<size_t>(got));
                size_t end;
                while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                    // A request ends at its empty line, the four bytes included. A body would be
                    // taken for the start of the next request, so scripts see request lines and
                    // headers.
                    const std::string request = pending.substr(0, end + 4);
                    pending.erase(0, end + 4);
                    {
                        // Recorded before the answer is sent: once the client has its answer, the
                        // request is already in Requests(), and a test may count right after the
                        // client's call returns.
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_requests.push_back(request);
                    }
                    const std::string answer = m_script(request);
                    // MSG_NOSIGNAL turns a peer that has gone into an error return; without it
                    // SIGPIPE would end the whole test program. The break leaves the inner loop,
                    // and the outer one ends when recv finds the connection closed.
                    if (send(link, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
                        break;
                    }
                }
            }
            close(link);
        }
    }

    Script m_script;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_accepted { 0 };
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// What the process writes to its standard error (libavformat's log) while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        // Flushed before the switch, so that text written earlier goes to the real standard error
        // and not into the capture.
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(STDERR_FILENO);
        // Replaces the descriptor itself rather than the stdio stream, so whatever the process
        // writes to descriptor 2 lands in the temporary file, from libraries and other threads
        // too.
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Restore();
        std::fclose(m_file);
    }
    std::string Text()
    {
        // Reading ends the capture: the real standard error is put back first, so nothing is added
        // while the file is read. What is written after this call is not captured.
        Restore();
        std::string text;
        // The duplicated descriptor shares its position with m_file, so after the writes the
        // position is at the end; without the rewind the loop below would read nothing.
        std::rewind(m_file);
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0) {
            text.append(buffer, got);
        }
        return text;
    }

private:
    void Restore()
    {
        // Runs once: m_saved turns to -1, so the destructor does nothing more here after Text()
        // has already restored. Flushing first sends pending text to the file while descriptor 2
        // still points there.
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

// Tests that listen here compare it with the simulated device's own address or rely on the two
// differing, since the same host under another port would not count as elsewhere.
const char *kOtherHost = "127.0.0.77"; // a loopback address no simulated device has

QJsonObject Camera(const QJsonObject &extra = QJsonObject())
{
    QJsonObject device { { "vendor", 1 }, { "serial", "ONVIF-CAM-1" }, { "mac", "02:00:00:00:10:01" },
        { "name", "Gate camera" }, { "model", "SimCam 2" }, { "analogChannels", 1 }, { "alarmInputs", 2 },
        { "alarmOutputs", 3 },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } } };
    // Inserting a key that exists replaces its value: { "alarmInputs", 3 } turns the 2 above into
    // 3, while { "rebootMs", 300 } is added. Arrays are replaced whole, so an extra "users" would
    // drop the admin the log-ins use.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        device.insert(it.key(), it.value());
    }
    return QJsonObject { { "devices", QJsonArray { device } } };
}

class PelvaneDevsim : public testing::Test
{
protected:
    void SetUp() override
    {
        Pelvane_Init();
        Pelvane_SetConnectTime(5000, 1);
    }
    void TearDown() override
    {
        // The callbacks go first, then the client, then the simulator, so the client is not left
        // running against a device that has gone. This runs after a failed ASSERT in the test body
        // as well, where log-ins and streams may still be open.
        Pelvane_SetDisconnectCallBack(nullptr, 0);
        Pelvane_SetAlarmCallBack(nullptr, 0);
        Pelvane_Cleanup();
        if (m_sim.Running()) {
            // A simulator that crashed or ended with an error fails the test here even if its body
            // passed, with the simulator's output as the reason. Tests that never started one skip
            // this.
            EXPECT_EQ(0, m_sim.Stop()) << "devsim ends cleanly: " << m_sim.Output();
        }
    }
    void StartSim(const QJsonObject &config = Camera())
    {
        std::string error;
        // A fatal assertion in a helper leaves only the helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test ends too, instead of going on without a device.
        ASSERT_TRUE(m_sim.Start(config, &error)) << error;
        // The helpers below speak to the first device, so exactly one is expected. The discovery
        // test with two devices starts the simulator itself for that reason.
        ASSERT_EQ(1u, m_sim.Devices().size());
    }
    int Login(const char *password = kPassword, int *error = nullptr)
    {
        const CDevsimFixture::Device &device = m_sim.Devices().front();
        int code = 0;
        // Gives a positive handle, or the error code as the return value; a refused password shows
        // in both the return value and the code. Tests therefore check for a handle greater than
        // 0.
        const int handle = Pelvane_Login(device.address.c_str(), device.port, "admin", password, 0, 0, 0, &code);
        if (error) {
            *error = code;
        }
        return handle;
    }
    // The reasons of the refusals the device journalled.
    std::vector<std::string> Refusals()
    {
        std::vector<std::string> reasons;
        // Keeps the order in which the device wrote them, so a test can compare the whole list and
        // notice a refusal that is missing, extra or for another reason.
        for (const QJsonValue &entry : m_sim.Received(0, "auth")) {
            reasons.push_back(entry.toObject().value("reason").toString().toStdString());
        }
        return reasons;
    }
    // GetStreamUri answers this from now on.
    void AnswerStreamUri(const std::string &uri)
    {
        ASSERT_TRUE(m_sim
                        .Control(QJsonObject {
                            { "cmd", "streamuri" }, { "device", 0 }, { "uri", QString::fromStdString(uri) } })
                        .value("ok")
                        .toBool());
    }
    int Play(int handle, Collector &collector)
    {
        // Channel 0 and its stream 1, the smaller of the two. Gives a positive stream number, or a
        // negative code when the stream is refused; the collector's address goes along and must
        // stay valid until the stream is stopped.
        return Pelvane_RealPlay(
            handle, Pelvane_ClientInfo { 0, 1, {} }, &Collector::Callback, reinterpret_cast<intptr_t>(&collector));
    }
    QByteArray Tap()
    {
        // The raw bytes the device received, carried as base64 because JSON text can't hold them
        // as they are. Searching the decoded bytes finds text in requests of both SOAP and RTSP.
        return QByteArray::fromBase64(
            m_sim.Control(QJsonObject { { "cmd", "tap" }, { "device", 0 } }).value("base64").toString().toLatin1());
    }

    CDevsimFixture m_sim;
};

TEST_F(PelvaneDevsim, LogsInWithTheDeviceRecordsAndAWrongPasswordGivesThePasswordCode)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    int error = 1;
    // The wrong password goes first, so that the journal holds this one refusal when it is
    // compared. The reason "digest" shows that the device knew the user and found the digest
    // itself wrong.
    EXPECT_EQ(PELVANE_ERR_PASSWORD, Login("wrong", &error));
    EXPECT_EQ(PELVANE_ERR_PASSWORD, error);
    EXPECT_EQ(std::vector<std::string> { "digest" }, Refusals());

    const int handle = Login(kPassword, &error);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(PELVANE_OK, error);
    Pelvane_DeviceInfo info;
    ASSERT_EQ(PELVANE_OK, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
    EXPECT_STREQ("ONVIF-CAM-1", info.SerialNo);
    EXPECT_STREQ("SimCam 2", info.Model);
    EXPECT_EQ(PELVANE_KIND_CAMERA, info.DeviceKind);
    EXPECT_EQ(1, info.VideoSources);
    EXPECT_EQ(2, info.Profiles);
    Pelvane_GeneralConfig general;
    int returned = 0;
    ASSERT_EQ(PELVANE_OK, Pelvane_GetDevConfig(handle, PELVANE_CFG_GENERAL, -1, &general, sizeof(general), &returned));
    EXPECT_EQ(160, returned);
    EXPECT_EQ(3, general.AlarmOutputs);
    EXPECT_EQ(2, general.AlarmInputs);
    // A configuration that is not offered and a control command the device has no counterpart for
    // are told apart from bad parameters by their own code.
    EXPECT_EQ(PELVANE_ERR_NOT_SUPPORTED, Pelvane_GetDevConfig(handle, 7, -1, &general, sizeof(general), &returned));
    EXPECT_EQ(PELVANE_ERR_NOT_SUPPORTED, Pelvane_DeviceControl(handle, PELVANE_CTRL_CLEAR_LOG, nullptr, 0));
    EXPECT_EQ(PELVANE_OK, Pelvane_Logout(handle));
    // After the log-out the handle is no longer known, which is a parameter error. A log-in that
    // is merely lost answers PELVANE_ERR_OFFLINE instead, as the reboot test shows.
    EXPECT_EQ(PELVANE_ERR_PARAM, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
}

TEST_F(PelvaneDevsim, WrongDigestsReplayedNoncesAndClearPasswordsAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const CDevsimFixture::Device &device = m_sim.Devices().front();
    uint32_t address = 0;
    ASSERT_EQ(1, inet_pton(AF_INET, device.address.c_str(), &address));
    // inet_pton gives network order; the conversion hands Post the address in host order.
    address = ntohl(address);
    // Sends one request with a header of the test's choosing, past the client's own log-in, and is
    // true when the device accepted it. The status and the body are both looked at, so a refusal
    // counts whether it comes as an HTTP error or as a fault; the transfer itself must work either
    // way.
    const auto post = [&](const std::string &header) {
        const std::string envelope = std::string("<?xml version=\"1.0\"?><s:Envelope") + CPelvaneSoap::Namespaces()
            + "><s:Header>" + header + "</s:Header><s:Body><tds:GetDeviceInformation/></s:Body></s:Envelope>";
        int status = 0;
        std::string body;
        EXPECT_EQ(PELVANE_OK,
            CPelvaneSoap::Post(
                address, device.port, "/onvif/device_service", "application/soap+xml", envelope, 5000, status, body));
        return body.find("NotAuthorized") == std::string::npos && status == 200;
    };
    PelvaneCredentials right { "admin", kPassword, 0 };
    const std::string header = CPelvaneSoap::SecurityHeader(right);
    EXPECT_TRUE(post(header));
    // The very same bytes again, nonce included, so the digest is still right and only the
    // repetition can be the reason. The next line builds a new header from the same credentials
    // and passes, so each header gets a nonce of its own.
    EXPECT_FALSE(post(header)) << "a nonce is good for one request";
    EXPECT_TRUE(post(CPelvaneSoap::SecurityHeader(right)));

    PelvaneCredentials wrong { "admin", "Wh1sper-Onlz", 0 };
    EXPECT_FALSE(post(CPelvaneSoap::SecurityHeader(wrong)));
    PelvaneCredentials stranger { "nobody", kPassword, 0 };
    EXPECT_FALSE(post(CPelvaneSoap::SecurityHeader(stranger)));
    // The right user and password, with the third field at -3600 * 1000 where the accepted ones
    // have 0. The device journals this as "stale" and not as a wrong digest.
    PelvaneCredentials late { "admin", kPassword, -3600 * 1000 };
    EXPECT_FALSE(post(CPelvaneSoap::SecurityHeader(late)));
    // Only the type's name is changed; the value is still a digest of the wrong password. The
    // journal says "cleartext" and not "digest", so the device turns the type down before it looks
    // at the value.
    std::string clear = CPelvaneSoap::SecurityHeader(wrong);
    clear.replace(clear.find("#PasswordDigest"), strlen("#PasswordDigest"), "#PasswordText");
    EXPECT_FALSE(post(clear));
    EXPECT_FALSE(post(std::string()));
    // Six refusals in the order they were sent. The two accepted requests leave no entry, so one
    // wrongly refused would lengthen the list and show up here as well.
    EXPECT_EQ((std::vector<std::string> { "replay", "digest", "nouser", "stale", "cleartext", "missing" }), Refusals());
}

TEST_F(PelvaneDevsim, LiveVideoArrivesAsPrivateFramesThatTrobbleSplitsAndThePlayerDecodes)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    Pelvane_ClientInfo request {};
    request.Channel = 0;
    request.Stream = 1; // the sub stream: 320x180 at 15
    const int stream = Pelvane_RealPlay(handle, request, &Collector::Callback, reinterpret_cast<intptr_t>(&collector));
    ASSERT_GT(stream, 0);
    // Twenty pictures at 15 a second take about 1.3 s. The key frame is asked for after them, in
    // mid-stream, so that it can be told from the one every stream here begins with.
    ASSERT_TRUE(collector.WaitFor(20, 10s));
    EXPECT_EQ(1, Pelvane_MakeKeyFrame(handle, 0, 1));
    ASSERT_TRUE(collector.WaitFor(40, 10s));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    std::vector<CLiveCollector::Block> blocks;
    {
        // The copy is taken once the stream is stopped and is used for the rest of the test, first
        // by the splitter and then by the player, without holding the lock.
        std::lock_guard<std::mutex> guard(collector.lock);
        blocks = collector.blocks;
        EXPECT_EQ(0, collector.infos.front().nFrameType);
        EXPECT_EQ(2, collector.infos.front().nEncodeType);
        EXPECT_EQ(PELVANE_FRAME_LIVE, collector.infos.front().nType);
    }
    EXPECT_EQ(1u, m_sim.Received(0, "keyframe").size());

    // Trobble splits every block into one frame: H.264 of the sub stream's size.
    const CStreamAnalysis analysis(blocks);
    EXPECT_TRUE(analysis.AllSplit());
    ASSERT_EQ(blocks.size(), analysis.Frames().size());
    EXPECT_EQ(TROBBLE_FRAME_VIDEO, analysis.Frames().front().type);
    EXPECT_EQ(TROBBLE_VIDEO_KEY, analysis.Frames().front().subType);
    EXPECT_GE(analysis.KeyFrames(), 2); // the first, and the one asked for
    for (const CStreamAnalysis::Frame &frame : analysis.Frames()) {
        EXPECT_EQ(TROBBLE_ENCODE_H264, frame.encodeType);
        EXPECT_EQ(320, frame.width);
        // Integer division first: 180 / 8 is 22, and 22 * 8 is 176. The heads thus say 176 lines
        // although the picture has 180; the player below reports the full 180, and its callback
        // counts pictures of just that height.
        EXPECT_EQ(180 / 8 * 8, frame.height); // heads carry sizes in eights
    }
    EXPECT_EQ(0, analysis.DecodeErrors());

    // The maker's player decodes them.
    EnsureTestApplication();
    const int port = 901;
    std::atomic<int> decoded { 0 };
    ASSERT_EQ(1, PLIMSOR_OpenStream(port, nullptr, 0, 2048000));
    ASSERT_EQ(1, PLIMSOR_SetStreamOpenMode(port, PLIMSOR_STREAM_REALTIME));
    ASSERT_EQ(1,
        PLIMSOR_SetDecodeCallBack(
            port,
            [](int, const unsigned char *, int, int width, int height, int, int, intptr_t user) {
                if (width == 320 && height == 180) {
                    ++*reinterpret_cast<std::atomic<int> *>(user);
                }
            },
            reinterpret_cast<intptr_t>(&decoded)));
    int off = 0;
    ASSERT_EQ(1, PLIMSOR_SetPlayerParam(port, PLIMSOR_PARAM_RENDER, &off));
    ASSERT_EQ(1, PLIMSOR_Play(port, 0));
    for (const CLiveCollector::Block &block : blocks) {
        // Every block has to be taken; the blocks are fed at once rather than at their own pace,
        // and the decoding is waited for below.
        ASSERT_EQ(1, PLIMSOR_InputData(port, block.bytes.data(), static_cast<int>(block.bytes.size())));
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // At least 40 blocks went in and 20 pictures are enough, so the check does not depend on the
    // player showing the very last ones. The deadline keeps a player that decodes nothing from
    // holding the test forever.
    while (decoded.load() < 20 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(decoded.load(), 20);
    PLIMSOR_Stop(port);
    PLIMSOR_CloseStream(port);
    // The callback points to the local counter, so it is taken off before the test returns.
    // Rendering, switched off above for this port, is switched on again after it.
    PLIMSOR_SetDecodeCallBack(port, nullptr, 0);
    int on = 1;
    PLIMSOR_SetPlayerParam(port, PLIMSOR_PARAM_RENDER, &on);

    Pelvane_ClientInfo missing {};
    missing.Channel = 3;
    // The camera has one channel, so channel 3 is refused before a stream exists. The user value
    // of 0 relies on that: the collector's callback would follow it as a pointer.
    EXPECT_EQ(PELVANE_ERR_NO_CHANNEL, Pelvane_RealPlay(handle, missing, &Collector::Callback, 0));
}

// A stream the camera silences (the session stays, nothing comes): no
// picture reaches the callback once the silence has begun, so a host's
// silence count is never started anew, and the stream ends about 6 s into
// the silence; one opened once the camera sends again begins with a key
// frame.
TEST_F(PelvaneDevsim, ASilencedStreamBringsNoPictureAfterTheSilenceBeganAndEndsWithinSixSeconds)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    const int stream = Play(handle, collector);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(collector.WaitFor(20, 10s));
    // Sends a command for channel 0. Only "cutlive" gets the "silent" setting, which keeps the
    // session open without data; "restorelive" goes without it.
    const auto live = [&](const char *command) {
        QJsonObject request { { "cmd", command }, { "device", 0 }, { "channel", 0 } };
        if (std::strcmp(command, "cutlive") == 0) {
            request.insert("silent", true);
        }
        return m_sim.Control(request).value("ok").toBool();
    };
    ASSERT_TRUE(live("cutlive"));
    const auto silenced = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> guard(collector.lock);
        // Looking at the last entry needs a list that is not empty, which the wait for 20 pictures
        // above has made sure of. The end comes through the same callback as the pictures, as a
        // block of its own type.
        ASSERT_TRUE(
            collector.changed.wait_for(guard, 15s, [&] { return collector.infos.back().nType == PELVANE_FRAME_END; }));
        const double endedAfter = std::chrono::duration<double>(collector.blocks.back().at - silenced).count();
        // Measured from when the simulator confirmed the silence to the arrival of the end notice.
        // About 6 s is meant; 5.0 to 7.5 s allows for the last picture's age and for a slow
        // machine.
        EXPECT_GE(endedAfter, 5.0);
        EXPECT_LT(endedAfter, 7.5);
        // Stops one short of the last block, which is the end notice and rightly comes late.
        // Pictures from before the silence give a negative difference and pass; the 1 s is for
        // those still on their way.
        for (size_t i = 0; i + 1 < collector.blocks.size(); ++i) {
            EXPECT_LT(collector.blocks[i].at - silenced, 1s) << "a picture came late";
        }
    }
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));

    ASSERT_TRUE(live("restorelive"));
    Collector again;
    const int next = Play(handle, again);
    ASSERT_GT(next, 0);
    ASSERT_TRUE(again.WaitFor(1, 10s));
    {
        std::lock_guard<std::mutex> guard(again.lock);
        EXPECT_EQ(PELVANE_FRAME_LIVE, again.infos.front().nType);
        EXPECT_EQ(0, again.infos.front().nFrameType) << "the first picture after the silence is a key frame";
    }
    EXPECT_EQ(1, Pelvane_StopRealPlay(next));
}

// A camera set to a low rate for a thin link sends a picture every 5 s:
// each is handed out as it comes, not once the next one begins, and the
// stream plays on through the pauses.
TEST_F(PelvaneDevsim, APictureEveryFiveSecondsIsHandedOutAsItComes)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    // Set before the log-in, so the stream is slow from its first picture on.
    ASSERT_TRUE(
        m_sim.Control(QJsonObject { { "cmd", "slowlive" }, { "device", 0 }, { "channel", 0 }, { "every", 5000 } })
            .value("ok")
            .toBool());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    const auto asked = std::chrono::steady_clock::now();
    const int stream = Play(handle, collector);
    ASSERT_GT(stream, 0);
    // Four pictures come at about 0, 5, 10 and 15 s, so 25 s leaves some 10 s to spare. Three gaps
    // are then there to be measured.
    ASSERT_TRUE(collector.WaitFor(4, 25s));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    std::lock_guard<std::mutex> guard(collector.lock);
    // The second picture is about 5 s away, so a first one within 2 s can't have waited for it. A
    // receiver that hands a picture out only when the next begins would need 5 s.
    EXPECT_LT(collector.blocks.front().at - asked, 2s) << "the first picture waited for the second";
    for (size_t i = 0; i < collector.blocks.size(); ++i) {
        EXPECT_EQ(PELVANE_FRAME_LIVE, collector.infos[i].nType) << i;
        EXPECT_EQ(0, collector.infos[i].nFrameType) << i;
        if (i > 0) {
            const double gap
                = std::chrono::duration<double>(collector.blocks[i].at - collector.blocks[i - 1].at).count();
            // Around the 5 s asked for. Pictures held back and let go in pairs would show as a gap
            // near 0, and a stream that was opened anew as a longer one.
            EXPECT_GT(gap, 4.0) << i;
            EXPECT_LT(gap, 6.0) << i;
        }
    }
}

// A stream stopped on one thread while its log-in is logged out on another:
// the stop, too, returns only once the stream's callback has returned.
TEST_F(PelvaneDevsim, AStopDuringTheLogOutWaitsForTheStreamsCallback)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    CCallbackGate gate;
    // Stands in the gate for as long as the gate is closed, so the stream's callback is still
    // running when the log-out and the stop are called. It has no captures and so converts to the
    // function pointer wanted.
    const auto held = [](int, const Pelvane_FrameInfo *, const unsigned char *, int, intptr_t user) {
        reinterpret_cast<CCallbackGate *>(user)->Pass();
        return 1;
    };
    const int stream
        = Pelvane_RealPlay(handle, Pelvane_ClientInfo { 0, 1, {} }, held, reinterpret_cast<intptr_t>(&gate));
    ASSERT_GT(stream, 0);
    // The log-out's result is checked and the stop's is not: the two run against each other, and
    // the test is about when the stop returns, not what it returns.
    EXPECT_TRUE(StopDuringLogOutWaitsForTheCallback(
        gate, [&] { EXPECT_EQ(PELVANE_OK, Pelvane_Logout(handle)); }, [&] { Pelvane_StopRealPlay(stream); }));
}

TEST_F(PelvaneDevsim, PtzMovesStopsAndPresetsReachTheDeviceAndTheRestIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    const auto ptz = [&](int code, int param, int stop) {
        return Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { code, param, 0, 0, 0 }, stop);
    };
    EXPECT_EQ(1, ptz(PELVANE_PTZ_UP_RIGHT, 4, 0));
    const QJsonArray moves = m_sim.Received(0, "ptz");
    ASSERT_EQ(1, moves.size());
    EXPECT_EQ("ContinuousMove", moves[0].toObject().value("op").toString());
    // The speed is the step divided by 8: 4 / 8 gives 0.5 on both axes of the diagonal, and the
    // zoom at 8 below gives 8 / 8 = 1.0.
    EXPECT_DOUBLE_EQ(0.5, moves[0].toObject().value("x").toDouble());
    EXPECT_DOUBLE_EQ(0.5, moves[0].toObject().value("y").toDouble());
    EXPECT_EQ(1, ptz(PELVANE_PTZ_ZOOM_IN, 8, 0));
    EXPECT_DOUBLE_EQ(1.0, m_sim.Received(0, "ptz")[1].toObject().value("zoom").toDouble());
    // The same command with the stop flag set reaches the device as a Stop, not as a second move.
    // Each command adds one journal entry, so the indices 0, 1 and 2 follow the calls.
    EXPECT_EQ(1, ptz(PELVANE_PTZ_ZOOM_IN, 8, 1));
    EXPECT_EQ("Stop", m_sim.Received(0, "ptz")[2].toObject().value("op").toString());

    // A preset that was never set is a parameter error, and so is a cleared one further down. The
    // order here is needed: go to it before, set it twice, go to it, clear it twice, go to it
    // after.
    EXPECT_EQ(PELVANE_ERR_PARAM, ptz(PELVANE_PTZ_GOTO_PRESET, 3, 0));
    EXPECT_EQ(1, ptz(PELVANE_PTZ_SET_PRESET, 3, 0));
    EXPECT_EQ(1, ptz(PELVANE_PTZ_SET_PRESET, 3, 0)); // again: the same preset, not a second one
    EXPECT_EQ(1, ptz(PELVANE_PTZ_GOTO_PRESET, 3, 0));
    QJsonObject state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 0 } });
    EXPECT_EQ(1, state.value("presets").toArray().size());
    EXPECT_EQ("GotoPreset", state.value("last").toObject().value("op").toString());
    // The preset's number is its name on the device, written as text. That is how setting 3 twice
    // can find the first one and replace it, and why the list holds one entry.
    EXPECT_EQ("3", state.value("last").toObject().value("name").toString());
    EXPECT_EQ(1, ptz(PELVANE_PTZ_CLEAR_PRESET, 3, 0));
    EXPECT_EQ(1, ptz(PELVANE_PTZ_CLEAR_PRESET, 3, 0)); // gone either way
    EXPECT_EQ(PELVANE_ERR_PARAM, ptz(PELVANE_PTZ_GOTO_PRESET, 3, 0));
    // Preset numbers start at 1; 0 is refused as a parameter.
    EXPECT_EQ(PELVANE_ERR_PARAM, ptz(PELVANE_PTZ_SET_PRESET, 0, 0));

    // No ONVIF PTZ operation: focus, iris, tours.
    const size_t before = m_sim.Received(0).size();
    // The journal of all kinds has the same length before and after, so these are refused by the
    // client itself, without asking the device.
    for (const int code : { 10, 13, 25, 28, 29, 34 }) {
        EXPECT_EQ(PELVANE_ERR_NOT_SUPPORTED, ptz(code, 1, 0)) << code;
    }
    EXPECT_EQ(before, static_cast<size_t>(m_sim.Received(0).size()));
    EXPECT_EQ(PELVANE_ERR_NO_CHANNEL, Pelvane_PTZControl(handle, 5, Pelvane_PtzCommand { 0, 1, 0, 0, 0 }, 0));
}

TEST_F(PelvaneDevsim, DiscoveryFindsTheCameraAndTheRecorder)
{
    QJsonObject config = Camera();
    QJsonArray devices = config.value("devices").toArray();
    // A second device, a recorder, beside the camera. StartSim would object to two, so the
    // simulator is started directly.
    devices.append(QJsonObject { { "vendor", 1 }, { "deviceKind", 3 }, { "mac", "02:00:00:00:10:02" },
        { "name", "Back office" }, { "analogChannels", 0 }, { "digitalChannels", 2 } });
    config.insert("devices", devices);
    std::string error;
    ASSERT_TRUE(m_sim.Start(config, &error)) << error;
    // Points the search at the simulator's own discovery addresses, so that devices on the
    // machine's real network play no part in the counts below.
    ASSERT_EQ(1, Pelvane_SetDiscoveryAddresses(m_sim.DiscoveryList().c_str()));
    Pelvane_LanDevice entries[4] {};
    // Read and written by the search: going in it is the most entries wanted, coming out the
    // number found.
    int found = 4;
    ASSERT_EQ(1, Pelvane_SearchDevice(entries, 4, &found, 700));
    ASSERT_EQ(2, found);
    // Answers may come in any order, so the camera is recognised by its MAC and the recorder is
    // the other one. Exactly two were found, so this covers both orders.
    const Pelvane_LanDevice *camera = strcmp(entries[0].MAC, "02:00:00:00:10:01") == 0 ? &entries[0] : &entries[1];
    const Pelvane_LanDevice *recorder = camera == &entries[0] ? &entries[1] : &entries[0];
    EXPECT_EQ(m_sim.Devices()[0].address, camera->IP);
    EXPECT_EQ(m_sim.Devices()[0].port, camera->Port);
    EXPECT_EQ(PELVANE_KIND_CAMERA, camera->DeviceKind);
    EXPECT_STREQ("Gate camera", camera->HostName);
    EXPECT_STREQ("SimCam 2", camera->Model);
    EXPECT_EQ(PELVANE_KIND_NVR, recorder->DeviceKind);
    EXPECT_STREQ("02:00:00:00:10:02", recorder->MAC);
    EXPECT_STREQ("Back office", recorder->HostName);
    EXPECT_NE(std::string(camera->Endpoint), std::string(recorder->Endpoint));

    // The array still has room for four, but one is asked for: the count passed in is the limit,
    // even though two devices would answer.
    found = 1;
    ASSERT_EQ(1, Pelvane_SearchDevice(entries, 4, &found, 300));
    EXPECT_EQ(1, found); // never more than asked for
    // The list was set without a handle and so belongs to no log-in; it is taken back so that a
    // later search doesn't ask this test's simulator.
    Pelvane_SetDiscoveryAddresses(nullptr);
}

// Two simulators started alike: the same serial and address, other ports.
// The search tells them apart.
TEST_F(PelvaneDevsim, DiscoveryFindsTwoSimulatorsSharingSerialAndAddress)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    CDevsimFixture other;
    std::string error;
    ASSERT_TRUE(other.Start(Camera(), &error)) << error;
    const CDevsimFixture::Device &first = m_sim.Devices().front();
    const CDevsimFixture::Device &second = other.Devices().front();
    ASSERT_EQ(first.address, second.address);
    ASSERT_EQ(first.serial, second.serial);
    ASSERT_NE(first.port, second.port);

    // Both simulators' addresses in one list, joined by a comma. One search then hears two devices
    // that differ in port and endpoint, which must not be merged into one by their serial or
    // address.
    const std::string targets = m_sim.DiscoveryList() + "," + other.DiscoveryList();
    ASSERT_EQ(1, Pelvane_SetDiscoveryAddresses(targets.c_str()));
    Pelvane_LanDevice entries[4] {};
    int found = 4;
    ASSERT_EQ(1, Pelvane_SearchDevice(entries, 4, &found, 700));
    Pelvane_SetDiscoveryAddresses(nullptr);
    ASSERT_EQ(2, found);
    // Compared as sets because the order of the answers is not fixed. Had one device been reported
    // twice, the second set would hold a single port and differ.
    EXPECT_EQ((std::set<int> { first.port, second.port }), (std::set<int> { entries[0].Port, entries[1].Port }));
    EXPECT_STRNE(entries[0].Endpoint, entries[1].Endpoint);
    // The fixture stops its own simulator only, so the second one is stopped, and its exit
    // checked, here.
    EXPECT_EQ(0, other.Stop());
}

TEST_F(PelvaneDevsim, TheRecorderReportsItsChannelTable)
{
    StartSim(Camera(QJsonObject { { "deviceKind", 3 }, { "analogChannels", 1 }, { "digitalChannels", 3 },
        { "channels",
            QJsonArray { QJsonObject {
                { "channel", 1 }, { "main", QJsonObject { { "width", 2560 }, { "height", 1440 } } } } } } }));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Pelvane_DeviceInfo info;
    ASSERT_EQ(PELVANE_OK, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
    EXPECT_EQ(PELVANE_KIND_NVR, info.DeviceKind);
    // One analog and three digital channels together.
    EXPECT_EQ(4, info.VideoSources);
    int32_t index = -1;
    int returned = 0;
    ASSERT_EQ(PELVANE_OK, Pelvane_GetDevConfig(handle, PELVANE_CFG_CHANNEL_INDEX, -1, &index, 4, &returned));
    // The index read here picks the entry of the table read next; that is why it is asked for
    // first and used in Modes[index] below.
    EXPECT_EQ(0, index);
    EXPECT_EQ(4, returned);
    // On the heap, as the table takes nearly 10 kB.
    auto table = std::make_unique<Pelvane_ChannelTable>();
    ASSERT_EQ(PELVANE_OK,
        Pelvane_GetDevConfig(handle, PELVANE_CFG_CHANNEL_TABLE, -1, table.get(), sizeof(*table), &returned));
    EXPECT_EQ(9860, returned);
    ASSERT_EQ(1, table->Count);
    const Pelvane_ChannelMode &mode = table->Modes[index];
    // The slots of each kind add up to the channels of that kind, whatever slot a channel falls
    // into: 3 digital and 1 analog make the 4 video sources above.
    int digital = 0;
    int analog = 0;
    for (int i = 0; i < 6; ++i) {
        digital += mode.Digital[i];
        analog += mode.Analog[i];
    }
    EXPECT_EQ(3, digital); // one receiver each
    EXPECT_EQ(1, analog);
    EXPECT_EQ(1, mode.Digital[1]); // the second channel's 1440 lines
    EXPECT_EQ(
        PELVANE_ERR_PARAM, Pelvane_GetDevConfig(handle, PELVANE_CFG_CHANNEL_TABLE, -1, table.get(), 9000, &returned));
}

TEST_F(PelvaneDevsim, SetTimeArrivesAsUtcWithTheZone)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Pelvane_Time time {};
    time.Year = 2024;
    time.Month = 3;
    time.Day = 5;
    time.Hour = 23;
    time.Minute = 30;
    time.Second = 15;
    // The bias is what is added to local time to get UTC, hence negative east of Greenwich: -480
    // minutes is UTC+8. The device gets it as "UTC-08:00", with the sign of a POSIX time zone,
    // which counts the same way.
    time.BiasMinutes = -480; // a PC at UTC+8
    ASSERT_EQ(PELVANE_OK, Pelvane_DeviceControl(handle, PELVANE_CTRL_SET_TIME, &time, sizeof(time)));
    const QJsonArray entries = m_sim.Received(0, "time");
    ASSERT_EQ(1, entries.size());
    const QJsonObject entry = entries[0].toObject();
    EXPECT_EQ("2024-03-05T23:30:15Z", entry.value("utc").toString());
    EXPECT_EQ("UTC-08:00", entry.value("tz").toString());
    EXPECT_EQ("Manual", entry.value("type").toString());
    // 23:30 UTC and 8 hours are 07:30 on the next day, the 6th. The first 16 characters reach up
    // to the minute; the seconds are added on both sides alike, so they are not compared.
    EXPECT_EQ("2024-03-06 07:30:15", entry.value("local").toString().left(16) + ":15");
    // The clock moved and the digests follow it: requests still pass.
    Pelvane_DeviceInfo info;
    EXPECT_EQ(PELVANE_OK, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
    // The device's clock now stands at a date in 2024. A digest made for the time before would be
    // turned down as "stale", so an accepted request shows that the client has taken over the new
    // time.
    EXPECT_EQ(1, Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { PELVANE_PTZ_LEFT, 2, 0, 0, 0 }, 0));
    time.Month = 13;
    EXPECT_EQ(PELVANE_ERR_PARAM, Pelvane_DeviceControl(handle, PELVANE_CTRL_SET_TIME, &time, sizeof(time)));
    EXPECT_EQ(PELVANE_ERR_PARAM, Pelvane_DeviceControl(handle, PELVANE_CTRL_SET_TIME, &time, 59));
}

TEST_F(PelvaneDevsim, RebootDropsTheLogIn)
{
    ASSERT_NO_FATAL_FAILURE(StartSim(Camera(QJsonObject { { "rebootMs", 300 } })));
    Disconnects disconnects;
    Pelvane_SetDisconnectCallBack(&Disconnects::Callback, reinterpret_cast<intptr_t>(&disconnects));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    const int stream = Pelvane_RealPlay(
        handle, Pelvane_ClientInfo { 0, 1, {} }, &Collector::Callback, reinterpret_cast<intptr_t>(&collector));
    ASSERT_GT(stream, 0);
    ASSERT_EQ(PELVANE_OK, Pelvane_DeviceControl(handle, PELVANE_CTRL_REBOOT, nullptr, 0));
    {
        std::unique_lock<std::mutex> guard(disconnects.lock);
        // Waits on the condition, not for a fixed time; the device goes down about 300 ms after
        // the command, as configured above. The one entry must be this log-in's handle.
        ASSERT_TRUE(disconnects.changed.wait_for(guard, 5s, [&] { return !disconnects.handles.empty(); }));
        EXPECT_EQ(std::vector<int> { handle }, disconnects.handles);
    }
    EXPECT_EQ(1u, m_sim.Received(0, "SystemReboot").size());
    Pelvane_DeviceInfo info;
    // The handle is still known but lost, so each call answers offline; with a logged-out handle
    // it would be a parameter error. Logging out a lost handle still works, which ends its life in
    // the client.
    EXPECT_EQ(PELVANE_ERR_OFFLINE, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
    EXPECT_EQ(PELVANE_ERR_OFFLINE, Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { 0, 1, 0, 0, 0 }, 0));
    EXPECT_EQ(PELVANE_ERR_OFFLINE, Pelvane_RealPlay(handle, Pelvane_ClientInfo {}, &Collector::Callback, 0));
    EXPECT_EQ(PELVANE_OK, Pelvane_Logout(handle));

    // Once the device is back, a new log-in works.
    int second = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The device may refuse connections for a while, so a failed log-in is tried again until the
    // deadline. The handle goes into second, and 0 or less means not yet.
    while ((second = Login()) <= 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(second, 0);
    EXPECT_EQ(1u, disconnects.handles.size());
}

TEST_F(PelvaneDevsim, PullPointAlarmsReachTheAlarmCallback)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    Alarms alarms;
    Pelvane_SetAlarmCallBack(&Alarms::Callback, reinterpret_cast<intptr_t>(&alarms));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
    int delivered = 0;
    // The arguments after the device are the channel, the event and the status, as the checks
    // below show. delivered is the number of subscriptions that got it: 1 here, and 0 once the
    // client has unsubscribed.
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1, &delivered));
    EXPECT_EQ(1, delivered);
    ASSERT_TRUE(m_sim.InjectAlarm(0, 1, 2, 0, &delivered));
    {
        std::unique_lock<std::mutex> guard(alarms.lock);
        ASSERT_TRUE(alarms.changed.wait_for(guard, 5s, [&] { return alarms.alarms.size() >= 2; }));
        EXPECT_EQ(0, alarms.alarms[0].Channel);
        EXPECT_EQ(1, alarms.alarms[0].Event);
        EXPECT_EQ(1, alarms.alarms[0].Status);
        EXPECT_STREQ("VideoSource/MotionAlarm", alarms.alarms[0].Topic);
        EXPECT_GE(alarms.alarms[0].Year, 2024);
        EXPECT_EQ(2, alarms.alarms[1].Event);
        EXPECT_EQ(0, alarms.alarms[1].Status);
        EXPECT_EQ(1, alarms.alarms[1].Channel);
        // Names count from 1 and channels from 0: the input on channel 1 is "Input_2".
        EXPECT_STREQ("Input_2", alarms.alarms[1].Source);
    }
    EXPECT_EQ(1, Pelvane_UnsubscribeAlarm(handle));
    EXPECT_EQ(1u, m_sim.Received(0, "Unsubscribe").size());
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1, &delivered));
    EXPECT_EQ(0, delivered);
}

// The camera closes pulls without an answer: the device is not lost, the
// live stream plays on, and the same subscription carries the alarms on.
// Then the camera forgets the subscription: it is made again, and the alarm
// raised meanwhile arrives, as a change or as the new subscription's state.
TEST_F(PelvaneDevsim, LiveViewPlaysOnThroughClosedPullsAndAlarmsResumeAfterTheCameraForgetsTheSubscription)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    // Passes settings on to the simulator's event service and gives back its whole reply. Called
    // with nothing it changes nothing and serves to read the state, such as the number of
    // subscriptions.
    auto events = [&](const QJsonObject &settings) {
        QJsonObject request = settings;
        request.insert("cmd", "events");
        request.insert("device", 0);
        return m_sim.Control(request);
    };
    // Makes a new subscription begin with the current states, which the last part of this test
    // needs for an alarm raised while no subscription exists.
    ASSERT_TRUE(events(QJsonObject { { "initial", true } }).value("ok").toBool());
    Disconnects disconnects;
    Pelvane_SetDisconnectCallBack(&Disconnects::Callback, reinterpret_cast<intptr_t>(&disconnects));
    Alarms alarms;
    Pelvane_SetAlarmCallBack(&Alarms::Callback, reinterpret_cast<intptr_t>(&alarms));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    const int stream = Play(handle, collector);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(collector.WaitFor(5, 10s));
    ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));

    // The alarm ends the held pull; the next three are closed; the second
    // alarm waits on the camera for the pull after them.
    ASSERT_TRUE(events(QJsonObject { { "closepulls", 3 } }).value("ok").toBool());
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1));
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 0));
    {
        std::unique_lock<std::mutex> guard(alarms.lock);
        // A long wait on purpose: the second alarm arrives after three failed pulls and the
        // client's pauses between them.
        ASSERT_TRUE(alarms.changed.wait_for(guard, 60s, [&] { return alarms.alarms.size() >= 2; }));
    }
    EXPECT_EQ(3u, m_sim.Received(0, "pullClosed").size());
    size_t blocks = 0;
    {
        std::lock_guard<std::mutex> guard(collector.lock);
        blocks = collector.blocks.size();
    }
    // Counts from what was there a moment ago, as pictures from before the closed pulls would
    // prove nothing. 25 new ones at 15 a second take under 2 s.
    ASSERT_TRUE(collector.WaitFor(blocks + 25, 20s)) << "the live stream plays on";
    EXPECT_EQ(1, m_sim.LiveViewers(0));
    const QJsonObject state = events(QJsonObject());
    EXPECT_EQ(1, state.value("subscriptions").toInt()) << "no subscription was left behind";
    // Still one creation in the journal, so the alarms after the closed pulls came through the
    // first subscription. After the device forgets it, the same count becomes 2.
    EXPECT_EQ(1u, m_sim.Received(0, "CreatePullPointSubscription").size());

    // Forgotten: an input goes on meanwhile.
    ASSERT_TRUE(events(QJsonObject { { "forget", true } }).value("ok").toBool());
    ASSERT_TRUE(m_sim.InjectAlarm(0, 1, 2, 1));
    {
        std::unique_lock<std::mutex> guard(alarms.lock);
        ASSERT_TRUE(alarms.changed.wait_for(guard, 60s, [&] { return alarms.alarms.size() >= 3; }));
        EXPECT_EQ(2, alarms.alarms[2].Event);
        EXPECT_EQ(1, alarms.alarms[2].Channel);
        EXPECT_EQ(1, alarms.alarms[2].Status);
    }
    EXPECT_EQ(2u, m_sim.Received(0, "CreatePullPointSubscription").size());
    {
        std::lock_guard<std::mutex> guard(disconnects.lock);
        EXPECT_TRUE(disconnects.handles.empty()) << "the device was never lost";
    }
    {
        std::lock_guard<std::mutex> guard(collector.lock);
        blocks = collector.blocks.size();
    }
    EXPECT_TRUE(collector.WaitFor(blocks + 25, 20s));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    std::lock_guard<std::mutex> guard(alarms.lock);
    // Exactly three, not at least three: the new subscription also reports the states of inputs
    // and detectors the client already knows, and those must not come out as alarms again.
    EXPECT_EQ(3u, alarms.alarms.size());
}

// Until the simulator's journal holds this many entries of a kind; false
// at the deadline.
bool JournalReaches(CDevsimFixture &sim, const char *kind, size_t count, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // At least the count, not exactly it; a test that cares about extra entries compares the
    // number afterwards. The journal is looked at before the clock, so entries that are there
    // already succeed at any timeout.
    while (static_cast<size_t>(sim.Received(0, kind).size()) < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A camera whose event service is busy at the log-in (the first
// subscription closed without an answer, the next one not supported) and
// that grants a subscription 6 s of the minute asked, forgetting it after:
// the subscription is made on the third attempt and renewed within its
// grant, so the one subscription carries the alarms.
TEST_F(PelvaneDevsim, ABusyEventServiceAtTheLogInAndAShortGrantLoseNoAlarms)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    ASSERT_TRUE(m_sim
                    .Control(QJsonObject { { "cmd", "events" }, { "device", 0 }, { "closecreations", 1 },
                        { "unsupported", 1 }, { "grant", 6 } })
                    .value("ok")
                    .toBool());
    Disconnects disconnects;
    Pelvane_SetDisconnectCallBack(&Disconnects::Callback, reinterpret_cast<intptr_t>(&disconnects));
    Alarms alarms;
    Pelvane_SetAlarmCallBack(&Alarms::Callback, reinterpret_cast<intptr_t>(&alarms));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    // Succeeds although the device turns the first two creations down: the client goes on trying
    // after the call, and the journal is what shows when the subscription stands.
    EXPECT_EQ(1, Pelvane_SubscribeAlarm(handle));
    ASSERT_TRUE(JournalReaches(m_sim, "CreatePullPointSubscription", 3, 60s));
    // Three renewals with grants of 6 s each mean the subscription has been carried on several
    // times before the alarm is raised, so an alarm that arrives proves more than the first grant.
    ASSERT_TRUE(JournalReaches(m_sim, "Renew", 3, 60s));
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1));
    {
        std::unique_lock<std::mutex> guard(alarms.lock);
        ASSERT_TRUE(alarms.changed.wait_for(guard, 30s, [&] { return alarms.alarms.size() >= 1; }));
    }
    // Still three creations after the renewals: had the subscription lapsed and been made anew,
    // there would be a fourth here and an entry under "lapsed" below.
    EXPECT_EQ(3, m_sim.Received(0, "CreatePullPointSubscription").size());
    EXPECT_EQ(1, m_sim.Received(0, "creationClosed").size());
    EXPECT_TRUE(m_sim.Received(0, "lapsed").isEmpty()) << "renewed within its grant";
    std::lock_guard<std::mutex> guard(disconnects.lock);
    EXPECT_TRUE(disconnects.handles.empty());
}

// The camera's password is changed mid-session: every request but its
// clock is refused, with a Digest challenge or ter:NotAuthorized. The log-in
// is lost for its credentials. A camera that answers everything, its clock
// too, with HTTP 500 is lost as a silent one.
TEST_F(PelvaneDevsim, ARefusedPasswordMidSessionAndAServerAnsweringOnlyErrorsLoseTheLogIn)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    Disconnects disconnects;
    Pelvane_SetDisconnectCallBack(&Disconnects::Callback, reinterpret_cast<intptr_t>(&disconnects));
    const std::pair<const char *, int> cases[] = { { "401", PELVANE_ERR_PASSWORD },
        { "notauthorized", PELVANE_ERR_PASSWORD }, { "500", PELVANE_ERR_OFFLINE } };
    // How many losses were seen so far. Each turn waits for one more than that, so the entry of
    // the case before can't be taken for this one's.
    size_t lost = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        // The answers of the case before are still in force, and with them the log-in would fail.
        ASSERT_TRUE(m_sim.Control(QJsonObject { { "cmd", "answers" }, { "device", 0 }, { "all", "normal" } })
                        .value("ok")
                        .toBool());
        const int handle = Login();
        ASSERT_GT(handle, 0);
        ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
        // Changed after the log-in and the subscription. The test sends no request of its own from
        // here on, so the client has to notice the refusals in its own traffic.
        ASSERT_TRUE(m_sim.Control(QJsonObject { { "cmd", "answers" }, { "device", 0 }, { "all", c.first } })
                        .value("ok")
                        .toBool());
        std::unique_lock<std::mutex> guard(disconnects.lock);
        ASSERT_TRUE(disconnects.changed.wait_for(guard, 60s, [&] { return disconnects.handles.size() > lost; }));
        ++lost;
        EXPECT_EQ(handle, disconnects.handles.back());
        EXPECT_EQ(c.second, disconnects.reasons.back());
        // Let go before the log-out: a disconnect callback running meanwhile needs this lock, and
        // the log-out could be left waiting for it.
        guard.unlock();
        Pelvane_Logout(handle);
    }
}

// A camera of two channels and three inputs, whose first subscription is
// refused: it is asked again; the input on before is reported by the new
// subscription's states; inputs arrive on their own channels and the
// detectors on their video sources'.
TEST_F(PelvaneDevsim, InputsAndDetectorsArriveOnTheirOwnChannels)
{
    ASSERT_NO_FATAL_FAILURE(StartSim(Camera(QJsonObject { { "analogChannels", 2 }, { "alarmInputs", 3 } })));
    ASSERT_TRUE(
        m_sim.Control(QJsonObject { { "cmd", "events" }, { "device", 0 }, { "initial", true }, { "refuse", 1 } })
            .value("ok")
            .toBool());
    // Raised before anybody has subscribed, so no change is sent to the client. It can come only
    // from the states a new subscription begins with, and it is the first entry expected below.
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 2, 1));
    Alarms alarms;
    Pelvane_SetAlarmCallBack(&Alarms::Callback, reinterpret_cast<intptr_t>(&alarms));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
    {
        std::unique_lock<std::mutex> guard(alarms.lock);
        // The first alarm shows that the second attempt at a subscription has worked. Raised
        // earlier, the alarms below could find no subscriber and delivered would not be 1.
        ASSERT_TRUE(alarms.changed.wait_for(guard, 30s, [&] { return !alarms.alarms.empty(); }));
    }
    // One alarm after another, the simulator taking each as a change: an input, two detectors
    // reported by their rules, and an input deleted without a status. The last has to arrive as
    // status 0, an input that is off.
    for (const QJsonObject &alarm : { QJsonObject { { "event", 2 }, { "channel", 2 }, { "status", 1 } },
             QJsonObject { { "event", 1 }, { "channel", 1 }, { "status", 1 }, { "rule", true } },
             QJsonObject { { "event", 3 }, { "channel", 0 }, { "status", 1 }, { "rule", true } },
             QJsonObject { { "event", 2 }, { "channel", 0 }, { "operation", "Deleted" } } }) {
        QJsonObject request = alarm;
        request.insert("cmd", "alarm");
        request.insert("device", 0);
        ASSERT_EQ(1, m_sim.Control(request).value("delivered").toInt());
    }
    std::unique_lock<std::mutex> guard(alarms.lock);
    ASSERT_TRUE(alarms.changed.wait_for(guard, 30s, [&] { return alarms.alarms.size() >= 5; }));
    const struct
    {
        int event;
        int channel;
        int status;
        const char *topic;
    } expected[] = {
        { 2, 0, 1, "Device/Trigger/DigitalInput" },
        { 2, 2, 1, "Device/Trigger/DigitalInput" },
        { 1, 1, 1, "RuleEngine/CellMotionDetector/Motion" },
        { 3, 0, 1, "RuleEngine/TamperDetector/Tamper" },
        { 2, 0, 0, "Device/Trigger/DigitalInput" },
    };
    // Checked before the loop, so that indexing stays within the list and a sixth alarm, which the
    // wait for at least five would let pass, is noticed.
    ASSERT_EQ(std::size(expected), alarms.alarms.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].event, alarms.alarms[i].Event);
        EXPECT_EQ(expected[i].channel, alarms.alarms[i].Channel);
        EXPECT_EQ(expected[i].status, alarms.alarms[i].Status);
        EXPECT_STREQ(expected[i].topic, alarms.alarms[i].Topic);
    }
    // The refused creation and the one that worked.
    EXPECT_EQ(2u, m_sim.Received(0, "CreatePullPointSubscription").size());
}

// An alarm callback that ends the subscription itself, by unsubscribing or
// by logging out: the pull thread leaves the callback, unsubscribes on the
// device on its way out and touches nothing that was freed (the sanitizer
// build checks the last part).
TEST_F(PelvaneDevsim, AnAlarmCallbackMayEndItsOwnSubscription)
{
    struct Ender
    {
        int (*end)(int handle) = nullptr;
        std::mutex lock;
        std::condition_variable changed;
        int calls = 0;
        int result = 0;
        static void Callback(int handle, const Pelvane_AlarmInfo *, intptr_t user)
        {
            auto *self = reinterpret_cast<Ender *>(user);
            // Called before the lock is taken, so nothing of the test's is held while the client
            // ends the subscription from within its own callback. The result is kept for the
            // test's thread to compare.
            const int result = self->end(handle);
            std::lock_guard<std::mutex> guard(self->lock);
            ++self->calls;
            self->result = result;
            self->changed.notify_all();
        }
    };
    ASSERT_NO_FATAL_FAILURE(StartSim());
    struct Case
    {
        const char *name;
        int (*end)(int handle);
        int done; // what the call gives back when it worked
    };
    for (const Case &c :
        { Case { "unsubscribe", &Pelvane_UnsubscribeAlarm, 1 }, Case { "log out", &Pelvane_Logout, PELVANE_OK } }) {
        SCOPED_TRACE(c.name);
        // Each case counts its own "Unsubscribe"; without this the second would find the first
        // one's entry and not wait.
        ASSERT_TRUE(m_sim.ClearReceived(0));
        Ender ender;
        // Set before the callback is registered, as the callback calls it without a check.
        ender.end = c.end;
        Pelvane_SetAlarmCallBack(&Ender::Callback, reinterpret_cast<intptr_t>(&ender));
        const int handle = Login();
        ASSERT_GT(handle, 0);
        ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
        int delivered = 0;
        ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1, &delivered));
        ASSERT_EQ(1, delivered);
        {
            std::unique_lock<std::mutex> guard(ender.lock);
            ASSERT_TRUE(ender.changed.wait_for(guard, 10s, [&] { return ender.calls > 0; }));
            EXPECT_EQ(c.done, ender.result);
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The pull thread tells the device only after it has left the callback, so the entry may
        // come a little after calls has gone up; hence the polling.
        while (m_sim.Received(0, "Unsubscribe").empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(1u, m_sim.Received(0, "Unsubscribe").size()) << "the device is told the subscription ended";
        ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 0, &delivered));
        EXPECT_EQ(0, delivered);
        // The callback is taken off while ender still exists, as the client would otherwise keep
        // its address into the next case.
        Pelvane_SetAlarmCallBack(nullptr, 0);
        std::lock_guard<std::mutex> guard(ender.lock);
        EXPECT_EQ(1, ender.calls);
        // In the log-out case the handle is gone already and this call has nothing to end, so its
        // result is not looked at.
        Pelvane_Logout(handle);
    }
}

// Unsubscribing from elsewhere waits for a callback in progress: once it
// has returned, no callback runs.
TEST_F(PelvaneDevsim, UnsubscribingWaitsForTheAlarmCallbackInProgress)
{
    struct Blocker
    {
        std::mutex lock;
        std::condition_variable changed;
        bool inside = false;
        bool release = false;
        bool returned = false; // the unsubscribe
        static void Callback(int, const Pelvane_AlarmInfo *, intptr_t user)
        {
            auto *self = reinterpret_cast<Blocker *>(user);
            std::unique_lock<std::mutex> guard(self->lock);
            self->inside = true;
            self->changed.notify_all();
            // Waiting gives the lock back, so the test can see inside and later set release while
            // the callback stands here. The callback is thus held for as long as the test wants.
            self->changed.wait(guard, [&] { return self->release; });
            self->inside = false;
        }
    };
    ASSERT_NO_FATAL_FAILURE(StartSim());
    Blocker blocker;
    Pelvane_SetAlarmCallBack(&Blocker::Callback, reinterpret_cast<intptr_t>(&blocker));
    const int handle = Login();
    ASSERT_GT(handle, 0);
    ASSERT_EQ(1, Pelvane_SubscribeAlarm(handle));
    ASSERT_TRUE(m_sim.InjectAlarm(0, 0, 1, 1));
    {
        std::unique_lock<std::mutex> guard(blocker.lock);
        ASSERT_TRUE(blocker.changed.wait_for(guard, 10s, [&] { return blocker.inside; }));
    }
    // Starts as true, so the check at the end passes only if the thread has really looked and
    // found the callback gone.
    bool insideAtReturn = true;
    std::thread unsubscriber([&] {
        EXPECT_EQ(1, Pelvane_UnsubscribeAlarm(handle));
        std::lock_guard<std::mutex> guard(blocker.lock);
        insideAtReturn = blocker.inside;
        blocker.returned = true;
        blocker.changed.notify_all();
    });
    {
        // The unsubscribe does not come back while the callback runs.
        std::unique_lock<std::mutex> guard(blocker.lock);
        // Expects the timeout: 500 ms go by without the unsubscribe returning. It is no fatal
        // check, because leaving here would destroy a thread that still runs and would leave the
        // callback waiting for its release.
        EXPECT_FALSE(blocker.changed.wait_for(guard, 500ms, [&] { return blocker.returned; }));
        blocker.release = true;
        blocker.changed.notify_all();
    }
    unsubscriber.join();
    // Read without the lock, as the join has ended the one thread that writes it.
    EXPECT_FALSE(insideAtReturn);
    EXPECT_EQ(1u, m_sim.Received(0, "Unsubscribe").size());
}

// The mend: the password never crosses the wire (SOAP carries digests, RTSP
// digest authentication) and never reaches a log line, not even inside the
// stream address.
TEST_F(PelvaneDevsim, NoByteTheDeviceReceivedAndNoLogLineHoldsThePassword)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    LogCapture logs;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    Collector collector;
    const int stream = Pelvane_RealPlay(
        handle, Pelvane_ClientInfo { 0, 1, {} }, &Collector::Callback, reinterpret_cast<intptr_t>(&collector));
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(collector.WaitFor(5, 10s));
    EXPECT_EQ(1, Pelvane_PTZControl(handle, 0, Pelvane_PtzCommand { PELVANE_PTZ_UP, 3, 0, 0, 0 }, 0));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    // A refused log-in logs too, so the wrong password is looked for along with the right one.
    EXPECT_EQ(PELVANE_ERR_PASSWORD, Login("Wh1sper-Wrong"));

    const QByteArray received = Tap();
    // These two make sure the tap holds the SOAP and the RTSP requests; the searches after them
    // would find nothing in an empty tap and pass for no reason.
    EXPECT_TRUE(received.contains("#PasswordDigest"));
    EXPECT_TRUE(received.contains("Authorization: Digest")) << "the RTSP requests are in the tap";
    EXPECT_FALSE(received.contains(kPassword));
    // Covers Basic authentication too. Base64 works in groups of three bytes, and "admin:" is six,
    // so its eight characters are followed by the password's own base64, unshifted.
    EXPECT_FALSE(received.contains(QByteArray(kPassword).toBase64()));
    EXPECT_FALSE(received.contains("Wh1sper-Wrong"));
    std::lock_guard<std::mutex> guard(LogCapture::lock);
    bool streamLogged = false;
    for (const std::string &line : LogCapture::lines) {
        EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
        EXPECT_EQ(std::string::npos, line.find("Wh1sper-Wrong")) << line;
        // The masked address must be among the lines, which shows that the stream was logged and
        // its user info hidden, not that nothing was written.
        streamLogged = streamLogged || line.find("rtsp://***@") != std::string::npos;
    }
    EXPECT_TRUE(streamLogged);
}

// Stream addresses a device gives with credentials of its own in their query,
// their parameters or a single-slash user info: the stream plays (or is
// refused) and its log lines, ours and libavformat's, show none of them.
TEST_F(PelvaneDevsim, CredentialsInAStreamAddressReachNoLogLine)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const int handle = Login();
    ASSERT_GT(handle, 0);
    const QJsonArray devices = m_sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
    ASSERT_EQ(1, devices.size());
    // The port in the fixture's device is the one for the log-in, so the RTSP port is read from
    // the simulator's list.
    const std::string rtsp
        = m_sim.Devices().front().address + ":" + std::to_string(devices.first().toObject().value("rtspPort").toInt());
    const char *secrets[] = { kPassword, "Qu3ry-Secret", "T0ken-Secret", "Par4m-Secret", "Sl4sh-Secret" };
    const struct
    {
        std::string uri;
        bool plays;
    } cases[] = {
        { "rtsp://" + rtsp + "/ch0/1?user=admin&password=Qu3ry-Secret&token=T0ken-Secret", true },
        { "rtsp://" + rtsp + "/ch0/1;user=admin;password=Par4m-Secret", false },
        { "rtsp:/admin:Sl4sh-Secret@" + rtsp + "/ch0/1", false },
    };
    LogCapture logs;
    const int level = av_log_get_level();
    // At this level libavformat writes more about the addresses it opens, which gives the search
    // something to look through. The level counts for the whole process and is put back below.
    av_log_set_level(AV_LOG_INFO);
    std::string libraryLog;
    {
        StderrCapture capture;
        for (const auto &c : cases) {
            AnswerStreamUri(c.uri);
            Collector collector;
            const int stream = Play(handle, collector);
            EXPECT_EQ(c.plays, stream > 0) << c.uri;
            if (stream > 0) {
                EXPECT_TRUE(collector.WaitFor(1, 10s)) << c.uri;
                EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
            }
        }
        // Taken while the capture still exists; Text() also puts the real standard error back, so
        // failure output after it is not swallowed.
        libraryLog = capture.Text();
    }
    av_log_set_level(level);

    for (const char *secret : secrets) {
        EXPECT_EQ(std::string::npos, libraryLog.find(secret)) << libraryLog;
    }
    std::lock_guard<std::mutex> guard(LogCapture::lock);
    int streamLines = 0;
    for (const std::string &line : LogCapture::lines) {
        for (const char *secret : secrets) {
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
        }
        streamLines += line.find("/ch0/1") != std::string::npos ? 1 : 0;
    }
    // One line or more for each of the three addresses, recognised by the path they share. Without
    // this a client that logged nothing would pass.
    EXPECT_GE(streamLines, 3) << "each address is logged, without its secrets";
}

// The mend: a stream address that names another host or another protocol
// is not opened, so nothing connects there and no credentials go there.
TEST_F(PelvaneDevsim, StreamAddressesElsewhereAreRefusedAndNothingConnectsThere)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    ASSERT_NE(own, kOtherHost);
    const int handle = Login();
    ASSERT_GT(handle, 0);
    // Both listeners have no script, so whatever connects to them stays pending and is seen at the
    // end. One stands for another host, the other for another port on the device's own host.
    TestListener other(kOtherHost);
    TestListener ownPort(own);
    ASSERT_NE(0, other.Port());
    ASSERT_NE(0, ownPort.Port());
    const std::string otherPort = std::to_string(other.Port());
    const std::string ownPortText = std::to_string(ownPort.Port());
    LogCapture logs;
    // The other host, the other host with user info, two other protocols on the device's own host,
    // and a local file. The host being right is not enough for the third and fourth.
    for (const std::string &uri :
        std::vector<std::string> { "rtsp://" + std::string(kOtherHost) + ":" + otherPort + "/ch0/1",
            "rtsp://admin:x@" + std::string(kOtherHost) + ":" + otherPort + "/ch0/1",
            "http://" + own + ":" + ownPortText + "/ch0/1", "tcp://" + own + ":" + ownPortText,
            std::string("file:///etc/hostname") }) {
        AnswerStreamUri(uri);
        Collector collector;
        EXPECT_EQ(PELVANE_ERR_STREAM_REFUSED, Play(handle, collector)) << uri;
    }
    // A pending connection stays in the backlog even when its client has closed it, so one look
    // after the loop covers all the addresses.
    EXPECT_FALSE(other.Connected());
    EXPECT_FALSE(ownPort.Connected());
    std::lock_guard<std::mutex> guard(LogCapture::lock);
    bool refusalLogged = false;
    for (const std::string &line : LogCapture::lines) {
        EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
        refusalLogged = refusalLogged || line.find("refused") != std::string::npos;
    }
    EXPECT_TRUE(refusalLogged);
}

// The device's own RTSP server sending us elsewhere is refused the same way.
TEST_F(PelvaneDevsim, ARedirectToAnotherHostIsNotFollowed)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    TestListener other(kOtherHost);
    ASSERT_NE(0, other.Port());
    const std::string location = "rtsp://" + std::string(kOtherHost) + ":" + std::to_string(other.Port()) + "/ch0/1";
    // Refers to location, which is declared earlier and so outlives the listener's thread. The
    // answer repeats the request's CSeq, by which an RTSP client matches answers to requests.
    TestListener camera(own, [&](const std::string &request) {
        return "RTSP/1.0 302 Moved\r\n" + TestListener::CSeq(request) + "Location: " + location + "\r\n\r\n";
    });
    ASSERT_NE(0, camera.Port());
    AnswerStreamUri("rtsp://" + own + ":" + std::to_string(camera.Port()) + "/ch0/1");
    Collector collector;
    EXPECT_EQ(PELVANE_ERR_STREAM_REFUSED, Play(handle, collector));
    // One request, the one that was redirected: the client neither repeats it nor goes on with
    // another method or transport.
    EXPECT_EQ(1u, camera.Requests().size());
    EXPECT_FALSE(other.Connected());
}

// Credentials reach the device's own host through RTSP's authentication,
// even in clear when it asks for Basic, but no log line shows them, not even
// libavformat's own at its most talkative.
TEST_F(PelvaneDevsim, BasicAuthenticationOnTheDevicesHostLeavesNoCredentialsInAnyLog)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    TestListener camera(own, [](const std::string &request) {
        // The first request goes without credentials and is asked for Basic; the one repeated with
        // them gets a 404. The play thus fails, but only after the credentials have been sent.
        if (request.find("Authorization:") == std::string::npos) {
            return "RTSP/1.0 401 Unauthorized\r\n" + TestListener::CSeq(request)
                + "WWW-Authenticate: Basic realm=\"camera\"\r\n\r\n";
        }
        return "RTSP/1.0 404 Not Found\r\n" + TestListener::CSeq(request) + "\r\n";
    });
    ASSERT_NE(0, camera.Port());
    AnswerStreamUri("rtsp://" + own + ":" + std::to_string(camera.Port()) + "/ch0/1");
    // What Basic authentication sends once encoded. The plain and the encoded form are both looked
    // for in the logs.
    const QByteArray basic = QByteArray("admin:") + kPassword;
    LogCapture logs;
    const int level = av_log_get_level();
    // The most talkative level, at which libavformat may write out whole requests and answers.
    av_log_set_level(AV_LOG_TRACE);
    std::string libraryLog;
    {
        StderrCapture capture;
        Collector collector;
        EXPECT_LT(Play(handle, collector), 0);
        libraryLog = capture.Text();
    }
    av_log_set_level(level);

    bool authorized = false;
    for (const std::string &request : camera.Requests()) {
        // Shows that the credentials really were sent; otherwise their absence from the logs would
        // say nothing.
        authorized
            = authorized || request.find("Authorization: Basic " + basic.toBase64().toStdString()) != std::string::npos;
    }
    EXPECT_TRUE(authorized) << "the device's own host is asked with our user and password";
    EXPECT_EQ(std::string::npos, libraryLog.find(kPassword));
    EXPECT_EQ(std::string::npos, libraryLog.find(basic.toBase64().toStdString())) << libraryLog;
    std::lock_guard<std::mutex> guard(LogCapture::lock);
    for (const std::string &line : LogCapture::lines) {
        EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
        EXPECT_EQ(std::string::npos, line.find(basic.toBase64().toStdString())) << line;
    }
}

} // namespace

namespace {

// An RTSP server on the device's host that describes one H.264 track and
// answers its SETUP as the case says; HTTP requests (the tunnel) get the
// case's answer too.
std::string ThirdPartyRtsp(const std::string &request, const std::string &setup, const std::string &http)
{
    // rfind with position 0 asks whether the text begins with the word. The blank after GET
    // matters: without it the RTSP method GET_PARAMETER would be taken for the tunnel.
    if (request.rfind("GET ", 0) == 0 || request.rfind("POST ", 0) == 0) {
        return http;
    }
    const std::string cseq = TestListener::CSeq(request);
    if (request.rfind("OPTIONS", 0) == 0) {
        return "RTSP/1.0 200 OK\r\n" + cseq + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
    }
    if (request.rfind("DESCRIBE", 0) == 0) {
        // Its length goes into Content-Length by size(), so the description can be changed without
        // counting. The control name is what the client adds to the address for its SETUP.
        const std::string sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                                "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n";
        return "RTSP/1.0 200 OK\r\n" + cseq
            + "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    }
    if (request.rfind("SETUP", 0) == 0) {
        // RTP inside the RTSP connection is refused in every case, which makes the client try its
        // other transports. UDP gets the case's Transport line, or the same refusal if that is
        // empty.
        if (request.find("RTP/AVP/TCP") != std::string::npos || setup.empty()) {
            return "RTSP/1.0 461 Unsupported Transport\r\n" + cseq + "\r\n";
        }
        // setup has to bring its own line end, as only the empty line is added after it.
        return "RTSP/1.0 200 OK\r\n" + cseq + "Session: 12345678\r\n" + setup + "\r\n";
    }
    if (request.rfind("PLAY", 0) == 0) {
        return "RTSP/1.0 200 OK\r\n" + cseq + "Session: 12345678\r\n\r\n";
    }
    return "RTSP/1.0 405 Method Not Allowed\r\n" + cseq + "\r\n";
}

// An RTSP server on the device's host whose description has two H.264 video
// tracks (a camera's two streams in one session): RTP interleaved in the
// connection, and with the answer to PLAY two pictures of each track, whose
// slices carry the track's name.
std::string TwoVideoTracks(const std::string &request)
{
    const std::string cseq = TestListener::CSeq(request);
    if (request.rfind("DESCRIBE", 0) == 0) {
        const std::string sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                                "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:track1\r\n"
                                "m=video 0 RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\na=control:track2\r\n";
        return "RTSP/1.0 200 OK\r\n" + cseq
            + "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    }
    if (request.rfind("SETUP", 0) == 0) {
        const size_t at = request.find("interleaved=");
        if (at == std::string::npos) {
            return "RTSP/1.0 461 Unsupported Transport\r\n" + cseq + "\r\n";
        }
        // Repeats the channels the client asked for, such as "interleaved=0-1", cut at the next
        // parameter or the line's end. The answer to PLAY keeps no memory of them: it sends on 0
        // and 2, as a client numbering its tracks in order asks for.
        const std::string channels = request.substr(at, request.find_first_of(";\r", at) - at);
        return "RTSP/1.0 200 OK\r\n" + cseq + "Session: 12345678\r\nTransport: RTP/AVP/TCP;unicast;" + channels
            + "\r\n\r\n";
    }
    if (request.rfind("PLAY", 0) == 0) {
        std::string answer = "RTSP/1.0 200 OK\r\n" + cseq + "Session: 12345678\r\n\r\n";
        // One RTP sequence for each track, both beginning at 1, so the two pictures of a track
        // carry 1 and 2.
        uint16_t seq[2] = { 1, 1 };
        // The track's clock runs at 90000 a second, so 9000 puts the second picture 100 ms after
        // the first. The change of time also tells a receiver that a new picture has begun.
        for (const uint32_t stamp : { 0u, 9000u }) {
            for (const int track : { 0, 1 }) {
                // The RTP head: 0x80 is version 2, and the next byte has the marker bit for a
                // picture's last packet and the payload type, 0x80 | 96 = 0xE0 for the first track
                // and 0xE1 for the second. The sequence number follows, high byte first.
                std::string rtp { char(0x80), char(0x80 | (96 + track)), char(seq[track] >> 8),
                    char(seq[track] & 0xFF) };
                ++seq[track];
                for (const int shift : { 24, 16, 8, 0 }) {
                    rtp += char((stamp >> shift) & 0xFF);
                }
                // The source's identifier, ending in 0x44 for the first track and 0x45 for the
                // second, so that the two count as different senders.
                rtp += std::string("\x11\x22\x33") + char(0x44 + track);
                // An IDR slice, then another picture's slice: first_mb_in_slice 0.
                rtp += stamp == 0 ? "\x65\x88" : "\x41\x9a";
                // Added apart from the slice's bytes: within one literal, the F of FIRST would be
                // read as a further hex digit of the escape before it.
                rtp += track == 0 ? "FIRST-TRACK" : "SECOND-TRACK";
                // The frame in the connection: a dollar sign, the channel and the length in two
                // bytes, high first. The first track's packet has 12 bytes of head, 2 of slice and
                // 11 of name, 25 in all, so its length bytes are 0 and 25.
                answer += std::string { '$', char(track * 2), char(rtp.size() >> 8), char(rtp.size() & 0xFF) } + rtp;
            }
        }
        return answer;
    }
    if (request.rfind("OPTIONS", 0) == 0 || request.rfind("GET_PARAMETER", 0) == 0
        || request.rfind("TEARDOWN", 0) == 0) {
        return "RTSP/1.0 200 OK\r\n" + cseq + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n";
    }
    return "RTSP/1.0 405 Method Not Allowed\r\n" + cseq + "\r\n";
}

} // namespace

// Trying the other transports keeps to the device's host: an RTP source
// elsewhere (UDP) and an HTTP tunnel redirected elsewhere are refused, and
// nothing connects there.
TEST_F(PelvaneDevsim, OtherTransportsAreNotSentToAnotherHost)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    TestListener other(kOtherHost);
    ASSERT_NE(0, other.Port());
    const std::string elsewhere = std::string(kOtherHost) + ":" + std::to_string(other.Port());
    const auto found = [](const std::string &location) {
        return "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    };
    struct Case
    {
        const char *name;
        std::string setup; // the answer's Transport line to a UDP SETUP; none: refused
        std::string http; // the answer to the tunnel's requests
    };
    // The UDP case gives no answer for the tunnel, the others none for UDP. Each case thus leaves
    // the client one way to go on, and that way leads to the other host.
    const std::vector<Case> cases {
        { "udp source",
            "Transport: RTP/AVP/UDP;unicast;client_port=5000-5001;server_port=6000-6001;source="
                + std::string(kOtherHost) + "\r\n",
            std::string() },
        { "http redirect", std::string(), found("http://" + elsewhere + "/cam") },
        // libavformat reads one slash after the scheme as two, and the host
        // as what precedes the first '/', '?' or '#'.
        { "http redirect with one slash", std::string(), found("http:/" + elsewhere + "/cam") },
        { "http redirect naming our host in its query", std::string(),
            found("http:/" + elsewhere + "/cam?at=://" + own + "/") },
        { "http redirect longer than a log line", std::string(),
            found("http://" + elsewhere + "/" + std::string(1500, 'a')) },
    };
    for (const Case &c : cases) {
        // A camera of its own for each case, so its requests are this case's alone. The script
        // refers to c, which lives as long as the loop's turn.
        TestListener camera(own, [&](const std::string &request) { return ThirdPartyRtsp(request, c.setup, c.http); });
        ASSERT_NE(0, camera.Port());
        AnswerStreamUri("rtsp://" + own + ":" + std::to_string(camera.Port()) + "/cam");
        Collector collector;
        EXPECT_EQ(PELVANE_ERR_STREAM_REFUSED, Play(handle, collector)) << c.name;
        EXPECT_FALSE(other.Connected()) << c.name;
        for (const std::string &request : camera.Requests()) {
            // A position of 0 would mean that the request begins with PLAY. ThirdPartyRtsp would
            // answer one, so its absence is the client's own doing.
            EXPECT_NE(0u, request.rfind("PLAY", 0)) << c.name << ": nothing plays towards the other host";
        }
    }
}

// A description with two H.264 video tracks shows the first.
TEST_F(PelvaneDevsim, OfTwoVideoTracksInADescriptionTheFirstIsShown)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    TestListener camera(own, &TwoVideoTracks);
    ASSERT_NE(0, camera.Port());
    AnswerStreamUri("rtsp://" + own + ":" + std::to_string(camera.Port()) + "/cam");
    Collector collector;
    const int stream = Play(handle, collector);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(collector.WaitFor(1, 10s));
    EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    std::lock_guard<std::mutex> guard(collector.lock);
    for (const CLiveCollector::Block &block : collector.blocks) {
        // Slices pass through undecoded, so the track's name can be read in the block. Every block
        // must hold the first name, and none the second, or the two streams would have been mixed.
        const std::string bytes(block.bytes.begin(), block.bytes.end());
        EXPECT_NE(std::string::npos, bytes.find("FIRST-TRACK"));
        EXPECT_EQ(std::string::npos, bytes.find("SECOND-TRACK"));
    }
}

// A device that takes RTP only tunnelled in HTTP: the stream starts once the
// interleaved and UDP transports are refused, frames arrive, and the
// device's next stream asks for the tunnel first.
TEST_F(PelvaneDevsim, ADeviceTakingOnlyTheHttpTunnelStreamsAndTheTunnelIsRemembered)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    ASSERT_TRUE(m_sim.Control(QJsonObject { { "cmd", "transports" }, { "device", 0 }, { "allow", "http" } })
                    .value("ok")
                    .toBool());
    // The SETUP requests the device took, refused or not.
    auto setups = [this] {
        int count = 0;
        for (const QByteArray &line : Tap().split('\n')) {
            count += line.startsWith("SETUP ") ? 1 : 0;
        }
        return count;
    };
    const int handle = Login();
    ASSERT_GT(handle, 0);
    // The number of SETUP requests for the first and the second stream on the same log-in. The
    // log-in is not renewed in between, as what the client remembers belongs to the device it is
    // logged in to.
    for (const int expectedSetups : { 3, 1 }) {
        SCOPED_TRACE(expectedSetups == 3 ? "first stream" : "second stream");
        ASSERT_TRUE(m_sim.ClearReceived(0));
        Collector collector;
        const int stream = Play(handle, collector);
        ASSERT_GT(stream, 0) << stream;
        ASSERT_TRUE(collector.WaitFor(10, 20s));
        EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
        {
            std::lock_guard<std::mutex> guard(collector.lock);
            EXPECT_EQ(0, collector.infos.front().nFrameType) << "a key frame first";
        }
        // First TCP, UDP and the tunnel; then the tunnel alone.
        EXPECT_EQ(expectedSetups, setups());
    }
}

// A host that installs a log callback of its own after the first stream
// (here libavformat's default one) leaves our filter blind to libavformat's
// lines: still no request goes elsewhere, and a redirect on the device's own
// host is followed. A suite of its own, so the others keep the filter.
class PelvaneHostLogCallback : public PelvaneDevsim
{
};

TEST_F(PelvaneHostLogCallback, NoRequestGoesElsewhereAndTheDevicesOwnRedirectPlays)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    const std::string own = m_sim.Devices().front().address;
    const int handle = Login();
    ASSERT_GT(handle, 0);
    {
        Collector collector;
        const int stream = Play(handle, collector);
        ASSERT_GT(stream, 0) << "the first stream installs our filter";
        EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
    }
    // Has to come after the first stream: installed before it, this callback would be replaced by
    // the client's. It holds for the whole process.
    av_log_set_callback(av_log_default_callback);

    const int rtspPort = m_sim.Control(QJsonObject { { "cmd", "list" } })
                             .value("devices")
                             .toArray()
                             .at(0)
                             .toObject()
                             .value("rtspPort")
                             .toInt();
    ASSERT_GT(rtspPort, 0);
    const std::string ownStream = "rtsp://" + own + ":" + std::to_string(rtspPort) + "/ch0/1";
    // Refused is the one code for an address that is turned down, Fails any negative result, and
    // Plays a stream with pictures. The tunnel's case is Fails because the client gives up on the
    // transport without seeing where it leads.
    enum Expect { Refused, Fails, Plays };
    struct Case
    {
        const char *name;
        // The other listener's port is known only once the case runs, so its address is passed in
        // with each request.
        std::function<std::string(const std::string &elsewhere, const std::string &request)> camera;
        Expect expect;
    };
    const auto moved = [](const std::string &location, const std::string &request) {
        return "RTSP/1.0 302 Moved\r\n" + TestListener::CSeq(request) + "Location: " + location + "\r\n\r\n";
    };
    const std::vector<Case> cases {
        { "rtsp redirect elsewhere",
            [&](const std::string &elsewhere, const std::string &request) {
                return moved("rtsp://" + elsewhere + "/ch0/1", request);
            },
            Refused },
        // Not even tried: the tunnel's redirects show in the log alone.
        { "tunnel redirected elsewhere",
            [](const std::string &elsewhere, const std::string &request) {
                return ThirdPartyRtsp(request, std::string(),
                    "HTTP/1.0 302 Found\r\nLocation: http://" + elsewhere + "/cam\r\nContent-Length: 0\r\n\r\n");
            },
            Fails },
        { "rtsp redirect to the device's own server",
            [&](const std::string &, const std::string &request) { return moved(ownStream, request); }, Plays },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Whoever gets our requests elsewhere asks for Basic authentication.
        TestListener other(kOtherHost, [](const std::string &request) {
            return "RTSP/1.0 401 Unauthorized\r\n" + TestListener::CSeq(request)
                + "WWW-Authenticate: Basic realm=\"elsewhere\"\r\n\r\n";
        });
        ASSERT_NE(0, other.Port());
        const std::string elsewhere = std::string(kOtherHost) + ":" + std::to_string(other.Port());
        TestListener camera(own, [&](const std::string &request) { return c.camera(elsewhere, request); });
        ASSERT_NE(0, camera.Port());
        AnswerStreamUri("rtsp://" + own + ":" + std::to_string(camera.Port()) + "/cam");
        Collector collector;
        const int stream = Play(handle, collector);
        if (c.expect == Plays) {
            ASSERT_GT(stream, 0) << stream;
            EXPECT_TRUE(collector.WaitFor(3, 10s));
            EXPECT_EQ(1, Pelvane_StopRealPlay(stream));
        } else if (c.expect == Refused) {
            EXPECT_EQ(PELVANE_ERR_STREAM_REFUSED, stream);
        } else {
            EXPECT_LT(stream, 0);
        }
        // Looks at requests, where the tests above look at connections. The Basic challenge would
        // draw the credentials out of a client that asked, so the list has to stay empty, in the
        // case that plays as well.
        EXPECT_EQ(std::vector<std::string>(), other.Requests());
    }
}
