// The configuration handle: the LAN device search (on the caller's thread),
// the batch upgrade queue, the synchronous configuration calls, and the
// events of type 4 raised from the configuration module's notifications.
#pragma once

#include "modules/LogicMsg.h"

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <deque>
#include <memory>

template <typename T> class CSingletonHolder;
struct Tesra_LanDeviceInfo;

class CConfigureHandle
{
public:
    static std::shared_ptr<CConfigureHandle> Instance();
    static void UnInstance();
    // The instance when one exists; never creates it.
    static std::shared_ptr<CConfigureHandle> Peek();

    // LAN search into buffer (capacity *count on entry, the number copied on
    // return). mode 0 asks the maker's, the Dahua and the ONVIF search, any
    // other mode the maker's only (mode 1 with the whole capacity). store
    // keeps every result in the LAN results; devices of the device table are
    // copied only with includeKnown.
    void SearchDevice(Tesra_LanDeviceInfo *buffer, int *count, bool includeKnown, bool store, int timeoutMs, int mode);

    // A network change without log-in through the maker's adapter: its
    // result, 0 without the adapter.
    int ModifyIPWithoutLogin(void *record);

    // Upgrades the devices one after the other; 1.
    int StartBatchUpgrade(const char *file, int value, const int *devices, int count);
    // The next device of a running batch, or the batch's end event; 1.
    int NextBatchUpgrade();

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications 16 to 26 as events of type 4, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);
    // Notification 35 (a device logged out): its configuration session goes.
    void OnDeviceNotify(int deviceId);

    // True when no LAN search runs.
    bool IsSearchIdle() const;
    // Waits up to `ms` for every running search to end; true when none runs.
    bool WaitSearchIdle(int ms);

private:
    friend class CSingletonHolder<CConfigureHandle>;
    CConfigureHandle() = default;
    ~CConfigureHandle() = default;

    void BeginSearch();
    void EndSearch();
    void PostUpgrade(int deviceId, int value, const QByteArray &file);

    mutable QMutex m_searchMutex;
    QWaitCondition m_searchEnded;
    int m_searches = 0; // running searches, guarded by m_searchMutex

    QMutex m_batchMutex;
    std::deque<int> m_batchDevices; // guarded by m_batchMutex
    QByteArray m_batchFile;
    int m_batchValue = 0;
};
