// One playback by time or download by file of the vendor 3 SDK stand-in: its
// attached connection and what it does with what arrives. A playback hands
// the video as bare access units to the data callback and its position (ms
// of the span) to the position callback; a download writes the file's bytes
// to its local file and reports them. Both report DHNET_POS_END once
// everything was played or written (a download after its file is closed).
// A download whose file cannot be written stops there and reports nothing
// more.
//
// The callbacks run on the connection's reader thread; once Close returns
// they are neither running nor called again (unless Close came from inside
// one).
#pragma once

#include "DhNetSdk.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

class CWireLink;

class CDhPlayback : public std::enable_shared_from_this<CDhPlayback>
{
public:
    struct Callbacks
    {
        DHNET_PosCallback position = nullptr;
        void *positionUser = nullptr;
        DHNET_DataCallback data = nullptr; // playback only
        void *dataUser = nullptr;
    };

    // `file` (a download's, or null for a playback) is owned from here on.
    // `total`: a playback's ms, a download's nominal size.
    CDhPlayback(int handle, int loginHandle, uint32_t id, std::shared_ptr<CWireLink> link, Callbacks callbacks,
        std::FILE *file, int64_t total, int64_t nominalBytes);
    ~CDhPlayback();
    CDhPlayback(const CDhPlayback &) = delete;
    CDhPlayback &operator=(const CDhPlayback &) = delete;

    int Handle() const { return m_handle; }
    int LoginHandle() const { return m_loginHandle; }
    uint32_t Id() const { return m_id; }
    bool IsDownload() const { return m_download; }
    // A playback's ms, and the bytes its files hold (for a seek by bytes).
    int64_t SpanMs() const { return m_spanMs; }
    int64_t NominalBytes() const { return m_nominalBytes; }

    // `lost` is told (on the reader thread) when the connection ends early.
    void Start(std::function<void()> lost);
    void Close();

private:
    void OnData(int32_t type, const uint8_t *data, size_t size);
    // Closes the download's file; false when what was written did not all reach it.
    bool CloseFile();

    const int m_handle;
    const int m_loginHandle;
    const uint32_t m_id;
    std::shared_ptr<CWireLink> m_link;
    const Callbacks m_callbacks;
    const bool m_download;
    const int64_t m_spanMs;
    const int64_t m_nominalBytes;
    std::mutex m_fileLock;
    std::FILE *m_file; // under m_fileLock
    // Reader thread only.
    bool m_failed = false;
    bool m_ended = false;
    int64_t m_total;
};
