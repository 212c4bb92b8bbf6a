// The decoder screen's blocking read of the digital channel record (63,
// 1,239,336 bytes) through Tesra_Client_GetDeviceConfig_V2 from the
// simulator's decoder, against its floor: a plain loopback TCP copy of the
// same bytes into a buffer of the record's size. Both count bytes a second;
// the ratio is ours over the floor.
#include "CDevsimFixture.h"
#include "CRateReporter.h"
#include "TesraLink.h"
#include "tesralink/TesraDeviceRecords.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// This one size sets the buffer, the length given to the library, the floor's copy and the byte
// counts, so both rates are about the same amount of data.
constexpr size_t kRecord = sizeof(DIGIT_CHANNEL_CONFIG_INFO);

// The destructor's body runs before the members are destroyed, so the library shuts down while the
// simulator object and the home directory still exist.
struct Setup
{
    QTemporaryDir home;
    CDevsimFixture sim;
    int decoder = 0;
    // Each read overwrites this buffer, so the timed loop allocates none of its own; PlainTcp
    // later sends the same bytes.
    std::vector<char> record = std::vector<char>(kRecord);
    // Set only once the library has initialised, so a Start that fails earlier does not lead to an
    // UnInit.
    bool started = false;

    // The first-run administrator's password; the bench's own home has no other user.
    bool Start()
    {
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", QJsonArray { QJsonObject { { "role", "decoder" } } } } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        qputenv("TESRA_HOME", home.path().toLocal8Bit());
        if (Tesra_Client_Init(0, nullptr, 0, 0) < 0)
            return false;
        started = true;
        const QByteArray password = qEnvironmentVariableIsSet("TESRA_BENCH_ADMIN_PASSWORD")
            ? qgetenv("TESRA_BENCH_ADMIN_PASSWORD")
            : QByteArray("quast");
        if (Tesra_Client_UserLogin("admin", password.constData(), 0, nullptr) != 1) {
            std::fprintf(stderr, "the client user did not log in\n");
            return false;
        }
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        decoder = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, "Decoder", 0, 0, 2, 1);
        if (decoder <= 0 || Tesra_Client_DeviceLoginOrLogout(decoder, true) != 1)
            return false;
        // No event callback was registered, so the login is polled: up to 1000 tries 10 ms apart,
        // about 10 seconds plus the time of the calls.
        for (int i = 0; i < 1000; ++i) {
            Tesra_DeviceInfo info;
            Tesra_InitDeviceInfo(&info);
            if (Tesra_Client_GetDeviceInfo(decoder, &info) == 1 && info.LoginHandle > 0)
                return Read();
            QThread::msleep(10);
        }
        std::fprintf(stderr, "the decoder did not log in\n");
        return false;
    }
    bool Read()
    {
        return Tesra_Client_GetDeviceConfig_V2(decoder, -1, TESRA_CFG_DIGIT_CHANNEL, record.data(), int(kRecord), -1)
            > 0;
    }
    ~Setup()
    {
        if (started)
            Tesra_Client_UnInit();
        sim.Stop();
    }
};

// Benchmark functions receive only their state, so they reach the setup through this pointer; main
// owns the object and sets it before the run.
Setup *g_setup = nullptr;

void DigitChannelReadV2(benchmark::State &state)
{
    for (auto _ : state) {
        if (!g_setup->Read()) {
            state.SkipWithError("read failed");
            return;
        }
    }
    // Items are bytes here: 10 iterations count 12,393,360, which makes the reported rate bytes a
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRecord));
}

// The floor: the record's bytes over one loopback connection into a buffer.
void PlainTcp(benchmark::State &state)
{
    const std::vector<char> &bytes = g_setup->record;
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at zero, so bind picks a free one and getsockname writes it back into
    // address for the client's connect. Listening starts before the loop, so a client can connect
    // before the sender reaches accept.
    if (bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(server, 4) != 0
        || getsockname(server, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        state.SkipWithError("no loopback socket");
        close(server);
        return;
    }
    std::vector<char> into(kRecord);
    for (auto _ : state) {
        // The thread and the connection are made anew in each iteration, so their cost is part of
        // the floor.
        std::thread sender([&] {
            const int peer = accept(server, nullptr, nullptr);
            for (size_t sent = 0; sent < bytes.size();) {
                // send may take only part of the data, hence the running offset. MSG_NOSIGNAL
                // turns a closed connection into an error return instead of a SIGPIPE that would
                // end the process.
                const ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            close(peer);
        });
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected = connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        size_t received = 0;
        // Stops when the buffer is full, the peer closes (0) or recv fails (-1); only positive
        // counts are added.
        for (ssize_t n = 0; connected && received < into.size()
             && (n = recv(client, into.data() + received, into.size() - received, 0)) > 0;) {
            received += size_t(n);
        }
        // Closed before the join, so that a sender still blocked in send after a failed receive
        // gets an error and finishes.
        close(client);
        if (!connected)
            shutdown(server, SHUT_RDWR); // ends the sender's accept
        sender.join();
        // A failed connect ends here too, with 0 bytes received; break rather than return lets the
        // listening socket be closed.
        if (received != bytes.size()) {
            state.SkipWithError("short copy");
            break;
        }
    }
    close(server);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kRecord));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Created after app and therefore destroyed before it, so the library shuts down while the
    // application object still exists.
    auto setup = std::make_unique<Setup>();
    if (!setup->Start())
        return 1;
    g_setup = setup.get();
    // Wall time is the measure because the calling thread spends part of each iteration waiting,
    // which its own CPU time would leave out.
    benchmark::RegisterBenchmark("DigitChannelReadV2", DigitChannelReadV2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainTcp", PlainTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.Rate("DigitChannelReadV2");
    const auto floor = reporter.Rate("PlainTcp");
    if (ours && floor) {
        // MB means a million bytes: rates of 250e6 and 500e6 print as 250, 500 and a ratio of
        // 0.50, so a higher ratio is better.
        std::printf("Read of record 63 (%zu bytes): %.0f MB/s through the V2 call, %.0f MB/s plain loopback TCP; "
                    "ratio %.2f\n",
            kRecord, *ours / 1e6, *floor / 1e6, *ours / *floor);
    } else {
        std::printf("no result\n");
    }
    benchmark::Shutdown();
    return 0;
}
