/*
 * Moves one file between the local disk and a device over a wire link. A caller opens the source
 * or target first, then calls the Start method that fits. Sends and upgrades push chunks from
 * Sender on a thread of their own, while the link's handlers only record a result or a loss under
 * m_lock and wake it. A receive has no such thread: the handlers write the file and report its end
 * themselves. Close sets m_closing, which silences callbacks not yet begun, so a closed transfer
 * ends without a report.
 */
#include "CRavokTransfer.h"

#include "CWireLink.h"
#include "CWireReader.h"
#include "WireProtocol.h"

#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kChunk = 256 * 1024;
// Applies to each chunk, not to the whole file.
constexpr int kSendWaitMs = 10000;
// The device's "Ret" for a file it took that a reboot applies.
constexpr int kTakenRebootNeeded = 603;

} // namespace

CRavokTransfer::CRavokTransfer(int handle, int loginHandle, Kind kind)
    : CRavokMediaItem(handle, loginHandle, kind)
{ }

CRavokTransfer::~CRavokTransfer()
{
    // A file can still be open after this: a source that was never sent, or a target whose receive
    // was closed early, because ReceiveEnded does nothing once m_closing is set.
    Close();
    if (m_source) {
        fclose(m_source);
    }
    if (m_target) {
        fclose(m_target);
    }
}

bool CRavokTransfer::OpenSource(const std::string &path)
{
    m_source = fopen(path.c_str(), "rbe");
    struct stat info
    {
    };
    // Only a regular file has an st_size that Sender can count towards. After a failure here the
    // open file stays in m_source until the destructor closes it.
    if (!m_source || fstat(fileno(m_source), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    m_size = info.st_size;
    return true;
}

bool CRavokTransfer::OpenTarget(const std::string &path)
{
    m_target = fopen(path.c_str(), "wbe");
    return m_target != nullptr;
}

void CRavokTransfer::StartLink()
{
    // The handlers hold a weak reference, so a link that keeps them does not keep its own owner
    // alive. The object must already be owned by a shared_ptr.
    std::weak_ptr<CRavokTransfer> weak = shared_from_this();
    m_link->Start(
        [weak](int32_t type, const uint8_t *data, size_t size) {
            if (std::shared_ptr<CRavokTransfer> self = weak.lock()) {
                self->OnData(type, data, size);
            }
        },
        [weak] {
            if (std::shared_ptr<CRavokTransfer> self = weak.lock()) {
                self->OnLost();
            }
        });
}

void CRavokTransfer::StartSend(std::shared_ptr<CWireLink> link, Ravok_FileSendCallback callback, intptr_t user)
{
    m_link = std::move(link);
    m_sendCallback = callback;
    m_user = user;
    // The callback and user value are set before this, since a handler may run as soon as the link
    // starts.
    StartLink();
    // The thread's strong reference keeps the transfer alive until Sender returns, even if all
    // other owners let go.
    m_sender = std::thread([self = shared_from_this()] { self->Sender(); });
}

void CRavokTransfer::StartUpgrade(std::shared_ptr<CWireLink> link, Ravok_UpgradeCallback callback, intptr_t user)
{
    m_link = std::move(link);
    m_upgradeCallback = callback;
    m_user = user;
    StartLink();
    m_sender = std::thread([self = shared_from_this()] { self->Sender(); });
}

void CRavokTransfer::StartReceive(
    std::shared_ptr<CWireLink> link, int channel, Ravok_FileRecvCallback callback, intptr_t user)
{
    m_link = std::move(link);
    m_channel = channel;
    m_receiveCallback = callback;
    m_user = user;
    StartLink();
}

void CRavokTransfer::OnData(int32_t type, const uint8_t *data, size_t size)
{
    if (type == wire::StreamDataResult) {
        CWireReader reader(data, size);
        int32_t result = wire::ErrOffline;
        reader.GetI32(result);
        if (ItemKind() == KindTransfer && m_receiveCallback) {
            ReceiveEnded(result > 0 ? RAVOK_RECV_DONE : result);
            return;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_result = result;
        m_changed.notify_all();
        return;
    }
    if (!m_receiveCallback || m_receiveEnded) {
        return;
    }
    if (type == wire::StreamDataBytes) {
        if (!m_target || fwrite(data, 1, size, m_target) != size) {
            // Ending before closing the link sets m_receiveEnded, so a loss reported because of
            // the close cannot replace this error with an offline one.
            ReceiveEnded(RAVOK_ERR_PARAM);
            m_link->Close();
            return;
        }
        m_received += int64_t(size);
    } else if (type == wire::StreamDataEnd) {
        // fwrite may only have filled the buffer; the flush brings out a late write error, such as
        // a full disk, before success is reported.
        const bool written = m_target && fflush(m_target) == 0;
        ReceiveEnded(written ? RAVOK_RECV_DONE : RAVOK_ERR_PARAM);
    }
}

void CRavokTransfer::OnLost()
{
    if (m_receiveCallback) {
        ReceiveEnded(RAVOK_ERR_OFFLINE);
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_lost = true;
    m_changed.notify_all();
}

void CRavokTransfer::ReceiveEnded(int status)
{
    if (m_receiveEnded || m_closing) {
        return;
    }
    m_receiveEnded = true;
    // Closed before the callback, so the callback finds the file complete and may open or move it.
    if (m_target) {
        fclose(m_target);
        m_target = nullptr;
    }
    m_receiveCallback(LoginHandle(), m_channel, 0, status, m_user);
}

std::optional<int> CRavokTransfer::WaitForResult()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // A result that came before the loss still counts, while closing overrides both.
    m_changed.wait(lock, [this] { return m_result || m_lost || m_closing; });
    return m_closing ? std::nullopt : m_result;
}

void CRavokTransfer::Sender()
{
    const bool upgrade = ItemKind() == KindUpgrade;
    const int total = static_cast<int>(m_size);
    std::vector<uint8_t> chunk(kChunk);
    int64_t sent = 0;
    int lastPercent = -1;
    bool failed = false;
    while (!m_closing && sent < m_size) {
        const size_t n = fread(chunk.data(), 1, chunk.size(), m_source);
        if (n == 0 || !m_link->Send(wire::StreamDataBytes, chunk.data(), n, kSendWaitMs)) {
            failed = true; // the file shrank or the connection went: the device never has it all
            break;
        }
        sent += int64_t(n);
        if (upgrade && m_upgradeCallback) {
            // The product is 64-bit. With 1,000,000 bytes the chunks report 26, 52, 78 and 100
            // percent; in a large file, chunks within the same percent stay silent.
            const int percent = static_cast<int>(sent * 100 / m_size);
            if (percent != lastPercent) {
                lastPercent = percent;
                m_upgradeCallback(LoginHandle(), Handle(), total, static_cast<int>(sent), m_user);
            }
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_result) {
            break; // the device refused it part of the way
        }
    }
    fclose(m_source);
    m_source = nullptr;
    if (m_closing) {
        return;
    }
    // An empty file skips the loop and still gets here with sent equal to m_size, both 0. A
    // refusal part of the way does not.
    if (upgrade && m_upgradeCallback && !failed && sent == m_size) {
        // All sent; the device writes it now.
        m_upgradeCallback(LoginHandle(), Handle(), total, -1, m_user);
    }
    std::optional<int> result;
    if (failed) {
        // A connection that went away answers nothing; one that is still there may say why.
        m_link->Close();
        result = std::nullopt;
    } else {
        result = WaitForResult();
    }
    if (m_closing) {
        return;
    }
    if (result && *result > 0) {
        m_state = RAVOK_UPGRADE_DONE;
        if (upgrade && m_upgradeCallback) {
            m_upgradeCallback(LoginHandle(), Handle(), total, total, m_user);
        } else if (m_sendCallback) {
            m_sendCallback(LoginHandle(), RAVOK_SEND_DONE, 0, 0, m_user);
        }
        return;
    }
    m_state = RAVOK_UPGRADE_FAILED;
    if (upgrade && m_upgradeCallback) {
        m_upgradeCallback(LoginHandle(), Handle(), total, result ? *result : RAVOK_ERR_OFFLINE, m_user);
    } else if (m_sendCallback) {
        if (!result) {
            m_sendCallback(LoginHandle(), RAVOK_SEND_LOST, 0, 0, m_user);
        } else {
            // Errors are negative, so the callback gets them as positive numbers: -11300 becomes
            // 11300.
            const int value = *result == wire::ErrRebootNeeded ? kTakenRebootNeeded : -*result;
            m_sendCallback(LoginHandle(), RAVOK_SEND_FAILED, value, 0, m_user);
        }
    }
}

void CRavokTransfer::Close()
{
    {
        // Setting the flag under the lock keeps WaitForResult from missing the wake-up between its
        // check and its sleep. The lock is released before the join, because the waiting thread
        // needs it to leave the wait.
        std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
        m_changed.notify_all();
    }
    if (m_link) {
        m_link->Close();
    }
    if (m_sender.joinable()) {
        if (m_sender.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself, and destroying a joinable std::thread would terminate
            // the program.
            m_sender.detach(); // from a callback of the transfer: it ends when that returns
        } else {
            m_sender.join();
        }
    }
}
