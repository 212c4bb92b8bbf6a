/*
 * Routes what arrives on a device link to the caller's callbacks or, for a download, into a local
 * file. Start hands the link a handler, and each piece then passes through one switch on its type.
 * A failed write sticks: it stops further writing and silences later position reports, including
 * the end. The end marker closes the file before the final report, and pieces after it are
 * ignored.
 */
#include "CRavokPlayback.h"

#include "CRavokLink.h"
#include "CWireReader.h"
#include "WireProtocol.h"

CRavokPlayback::CRavokPlayback(int handle, int loginHandle, Kind kind, const Callbacks &callbacks)
    : CRavokMediaItem(handle, loginHandle, kind)
    , m_callbacks(callbacks)
{ }

CRavokPlayback::~CRavokPlayback()
{
    // The link is closed before the file, so the file is not taken away while the link may still
    // deliver bytes.
    Close();
    CloseFile();
}

bool CRavokPlayback::OpenFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    m_file = fopen(path.c_str(), "wbe");
    return m_file != nullptr;
}

void CRavokPlayback::CloseFile()
{
    std::lock_guard<std::mutex> lock(m_fileLock);
    if (m_file) {
        // fclose flushes buffered bytes, so a full disk may show up only here, after every fwrite
        // seemed to succeed.
        if (fclose(m_file) != 0) {
            m_writeFailed = true;
        }
        m_file = nullptr;
    }
}

void CRavokPlayback::Start(std::shared_ptr<CRavokLink> link, uint32_t id)
{
    m_link = std::move(link);
    m_id = id;
    // This object owns the link, so a strong pointer in the link's handler could keep both alive
    // forever. shared_from_this needs the object to be held by a shared_ptr already.
    std::weak_ptr<CRavokPlayback> weak = shared_from_this();
    m_link->Start(
        [weak](int32_t type, const uint8_t *data, size_t size) {
            if (std::shared_ptr<CRavokPlayback> self = weak.lock()) {
                self->OnData(type, data, size);
            }
        },
        // A connection lost before the end reports nothing more: the caller
        // sees no progress and stops it.
        [] {});
}

void CRavokPlayback::Close()
{
    if (m_link) {
        m_link->Close();
    }
}

void CRavokPlayback::OnData(int32_t type, const uint8_t *data, size_t size)
{
    if (m_ended) {
        return;
    }
    switch (type) {
    case wire::StreamDataFrame:
        if (ItemKind() == KindPlayback && m_callbacks.data) {
            m_callbacks.data(Handle(), RAVOK_DATA_FRAME, const_cast<unsigned char *>(data), static_cast<int>(size),
                m_callbacks.dataUser);
        } else if (ItemKind() == KindPictures && m_callbacks.picture) {
            m_callbacks.picture(const_cast<unsigned char *>(data), static_cast<int>(size), m_callbacks.pictureCount,
                m_callbacks.pictureUser);
        }
        break;
    case wire::StreamDataBytes: {
        if (ItemKind() != KindDownload) {
            break;
        }
        std::lock_guard<std::mutex> lock(m_fileLock);
        if (m_file && !m_writeFailed && fwrite(data, 1, size, m_file) != size) {
            // A full disk: nothing more is written, and no further progress is reported.
            m_writeFailed = true;
        }
        break;
    }
    case wire::StreamDataPosition: {
        CWireReader reader(data, size);
        uint32_t total = 0;
        uint32_t done = 0;
        reader.GetU32(total);
        reader.GetU32(done);
        if (!reader.Ok() || m_writeFailed) {
            break;
        }
        // Kept because the end marker's report needs a total and this code reads none from that
        // marker.
        m_total = total;
        if (m_callbacks.position) {
            m_callbacks.position(Handle(), total, done, m_callbacks.positionUser);
        }
        break;
    }
    case wire::StreamDataEnd:
        m_ended = true;
        // Must come before the m_writeFailed check, since closing can set it; the caller then
        // hears of the end only once the file is closed. CloseFile takes m_fileLock itself, so it
        // must not be held here.
        CloseFile();
        if (m_writeFailed) {
            break;
        }
        if (ItemKind() != KindPictures && m_callbacks.position) {
            m_callbacks.position(Handle(), m_total, RAVOK_POS_END, m_callbacks.positionUser);
        }
        break;
    default:
        break;
    }
}
