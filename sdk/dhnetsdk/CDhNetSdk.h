// State of the vendor 3 SDK stand-in: whether it was initialised, its
// callbacks and settings, the log-ins (one CWireSession each, in vendor 3's
// dialect) with their alarm callbacks, and the live streams, playbacks and
// downloads. One object per process; the C functions of DhNetSdk.h are thin
// wrappers. Results are 0 or a DHNET_ERR_* word.
#pragma once

#include "CDhPlayback.h"
#include "CWireSession.h"
#include "DhNetSdk.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDhLiveStream;
class CWireLink;

class CDhNetSdk : public CWireSession::Listener
{
public:
    static CDhNetSdk &Instance();

    static void SetLastError(uint32_t code);
    static uint32_t LastError();

    // False when it runs already.
    bool Init(DHNET_DisconnectCallback callback, void *user);
    uint32_t SetStreamLostCallback(DHNET_StreamLostCallback callback, void *user);
    void Cleanup();
    void SetConnectTime(int waitMs, int tries);
    void SetNetworkParam(const DHNET_NET_PARAM &param);

    // A handle above 1, or 0 with the error.
    int Login(const char *address, uint16_t port, const char *user, const char *password, DHNET_DEVICE_INFO *info,
        uint32_t &error);
    uint32_t Logout(int handle);
    uint32_t SetTime(int handle, const DHNET_TIME &time);
    uint32_t GetConfig(
        int handle, int command, int channel, void *buffer, uint32_t size, uint32_t *returned, int waitMs);
    uint32_t Reboot(int handle);
    uint32_t Ptz(int handle, int form, int channel, int code, int p1, int p2, int p3, int stop);
    uint32_t AlarmListen(int handle, bool open, DHNET_AlarmCallback callback, void *user);

    int RealPlay(int handle, int channel, int kind, uint32_t &error);
    uint32_t SetRealDataCallback(int streamHandle, DHNET_DataCallback callback, void *user);
    uint32_t StopRealPlay(int streamHandle);
    uint32_t MakeKeyFrame(int handle, int channel, int stream);

    uint32_t QueryRecords(int handle, int channel, int type, const DHNET_TIME &begin, const DHNET_TIME &end,
        DHNET_RECORD_FILE *records, int capacity, int &count, int waitMs);
    int PlayBackByTime(int handle, int channel, const DHNET_TIME &begin, const DHNET_TIME &end,
        DHNET_PosCallback position, void *positionUser, DHNET_DataCallback data, void *dataUser, uint32_t &error);
    int Download(int handle, const DHNET_RECORD_FILE &record, const char *path, DHNET_PosCallback position, void *user,
        uint32_t &error);
    // Pause, resume or seek (seconds) on a playback: wire::PlayAction and its value.
    uint32_t PlayControl(int playHandle, int action, int value);
    uint32_t Seek(int playHandle, uint32_t seconds, uint32_t bytes);
    // A playback (download false) or a download.
    uint32_t StopPlayback(int playHandle, bool download);

    // Empty: the environment's list or the default discovery address.
    void SetDiscoveryList(const std::string &list);
    uint32_t Search(DHNET_LAN_DEVICE *entries, int capacity, int &count, int waitMs);

    void OnPush(int handle, const wire::WireHeader &header, const std::vector<uint8_t> &payload) override;
    void OnLost(int handle, const std::string &address, int port) override;

private:
    struct LoginEntry
    {
        std::shared_ptr<CWireSession> session;
        DHNET_AlarmCallback alarm = nullptr;
        void *alarmUser = nullptr;
    };

    CDhNetSdk() = default;
    uint32_t Find(int handle, std::shared_ptr<CWireSession> &session);
    // One request on a log-in: 0 with the answer after its result, or an error.
    uint32_t Call(
        int handle, uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer, int waitMs = 0);
    // The next free handle (above 1) of every table.
    int NextHandleLocked();
    // Sends an open request on a log-in and attaches the connection its
    // ticket names: 0 with the link, the id and the answer's bytes after the
    // ticket, or an error.
    uint32_t OpenTicketed(int handle, uint16_t openType, const std::vector<uint8_t> &request, uint16_t attachType,
        std::shared_ptr<CWireLink> &link, uint32_t &id, std::vector<uint8_t> &rest);
    // Enters what `make` builds under a new handle while its log-in is there;
    // the handle, or 0 with the error.
    template <typename Item>
    int Register(std::map<int, std::shared_ptr<Item>> &table, int loginHandle,
        const std::function<std::shared_ptr<Item>(int handle)> &make, uint32_t &error);
    // The entry of a handle (taken out of the table when erase is set); null
    // with the error when there is none or `fits` refuses it.
    template <typename Item>
    std::shared_ptr<Item> Take(std::map<int, std::shared_ptr<Item>> &table, int handle, bool erase, uint32_t &error,
        const std::function<bool(const Item &)> &fits = nullptr);
    // A playback (path null) or a download into path.
    int StartPlayback(int handle, uint16_t openType, const std::vector<uint8_t> &request,
        CDhPlayback::Callbacks callbacks, const char *path, uint32_t &error);
    void OnStreamLost(int handle, int loginHandle);

    std::mutex m_lock;
    bool m_initialised = false;
    DHNET_DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
    DHNET_StreamLostCallback m_streamLost = nullptr;
    void *m_streamLostUser = nullptr;
    int m_connectWaitMs = 5000;
    int m_connectTries = 1;
    int m_loginWaitMs = 5000;
    int m_requestWaitMs = 5000;
    int m_nextHandle = 2;
    std::map<int, LoginEntry> m_logins;
    std::map<int, std::shared_ptr<CDhLiveStream>> m_lives;
    std::map<int, std::shared_ptr<CDhPlayback>> m_playbacks;
    std::set<int> m_reserved; // handles of log-ins under way
    std::string m_discoveryList;
};
