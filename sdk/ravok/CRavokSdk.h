// State of the SDK stand-in: settings, callbacks and the table of log-ins.
// One object per process; the C functions of Ravok.h are thin wrappers.
#pragma once

#include "CRavokDiscovery.h"
#include "CRavokReset.h"
#include "CRavokStream.h"
#include "CWireReader.h"
#include "CWireSession.h"
#include "Ravok.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CRavokSdk : public CWireSession::Listener, public CRavokStream::Listener
{
public:
    static CRavokSdk *Instance();
    // Closes every log-in and forgets the callbacks; the object itself stays
    // for threads that may still be unwinding.
    static void UnInstance();

    static void SetLastError(int code);
    static int LastError();

    void Init(Ravok_DisconnectCallback callback, intptr_t user);
    void Cleanup();
    void SetAppInfo(const void *info, int size);
    void SetP2PServer(const std::string &address);
    void SetSkipP2P(bool skip);
    void SetEncrypt(bool on);
    void SetMessageCallback(Ravok_MessageCallback callback, intptr_t user);
    void SetConnectStateCallback(Ravok_ConnectStateCallback callback, intptr_t user);
    void SetUploadCallback(Ravok_UploadDataCallback callback, intptr_t user);
    void SetConnectTime(int waitMs, int tries);
    void SetDiscoveryList(const std::string &list);
    std::vector<CRavokDiscovery::Target> DiscoveryTargets() const;

    // Handle > 0 or an SDK error; info zeroed and filled.
    int Login(const std::string &address, int port, const std::string &user, const std::string &password,
        Ravok_DeviceInfo *info, int connectType);
    // Ends the log-in's live streams first.
    int Logout(int handle);

    // Live streams: a stream handle > 0 or an SDK error.
    int RealPlay(int loginHandle, int channel, int stream);
    int SetRealDataCallback(int streamHandle, Ravok_RealDataCallback callback, intptr_t user);
    int StopRealPlay(int streamHandle);

    // One request on a log-in. 0 with the answer's result and a reader
    // positioned after it, or an SDK error (also for a negative result).
    int Call(int handle, uint16_t type, const std::vector<uint8_t> &payload, int waitMs, std::vector<uint8_t> &answer,
        int32_t &result);

    // One request on a short connection without log-in. The builder makes the
    // payload once the device's nonce is known; 0 or an SDK error (then
    // nothing is sent).
    using PayloadBuilder = std::function<int(const std::vector<uint8_t> &nonce, std::vector<uint8_t> &payload)>;
    int CallNoLogin(const std::string &address, int port, uint16_t type, const PayloadBuilder &build, int waitMs,
        std::vector<uint8_t> &answer, int32_t &result);

    CRavokReset &Reset() { return m_reset; }

    // Where a log-in's device listens and the connect wait, for the
    // connections a log-in opens beside itself; false for an unknown log-in.
    bool Endpoint(int loginHandle, uint32_t &address, uint16_t &port, int &waitMs);

    void OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload) override;
    void OnLost(int handle, const std::string &address, int port) override;
    void OnStreamLost(int streamHandle, int loginHandle, int channel) override;

private:
    CRavokSdk() = default;
    std::shared_ptr<CWireSession> Find(int handle);
    // A callback and its user value as they are now.
    template <typename Callback> std::pair<Callback, intptr_t> Current(const Callback &callback, const intptr_t &user)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return { callback, user };
    }
    int ResolveTarget(
        const std::string &address, int port, int connectType, uint32_t &ip, uint16_t &tcpPort, Ravok_DeviceInfo *info);

    mutable std::mutex m_lock;
    Ravok_DisconnectCallback m_disconnectCallback = nullptr;
    intptr_t m_disconnectUser = 0;
    Ravok_MessageCallback m_messageCallback = nullptr;
    intptr_t m_messageUser = 0;
    Ravok_ConnectStateCallback m_stateCallback = nullptr;
    intptr_t m_stateUser = 0;
    Ravok_UploadDataCallback m_uploadCallback = nullptr;
    intptr_t m_uploadUser = 0;
    int m_connectWaitMs = 5000;
    int m_connectTries = 1;
    bool m_encrypt = true;
    bool m_skipP2P = false;
    std::string m_p2pServer;
    std::string m_discoveryList; // empty: environment or default
    std::vector<uint8_t> m_appInfo;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<CWireSession>> m_sessions;
    int m_nextStream = 1;
    std::map<int, std::shared_ptr<CRavokStream>> m_streams;
    CRavokReset m_reset;
};
