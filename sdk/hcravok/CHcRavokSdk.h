// State of the vendor 2 SDK stand-in: whether it was initialised, the log-ins
// (one CWireSession each, in vendor 2's dialect) and the live streams (one
// CWireLink each). One object per process; the C functions of HCRavok.h are
// thin wrappers. Results are 0 or an HCRAVOK_ERR_* number.
#pragma once

#include "CWireLink.h"
#include "CWireSession.h"
#include "HCRavok.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CHcRavokSdk : public CWireSession::Listener
{
public:
    static CHcRavokSdk &Instance();

    static void SetLastError(uint32_t code);
    static uint32_t LastError();

    void Init();
    // False when it was not initialised.
    bool Cleanup();

    // A handle from 0, or -1 with the error in `error`.
    int Login(const char *address, uint16_t port, const char *user, const char *password, HCRAVOK_DEVICE_INFO *info,
        uint32_t &error);
    uint32_t Logout(int handle);
    int RealPlay(int loginHandle, const HCRAVOK_PREVIEW *preview, HCRAVOK_RealDataCallback callback, void *user,
        uint32_t &error);
    uint32_t StopRealPlay(int streamHandle);
    uint32_t MakeKeyFrame(int loginHandle, int channel, int stream);
    uint32_t Reboot(int loginHandle);
    // Returns once a notice it replaced runs no more (unless called from it).
    void SetExceptionCallback(HCRAVOK_ExceptionCallback callback, void *user);

    void OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload) override;
    void OnLost(int handle, const std::string &address, int port) override;

private:
    struct Stream
    {
        int loginHandle = -1;
        std::shared_ptr<CWireLink> link;
    };

    CHcRavokSdk() = default;
    // 0 or an error: not initialised, or no such log-in.
    uint32_t Find(int loginHandle, std::shared_ptr<CWireSession> &session);
    // One request on a log-in: 0 with the answer after its result, or an error.
    uint32_t Call(int loginHandle, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer);
    // The next free handle of a table, counting from 0.
    template <typename Table> static int NextHandle(int &next, const Table &table, const std::set<int> &reserved);

    std::mutex m_lock;
    bool m_initialised = false;
    int m_nextLogin = 0;
    int m_nextStream = 0;
    std::map<int, std::shared_ptr<CWireSession>> m_sessions;
    std::map<int, Stream> m_streams;
    std::set<int> m_reserved; // handles of log-ins under way

    // The exception notice; m_noticeLock is held while it runs, so a change
    // of it waits for a notice under way. A log-in's loss is told under it
    // only while the log-in is still in m_sessions.
    std::recursive_mutex m_noticeLock;
    HCRAVOK_ExceptionCallback m_exception = nullptr;
    void *m_exceptionUser = nullptr;
};
