// State shared between a port's play thread (CVideoDisplay) and the GUI
// thread (CDisplayBinder). Everything under `mutex`.
#pragma once

#include <QImage>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace playcore {

class CDisplayBinder;

struct DisplayShared
{
    // One the window paints (and paints again when exposed), one the play
    // thread draws. A picture still waiting when the next is drawn is
    // dropped, so the next is drawn into its image.
    static constexpr size_t kImages = 2;
    // A paint asked of the GUI thread that has not come for this long is
    // asked anew: its queued call may have gone with its application.
    static constexpr std::chrono::seconds kRepost { 1 };

    std::mutex mutex;
    uintptr_t hwnd = 0; // the handle asked for
    uint64_t generation = 0; // grows with every Bind and Unbind
    CDisplayBinder *binder = nullptr; // GUI thread object; deleted only by Unbind
    QSize target; // empty while the window is hidden
    std::vector<std::unique_ptr<QImage>> images;
    std::vector<QImage *> free;
    QImage *pending = nullptr;
    QImage *shown = nullptr;
    bool updatePosted = false;
    std::chrono::steady_clock::time_point updatePostedAt;
    int64_t painted = 0; // pictures painted, each once
    int64_t dropped = 0;
    QSize paintedSize;

    // The play thread's wish to draw its picture again, called on the GUI
    // thread when the window shows or changes size. Under its own mutex,
    // held while it runs, so the port can take it away safely.
    std::mutex redrawMutex;
    std::function<void()> redraw;
};

} // namespace playcore
