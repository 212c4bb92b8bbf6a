// Download throughput: Ravok_GetFileByName of one recording that the
// simulator has already encoded (so only the transfer is measured: the
// device's sending, the SDK's framing, the write to a local file), against
// its floor, a plain loopback TCP copy of the same bytes from a thread that
// sends them to a reader that writes them to a file. Both count bytes a
// second; the ratio is ours over the floor.
#include "CDevsimFixture.h"
#include "CRateReporter.h"
#include "Ravok.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kPassword = "bench";
constexpr size_t kChunk = 256 * 1024;

// One channel of 1920x1080 at 8 Mbit/s, 10 s files: about 10 MB a file.
QJsonObject SimConfig()
{
    const QJsonObject channel { { "channel", 0 },
        { "main", QJsonObject { { "width", 1920 }, { "height", 1080 }, { "frameRate", 25 }, { "bitRate", 8000 } } },
        { "recordings",
            QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 10 } } } };
    const QJsonObject device { { "users",
                                   QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 1 }, { "channels", QJsonArray { channel } } };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

struct Waiter
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;

    static void Position(int, unsigned int, unsigned int done, intptr_t user)
    {
        auto *self = reinterpret_cast<Waiter *>(user);
        if (done != RAVOK_POS_END) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->ended = true;
            // Under the lock: Download may return and let go of it once the lock is free.
            self->changed.notify_all();
        }
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(120), [this] { return ended; });
    }
};

struct Setup
{
    CDevsimFixture sim;
    QTemporaryDir dir;
    int login = 0;
    Ravok_FileEntry file {};
    std::vector<uint8_t> bytes; // the file as downloaded once

    bool Start()
    {
        std::string error;
        if (!sim.Start(SimConfig(), &error)) {
            fprintf(stderr, "bench_transfer: %s\n", error.c_str());
            return false;
        }
        Ravok_Init(nullptr, 0);
        Ravok_DeviceInfo info;
        int code = 0;
        const CDevsimFixture::Device &device = sim.Devices().at(0);
        login = Ravok_Login(device.address.c_str(), device.port, "admin", kPassword, &info, &code, RAVOK_CONNECT_TCP);
        Ravok_FindCondition condition {};
        condition.Begin = Ravok_SearchTime { 2024, 3, 5, 10, 0, 0 };
        condition.End = Ravok_SearchTime { 2024, 3, 5, 10, 0, 10 };
        int count = 0;
        if (login <= 0 || Ravok_FindFile(login, &condition, &file, sizeof(file), &count, 5000) != 1 || count != 1) {
            fprintf(stderr, "bench_transfer: no recording to download (%d)\n", Ravok_GetLastError());
            return false;
        }
        // The first download encodes the file; the measured ones find it cached.
        const std::string path = Path();
        if (!Download(path)) {
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !bytes.empty();
    }
    std::string Path() const { return dir.filePath(QStringLiteral("download.h264")).toStdString(); }
    bool Download(const std::string &path)
    {
        Waiter waiter;
        const int handle = Ravok_GetFileByName(
            login, &file, path.c_str(), &Waiter::Position, reinterpret_cast<intptr_t>(&waiter), 0);
        const bool done = handle > 0 && waiter.Wait();
        Ravok_StopGetFile(handle);
        return done;
    }
    ~Setup()
    {
        Ravok_Cleanup();
        sim.Stop();
    }
};

Setup *g_setup = nullptr;

void RavokDownload(benchmark::State &state)
{
    const std::string path = g_setup->Path();
    for (auto _ : state) {
        if (!g_setup->Download(path)) {
            state.SkipWithError("download failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_setup->bytes.size()));
}

// The floor: the same bytes over one loopback connection, written to a file.
void PlainTcp(benchmark::State &state)
{
    const std::vector<uint8_t> &bytes = g_setup->bytes;
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(server, 4) != 0
        || getsockname(server, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        state.SkipWithError("no loopback socket");
        close(server);
        return;
    }
    const std::string path = g_setup->Path();
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state) {
        std::thread sender([&] {
            const int peer = accept(server, nullptr, nullptr);
            for (size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = send(peer, bytes.data() + sent, std::min(kChunk, bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += size_t(n);
            }
            close(peer);
        });
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The sender waits in accept: it gets its peer even when this side fails.
        const bool connected = connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        FILE *file = connected ? fopen(path.c_str(), "wb") : nullptr;
        size_t received = 0;
        for (ssize_t n = 0; file && (n = recv(client, buffer.data(), buffer.size(), 0)) > 0;) {
            fwrite(buffer.data(), 1, size_t(n), file);
            received += size_t(n);
        }
        if (file) {
            fclose(file);
        }
        close(client);
        if (!connected) {
            shutdown(server, SHUT_RDWR); // ends the sender's accept
        }
        sender.join();
        if (received != bytes.size()) {
            state.SkipWithError("short copy");
            break;
        }
    }
    close(server);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
    Setup setup;
    if (!setup.Start()) {
        return 1;
    }
    g_setup = &setup;
    benchmark::RegisterBenchmark("RavokDownload", RavokDownload)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainTcp", PlainTcp)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.Rate("RavokDownload");
    const auto floor = reporter.Rate("PlainTcp");
    if (ours && floor) {
        std::printf("Download of a %.1f MB recording: %.0f MB/s through Ravok, %.0f MB/s plain loopback TCP; "
                    "ratio %.2f\n",
            double(setup.bytes.size()) / 1e6, *ours / 1e6, *floor / 1e6, *ours / *floor);
    } else {
        std::printf("no result\n");
    }
    benchmark::Shutdown();
    return 0;
}
