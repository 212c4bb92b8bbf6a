// One file transfer or upgrade of a log-in.
//
// To the device (a file send or an upgrade): a thread of its own reads the
// local file and sends it in pieces, then waits for the device's result; every
// callback of the transfer runs on that thread, in order. An upgrade reports
// each change of the percentage sent, then sent = -1 while the device writes
// the image, then its end; the state (Ravok_GetUpgradeState) is set before
// the callback that reports it.
//
// From the device (a file receive): the link's reader writes the bytes into
// the local file and calls the receive callback once at the end.
#pragma once

#include "CRavokMediaItem.h"
#include "Ravok.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CWireLink;

class CRavokTransfer : public CRavokMediaItem, public std::enable_shared_from_this<CRavokTransfer>
{
public:
    // A file send or an upgrade of this local file (opened here; false when
    // it cannot be read). Its size after a successful open.
    CRavokTransfer(int handle, int loginHandle, Kind kind);
    ~CRavokTransfer() override;

    bool OpenSource(const std::string &path);
    int64_t SourceSize() const { return m_size; }
    bool OpenTarget(const std::string &path);

    void StartSend(std::shared_ptr<CWireLink> link, Ravok_FileSendCallback callback, intptr_t user);
    void StartUpgrade(std::shared_ptr<CWireLink> link, Ravok_UpgradeCallback callback, intptr_t user);
    // The end of a receive reports the channel of its request.
    void StartReceive(std::shared_ptr<CWireLink> link, int channel, Ravok_FileRecvCallback callback, intptr_t user);

    int State() const { return m_state; }
    void Close() override;

private:
    void StartLink();
    void OnData(int32_t type, const uint8_t *data, size_t size);
    void OnLost();
    void Sender();
    // The device's result, or nothing when the transfer was closed or lost first.
    std::optional<int> WaitForResult();
    void ReceiveEnded(int status);

    std::shared_ptr<CWireLink> m_link;
    FILE *m_source = nullptr;
    FILE *m_target = nullptr;
    int64_t m_size = 0;
    int64_t m_received = 0;
    int m_channel = 0;

    Ravok_FileSendCallback m_sendCallback = nullptr;
    Ravok_UpgradeCallback m_upgradeCallback = nullptr;
    Ravok_FileRecvCallback m_receiveCallback = nullptr;
    intptr_t m_user = 0;

    std::atomic<int> m_state { RAVOK_UPGRADE_RUNNING };
    std::atomic<bool> m_closing { false };
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<int> m_result; // the device's
    bool m_lost = false;
    bool m_receiveEnded = false;
    std::thread m_sender;
};
