/*
 * Implements the helpers that let player tests observe playback from outside. Static callbacks
 * turn their user argument back into a counter and record what they were given, CStreamFeeder
 * plays chunks such as those from PerPicture into an input function on its own thread, and the
 * fixture owns a window whose painted pixels can be measured. The counters and the feeder's flags
 * are atomics, so a test can poll them while other threads write.
 */
#include "CPlayerFixture.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <chrono>

void FileEndCounter::Callback(int port, void *user)
{
    auto *self = static_cast<FileEndCounter *>(user);
    // Stored before the count goes up, so a test that waits for calls to change then reads the
    // port of that call.
    self->port = port;
    ++self->calls;
}

// The user value must be the address of a DrawCounter that outlives the callbacks, with its plain
// int port set before they start. A null painter is still counted, but leaves the size as it was.
void DrawCounter::Callback(int port, void *painter, intptr_t user)
{
    auto *counter = reinterpret_cast<DrawCounter *>(user);
    if (port != counter->port)
        counter->wrongPort = true;
    auto *p = static_cast<QPainter *>(painter);
    if (p && p->device()) {
        counter->width = p->device()->width();
        counter->height = p->device()->height();
        // The host draws its overlay with the toolkit.
        p->fillRect(0, 0, 4, 4, Qt::red);
    }
    ++counter->calls;
}

// frameRate must not be zero, as it divides, and piece must be at least 1, or the inner loop would
// never advance.
CStreamFeeder::CStreamFeeder(std::vector<std::vector<uint8_t>> chunks, int frameRate, size_t piece, Input input)
{
    // Started in the body, not the initializer list: m_done and m_refused are declared after
    // m_thread and must exist before the thread touches them.
    m_thread = std::thread([this, chunks = std::move(chunks), frameRate, piece, input]() {
        auto due = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(1000000 / frameRate);
        for (const auto &chunk : chunks) {
            std::this_thread::sleep_until(due);
            // Due times add up from the start instead of from each wake-up, so a slow input call
            // does not shift the later ones. At 25 frames a second the period is 40000
            // microseconds.
            due += period;
            for (size_t at = 0; at < chunk.size(); at += piece) {
                const size_t n = std::min(piece, chunk.size() - at);
                // A refused piece is counted and dropped, not sent again.
                if (!input(chunk.data() + at, int(n)))
                    ++m_refused;
            }
        }
        m_done = true;
    });
}

// Blocks until the whole stream has been sent, because the thread has no early stop and uses this
// object's members.
CStreamFeeder::~CStreamFeeder()
{
    Join();
}

void CStreamFeeder::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Frames info, key, audio, video, audio become two chunks: info+key+audio and video+audio. Only a
// picture or information frame that does not follow an information frame opens a new chunk, so
// several information frames in a row stay with their picture.
std::vector<std::vector<uint8_t>> PerPicture(const TestStream &stream)
{
    std::vector<std::vector<uint8_t>> chunks;
    bool previousInfo = false;
    for (const SimFrame &frame : stream.frames) {
        const bool video = frame.kind == privateframe::KindKey || frame.kind == privateframe::KindVideo;
        const bool info = frame.kind == privateframe::KindInfo;
        // A picture's chunk starts with the information frames before it, if any.
        if (chunks.empty() || ((video || info) && !previousInfo))
            chunks.emplace_back();
        chunks.back().insert(chunks.back().end(), frame.bytes.begin(), frame.bytes.end());
        previousInfo = info;
    }
    return chunks;
}

void CPlayerFixture::SetUp()
{
    m_window = MakeTestWindow(320, 240);
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    // Blue gives an unpainted window a known brightness that is neither black nor white: qGray
    // weighs it as 255 * 5 / 32, which is 39.
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    m_window->setPalette(palette);
    m_window->show();
}

void CPlayerFixture::TearDown()
{
    m_window.reset();
}

double CPlayerFixture::WindowBrightness()
{
    // grab() makes the widget paint itself into a pixmap, so its paint code runs during this call.
    // RGB32 lets each scan line be read as QRgb values.
    const QImage image = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(line[x]);
    }
    return sum / (double(image.width()) * image.height());
}
