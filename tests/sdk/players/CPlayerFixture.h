// What the player tests share: an application folder, a shown window the
// players paint into, callbacks that count, and a feeder that sends a stream
// at its own pace.
#pragma once

#include "CTestHost.h"
#include "CTestStreams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;

// Counts draw callbacks and notes the size of the painter's device.
struct DrawCounter
{
    std::atomic<int> calls { 0 };
    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };
    std::atomic<bool> wrongPort { false };
    int port = 0;

    static void Callback(int port, void *painter, intptr_t user);
};

// Counts the calls of a file callback (file end, file indexed) and notes
// the port of the last one.
struct FileEndCounter
{
    std::atomic<int> calls { 0 };
    std::atomic<int> port { -1 };

    static void Callback(int port, void *user);
};

// Sends frames of a stream on its own thread, each at its due time (the
// stream's frame rate), in pieces of `piece` bytes, through `input`.
class CStreamFeeder
{
public:
    using Input = std::function<bool(const uint8_t *data, int length)>;
    CStreamFeeder(std::vector<std::vector<uint8_t>> chunks, int frameRate, size_t piece, Input input);
    ~CStreamFeeder(); // Join()
    void Join();
    bool Done() const { return m_done; }
    int Refused() const { return m_refused; }

private:
    std::thread m_thread;
    std::atomic<bool> m_done { false };
    std::atomic<int> m_refused { 0 };
};

// Groups a private stream into what one picture's 40 ms carry (the picture
// with its information frames and the sound that follows it).
std::vector<std::vector<uint8_t>> PerPicture(const TestStream &stream);

class CPlayerFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const char *name) const { return m_home.FilePath(name).toStdString(); }
    uintptr_t Hwnd() const { return WindowHandle(m_window.get()); }
    // Mean brightness (0-255) of the window's pixels as they are painted now.
    double WindowBrightness();

    CTempHome m_home;
    std::unique_ptr<QWidget> m_window;
};
