/*
 * Turns what arrives on one connection into callbacks, or into a local file when a FILE was given.
 * Start hands the link a handler that passes each message to OnData, which acts by message type.
 * m_failed and m_ended are latches: once either is set, later messages are dropped. The file
 * pointer is shared by the reader thread and whoever calls Close, so it is touched only under
 * m_fileLock.
 */
#include "CDhPlayback.h"

#include "CPrivateFrameHead.h"
#include "CWireLink.h"
#include "CWireReader.h"
#include "WireProtocol.h"

CDhPlayback::CDhPlayback(int handle, int loginHandle, uint32_t id, std::shared_ptr<CWireLink> link, Callbacks callbacks,
    std::FILE *file, int64_t total, int64_t nominalBytes)
    : m_handle(handle)
    , m_loginHandle(loginHandle)
    , m_id(id)
    , m_link(std::move(link))
    , m_callbacks(callbacks)
    , m_download(file != nullptr)
    , m_spanMs(file ? 0 : total)
    , m_nominalBytes(nominalBytes)
    , m_file(file)
    , m_total(total)
{ }

CDhPlayback::~CDhPlayback()
{
    Close();
}

// Needs an object already owned by a shared_ptr, since shared_from_this fails otherwise; the
// constructor therefore cannot do this.
void CDhPlayback::Start(std::function<void()> lost)
{
    // The handlers hold the playback weakly: one that is gone takes nothing.
    std::weak_ptr<CDhPlayback> weak = shared_from_this();
    m_link->Start(
        [weak](int32_t type, const uint8_t *data, size_t size) {
            if (const std::shared_ptr<CDhPlayback> self = weak.lock()) {
                self->OnData(type, data, size);
            }
        },
        std::move(lost));
}

void CDhPlayback::Close()
{
    // The link goes first so that messages stop before their file is closed. Calling this again,
    // as the destructor does, finds m_file null and does nothing to it.
    m_link->Close();
    CloseFile();
}

bool CDhPlayback::CloseFile()
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    if (!m_file) {
        return true;
    }
    // fclose writes out what is still buffered, so a full disk may show only here.
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}

void CDhPlayback::OnData(int32_t type, const uint8_t *data, size_t size)
{
    if (m_failed || m_ended) {
        return;
    }
    switch (type) {
    case wire::StreamDataFrame: {
        const uint8_t *payload = nullptr;
        size_t length = 0;
        if (!m_download && m_callbacks.data && CPrivateFrameHead::VideoPayload(data, size, payload, length)) {
            m_callbacks.data(m_handle, DHNET_DATA_STREAM, payload, int(length), m_callbacks.dataUser);
        }
        break;
    }
    case wire::StreamDataBytes: {
        if (!m_download) {
            break;
        }
        bool written = false;
        {
            // The lock ends with this block because CloseFile takes the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(m_fileLock);
            written = m_file && std::fwrite(data, 1, size, m_file) == size;
        }
        if (!written) {
            // Nothing more can be kept: the download ends here, unreported.
            m_failed = true;
            CloseFile();
            m_link->Close();
        }
        break;
    }
    case wire::StreamDataPosition: {
        CWireReader reader(data, size);
        uint32_t total = 0;
        uint32_t done = 0;
        reader.GetU32(total);
        reader.GetU32(done);
        // Both words must be present; a shorter message changes nothing.
        if (!reader.Ok()) {
            break;
        }
        if (m_download) {
            // What is reported as done is in the file for whoever looks.
            std::lock_guard<std::mutex> lock(m_fileLock);
            if (m_file) {
                std::fflush(m_file);
            }
        }
        m_total = total;
        if (m_callbacks.position) {
            m_callbacks.position(m_handle, total, done, m_callbacks.positionUser);
        }
        break;
    }
    case wire::StreamDataEnd:
        m_ended = true;
        // Closing before the report means the callback can open a complete file.
        if (m_download && !CloseFile()) {
            m_failed = true;
            break;
        }
        if (m_callbacks.position) {
            m_callbacks.position(m_handle, m_total, DHNET_POS_END, m_callbacks.positionUser);
        }
        break;
    default:
        break;
    }
}
