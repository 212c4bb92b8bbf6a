// The configuration module: device configuration by command code, channel
// names, decoder and device status, by-function reads and writes, fisheye
// mode, PTZ presets, tours and moves, and the maker's LAN search.
// A module thread under the router; its handlers run on its own thread, one
// request at a time. It keeps one configuration session per device, made on
// first use and dropped when the device logs out (MSG_CFG_DROP_SESSION).
#pragma once

#include "CProcessBase.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CDeviceConfigSession;
class ISocketInterFace;
struct ConfigCodeEntry;

class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);
    ~CConfigureMdl() override;

    void StopThread(int ms) override;

    // Number of sessions kept.
    size_t SessionCount() const;
    // Makes the session of a known device when it has none, so that the
    // configuration library can reach the device from any thread (the
    // blocking configuration calls run on the caller's). False for an
    // unknown device or when no session can be made.
    bool EnsureSession(int deviceId);

    // The pause after set code 10 (ms). Tests put their own in; null restores
    // the module's own wait, which a stop ends early.
    using PauseFunction = void (*)(int ms);
    static void SetPauseFunction(PauseFunction pause);

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request) override;

private:
    // The device's session: by key when one is given, else by device id;
    // made when missing. Null only when it cannot be made.
    CDeviceConfigSession *GetSession(const QString &key, int deviceId, int value1, int value2);
    void RemoveSession(int deviceId);
    void DeleteAllSessions();

    // Configuration by command code: MSG_CFG_GET_CONFIG, MSG_CFG_GET_STREAM_VALUE,
    // MSG_CFG_FRAME_CHANGE and MSG_CFG_SET_CONFIG.
    int HandleGetConfig(const LogicQueueMsg &message);
    int HandleSetConfig(const LogicQueueMsg &message);
    int RunGet(const ConfigCodeEntry &entry, CDeviceConfigSession *session, const LogicMsg &m);
    int RunSet(const ConfigCodeEntry &entry, CDeviceConfigSession *session, const LogicMsg &m);
    // Codes 52 and 53: a fresh bit-rate record goes out with MSG_NOTE_ENCODE_RATE.
    int RunBitRate(CDeviceConfigSession *session, const LogicMsg &m);
    // Code 41: the two streams' bit-rate records, MSG_NOTE_STREAM_RATE each.
    // The rates of both streams of an encode record just read, computed from
    // the caller's record before its answer hands the record back, and
    // posted after that answer.
    void ComputeBitRates(CDeviceConfigSession *session, const LogicMsg &m);
    void PostBitRates(const LogicMsg &m);
    // Codes 346, 359 and 360: transfers that report through their callbacks.
    int UploadVoice(CDeviceConfigSession *session, const LogicMsg &m);
    int ReceiveFile(CDeviceConfigSession *session, const LogicMsg &m);
    int SendFile(CDeviceConfigSession *session, const LogicMsg &m);
    // The transfer callbacks, on the device library's thread.
    static void OnVoiceSent(int loginHandle, int type, int value, int reserved, intptr_t user);
    static void OnFileSent(int loginHandle, int type, int value, int reserved, intptr_t user);
    static void OnFileReceived(int loginHandle, int value, int reserved, int status, intptr_t user);
    // Posts a note from a library thread while the module lives; false once it is gone.
    static bool PostFromLibrary(LogicQueueMsg &note);
    // MSG_CFG_UPGRADE: a firmware upgrade over a log-in of its own.
    int HandleUpgrade(const LogicQueueMsg &message);
    // The upgrade's progress, on the device library's thread.
    static void OnUpgradeProgress(int upgradeLogin, int upgradeHandle, int total, int sent, intptr_t user);
    // The upgrade's end: its handle closed, its log-in logged out.
    static void EndUpgrade(int deviceId, int upgradeLogin, int upgradeHandle);
    static void PostUpgradeNote(int deviceId, int handle, int type, int progress, int state, int error);
    // MSG_CFG_LOG_PAGE (a page of the device's log) and MSG_CFG_LOG_EXPORT (the
    // whole log to a callback).
    int HandleLogPage(const LogicQueueMsg &message);
    int HandleLogExport(const LogicQueueMsg &message);
    // The device's log query with the kept condition into a reply page.
    int QueryLog(const LogicMsg &m, void *reply);
    // A reply's entries as a cached page, each posted (MSG_CFG_LOG_PAGE).
    void DeliverReply(int deviceId, const void *reply);
    // A cached page again, as log type 1.
    void DeliverCached(int deviceId, int page);
    void PostLogEntry(int deviceId, int count, const void *record);
    void PostLogPaging(int deviceId, int previous, int next);
    // A short wait between entries; false once the module stops.
    bool Breathe(int ms);
    // Codes 9, 10, 93, 340, 348, 349 straight through the adapter.
    int DirectGet9(const LogicMsg &m);
    int DirectSet(const LogicMsg &m, int command, int channel, const char *buffer, int size, int rawResult);
    void Pause(int ms);

    // PTZ: MSG_CFG_SET_PRESET to MSG_CFG_PTZ_TOUR.
    int HandlePreset(const LogicQueueMsg &message);
    int HandleGotoPreset(const LogicQueueMsg &message);
    int HandleTourPoint(const LogicQueueMsg &message);
    int HandleClearTour(const LogicQueueMsg &message);
    int HandlePtzMove(const LogicQueueMsg &message);
    int HandleTour(const LogicQueueMsg &message, bool afterLogin);
    void PostPtzNote(const LogicMsg &m, int value);

    int HandleChannelName(const LogicQueueMsg &message);
    int HandleDecoderStatus(const LogicQueueMsg &message);
    int HandleDeviceStatus(const LogicQueueMsg &message);
    int HandleByFunction(const LogicQueueMsg &message, bool set);
    int HandleFishEye(const LogicQueueMsg &message);
    // MSG_CFG_READ_DEVICE_CONFIG, MSG_CFG_GET/SET_DIGITAL_TOUR and
    // MSG_CFG_READ_DECODER_STATE: binary records of the device, answered with 0 or 1.
    int HandleDeviceRecord(const LogicQueueMsg &message);
    // MSG_CFG_LOGIN_THEN_READ: logs the device in first, then reads a record.
    int HandleLoginThenRead(const LogicQueueMsg &message, bool afterLogin);
    int HandleLanSearch();

    // Sends the request to the login module first when the device is not
    // logged in; true when it did (the answer runs the request again).
    bool LoginFirst(const LogicQueueMsg &message);
    void AnswerZero(const LogicQueueMsg &request, int result = 0);
    void PostNote(LogicQueueMsg &note);

    mutable QMutex m_sessionMutex;
    std::map<QString, std::unique_ptr<CDeviceConfigSession>> m_sessions;

    // The bit-rate records of the main and the sub stream (code 41).
    int32_t m_bitRate[2][32] = {};

    // Device log paging (MSG_CFG_LOG_PAGE): pages fetched, the page shown, the last page
    // once known, and the condition that fetches the next page.
    struct LogEntry
    {
        int32_t category = 0;
        int32_t subCode = 0;
        QByteArray name;
        int64_t time = 0;
        QByteArray info;
    };
    int m_logPage = -1;
    int m_logLastPage = -1;
    int m_logPageCount = -1;
    std::vector<char> m_logCondition;
    std::map<int, std::vector<LogEntry>> m_logPages;

    // The type of the last upgrade asked for (each running upgrade keeps its own).
    std::atomic<int> m_upgradeType { 0 };

    QMutex m_pauseMutex;
    QWaitCondition m_pauseEnd;
};
