// The module threads' view of the library: the data centre's connection
// states, open channels, removal handshake, client type and schedule, and the
// message centre's event callback. Installed by the dispatcher; it reaches
// only singletons that exist and creates none, so a worker that outlives the
// library's shut-down finds nothing instead of making it again.
#pragma once

#include "stores/IPlanRecorder.h"
#include "util/IModuleHost.h"

class CLibraryModuleHost : public IModuleHost, public IPlanRecorder
{
public:
    int GetClientType() override;
    int GetDeviceLoginState(int deviceId) override;
    void SetDeviceLoginState(int deviceId, int state) override;
    void ResetOpenChannels(int deviceId) override;
    void SetOpenChannel(int deviceId, int channel, int windowClass, int openFlag, int value) override;
    void EndRemovalHandshake(int result) override;
    bool IsSkedraDevice(int deviceId) override;
    void SetPlaybackSessionID(int wnd, int sessionId) override;
    bool GetPlaybackWnd(int wnd, int *playKind, int *playHandle) override;
    void ResetPlaybackWnd(int wnd) override;
    void NotifyUser(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6) override;

    void SetChannelRecordFlag(const std::string &key, int flag) override;
    std::string GetAlarmRecordPath() override;
    void StopAllRecord() override;
    IPlanRecorder *PlanRecorder() override { return this; }

    bool FindPtzPreset(const std::string &key, int preset, void *out) override;
    void SetPtzPreset(const std::string &key, const void *record) override;
    void RemovePtzPreset(const std::string &key, int preset) override;
    void RemovePresetFromTours(const std::string &key, int preset) override;
    void AddTourPoint(const std::string &key, int tour, const void *point) override;
    void RemoveTourPoint(const std::string &key, int tour, int preset, int position) override;
    void ClearTour(const std::string &key, int tour) override;
    int GetChannelPtzState(const std::string &key, int out[4]) override;
    void SetChannelPtzState(const std::string &key, const int values[4]) override;
    void StoreLanDevice(const std::string &idText, const Tesra_LanDeviceInfo &record) override;
    void StoreDeviceBaseRecord(int deviceId, const void *record, int size) override;
    int FindLanDevice(const std::string &idText, Tesra_LanDeviceInfo *out) override;
    int CountLanDevicesAtAddress(const Tesra_LanDeviceInfo &record) override;
    void UpdateLanDevice(const std::string &idText, const Tesra_LanDeviceInfo &record) override;
    int DeviceIdOf(const std::string &idText) override;
    int EditDevice(int deviceId, const Tesra_DeviceInfo &record) override;

    void StartPlanRecordByWnd(int window, const QString &path) override;
    void StopPlanRecordByWnd(int window) override;
    void StartPlanRecordByChannel(int deviceId, int channel, const QString &path) override;
    void StopPlanRecordByChannel(int deviceId, int channel) override;
};
