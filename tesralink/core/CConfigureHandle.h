// The configuration handle: the LAN device search (on the caller's thread),
// the batch upgrade queue, the synchronous configuration calls, and the
// events of type 4 raised from the configuration module's notifications.
//
// Its signals are the library's own: nothing outside it can connect, and the
// host hears of configuration work through the event callback alone. They are
// emitted with no lock of the library held: the answer signals on the
// dispatcher thread, sig_deviceLogined on the thread that asks for the
// decoder state. Connect with a receiver (it gets them queued into its
// thread) or with Qt::DirectConnection (on the emitting thread).
#pragma once

#include "modules/LogicMsg.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <deque>
#include <memory>

template <typename T> class CSingletonHolder;
struct Tesra_LanDeviceInfo;

class CConfigureHandle : public QObject
{
    Q_OBJECT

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

    // Requests no export makes; each is posted and answered through OnAnswer.
    // 279: reads the device's command-0 record, kept by the data centre;
    // sig_RefreshChannelName follows a successful read.
    void RequestBaseRecord(int deviceId);
    // 281 and 282: reads or writes the channel's digital-channel tour record
    // (command 97, 214660 bytes) in the caller's buffer, which must live
    // until updateDigiChTourCfg or digiChTourSeted is emitted.
    void RequestDigiChTour(int deviceId, int channel, void *buffer);
    void SaveDigiChTour(int deviceId, int channel, void *buffer);
    // 283: the module carries out nothing for it; its answer still sets the
    // decoder state and emits refreshDecodeScreenDiv.
    void RequestDecodeScreen(int value52, int value56, int deviceId, int value48);
    // 284: reads the decoder state (command 98); emits sig_deviceLogined.
    void RequestDecoderState(int deviceId);
    // 285: answered -1; nothing changes.
    void Request285(int deviceId, int value16, int value20);

    // True when no LAN search runs.
    bool IsSearchIdle() const;
    // Waits up to `ms` for every running search to end; true when none runs.
    bool WaitSearchIdle(int ms);

    // updateCfgInfo and linkWallResponse are never emitted: nothing in the
    // library has a change to report through them.
Q_SIGNALS:
    void sig_deviceLogined(long lDevID);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool ok);
    void digiChTourSeted(bool ok);
    void linkWallResponse(bool ok);
    void refreshDecodeScreenDiv(unsigned long deviceId);
    void sig_RefreshChannelName(long lDevID);

private:
    friend class CSingletonHolder<CConfigureHandle>;
    CConfigureHandle() = default;
    ~CConfigureHandle() override = default;

    void BeginSearch();
    void EndSearch();
    void PostUpgrade(int deviceId, int value, const QByteArray &file);
    static void PostRequest(LogicMsg &request);
    static void PostDigiChTour(int id, int deviceId, int channel, void *buffer);

    mutable QMutex m_searchMutex;
    QWaitCondition m_searchEnded;
    int m_searches = 0; // running searches, guarded by m_searchMutex

    QMutex m_batchMutex;
    std::deque<int> m_batchDevices; // guarded by m_batchMutex
    QByteArray m_batchFile;
    int m_batchValue = 0;
};
