// The slot of one live or playback window. The host registers the native
// handle (its QWidget's address) once; the handles fill the slot when video
// opens and reset it when it closes. Fields are read and written from the
// callers' threads and the dispatcher without a lock: each is a single atomic
// value, so a reader sees the old or the new value of a field, but a group of
// fields can be seen half-updated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CPlayWndInfo
{
public:
    // Run states.
    enum { STATE_IDLE = 0, STATE_PLAYING = 1, STATE_PAUSED = 2, STATE_STEPPING = 4 };
    // Play kinds.
    enum { KIND_NONE = 0, KIND_LIVE = 1, KIND_PLAYBACK = 2, KIND_LOCAL_FILE = 3 };

    explicit CPlayWndInfo(int wndNo);

    // Clears the play fields (sound and recording flags included), sets the
    // speed to 1024 and the reset time to now; handle and number stay.
    void Reset();
    // Copies the play fields (3 to 24) of another slot; handle and number stay.
    void CopyPlayFields(const CPlayWndInfo &other);
    // The name of the slot's device as local 8-bit text (at most size - 1
    // bytes); 1 when the device exists, 0 otherwise (out then stays as it is).
    int GetDeviceName(char *out, size_t size) const;

    uintptr_t GetHwnd() const { return m_hWnd.load(); }
    void SetHwnd(uintptr_t hwnd) { m_hWnd = hwnd; }
    int GetWndNo() const { return m_wndNo.load(); }

    int GetPlayState() const { return m_playState.load(); }
    void SetPlayState(int state) { m_playState = state; }
    int GetPlayKind() const { return m_playKind.load(); }
    void SetPlayKind(int kind) { m_playKind = kind; }
    int GetOpenRequest() const { return m_openRequest.load(); }
    void SetOpenRequest(int flag) { m_openRequest = flag; }
    int GetStreamType() const { return m_streamType.load(); }
    void SetStreamType(int stream) { m_streamType = stream; }
    bool GetReconnect() const { return m_reconnect.load(); }
    void SetReconnect(bool flag) { m_reconnect = flag; }
    int GetMonitorValue() const { return m_monitorValue.load(); }
    void SetMonitorValue(int value) { m_monitorValue = value; }
    int GetDeviceID() const { return m_deviceId.load(); }
    void SetDeviceID(int id) { m_deviceId = id; }
    int GetChannel() const { return m_channel.load(); }
    void SetChannel(int channel) { m_channel = channel; }
    int GetSpeed() const { return m_speed.load(); }
    void SetSpeed(int speed) { m_speed = speed; }
    int GetFileValue(int i) const { return m_fileValue[i & 1].load(); }
    void SetFileValue(int i, int value) { m_fileValue[i & 1] = value; }
    int GetHandleValue() const { return m_handleValue.load(); }
    void SetHandleValue(int value) { m_handleValue = value; }
    int GetSessionID() const { return m_sessionId.load(); }
    void SetSessionID(int id) { m_sessionId = id; }
    int GetPlayHandle() const { return m_playHandle.load(); }
    void SetPlayHandle(int handle) { m_playHandle = handle; }
    // Three values of the played file or time range; the first is also the
    // local pause state.
    int GetPlayValue(int i) const { return (i >= 0 && i < 3) ? m_playValue[i].load() : 0; }
    void SetPlayValue(int i, int value)
    {
        if (i >= 0 && i < 3)
            m_playValue[i] = value;
    }
    bool GetByTime() const { return m_byTime.load(); }
    void SetByTime(bool flag) { m_byTime = flag; }
    bool GetFileEnd() const { return m_fileEnd.load(); }
    void SetFileEnd(bool flag) { m_fileEnd = flag; }
    bool GetManualRecord() const { return m_manualRecord.load(); }
    void SetManualRecord(bool flag) { m_manualRecord = flag; }
    bool GetSound() const { return m_sound.load(); }
    void SetSound(bool flag) { m_sound = flag; }
    int GetHandleValue2() const { return m_handleValue2.load(); }
    void SetHandleValue2(int value) { m_handleValue2 = value; }
    int64_t GetResetTime() const { return m_resetTime.load(); }
    void SetResetTime(int64_t t) { m_resetTime = t; }
    int64_t GetOpenTime() const { return m_openTime.load(); }
    void SetOpenTime(int64_t t) { m_openTime = t; }
    int GetExtra(int i) const { return m_extra[i & 1].load(); }
    void SetExtra(int i, int value) { m_extra[i & 1] = value; }

private:
    // A slot in the reset state, without reading the clock.
    struct Blank
    {
    };
    CPlayWndInfo(int wndNo, Blank);

    std::atomic<uintptr_t> m_hWnd { 0 };
    std::atomic<int> m_wndNo { 0 };
    std::atomic<int> m_playState { 0 };
    std::atomic<int> m_playKind { 0 };
    std::atomic<int> m_openRequest { 0 };
    std::atomic<int> m_streamType { 0 };
    std::atomic<bool> m_reconnect { false };
    std::atomic<int> m_monitorValue { 0 };
    std::atomic<int> m_deviceId { 0 };
    std::atomic<int> m_channel { 0 };
    std::atomic<int> m_speed { 1024 };
    std::atomic<int> m_fileValue[2] = { { 0 }, { 0 } };
    std::atomic<int> m_handleValue { 0 };
    std::atomic<int> m_sessionId { 0 };
    std::atomic<int> m_playHandle { 0 };
    std::atomic<int> m_playValue[3] = { { 0 }, { 0 }, { 0 } };
    std::atomic<bool> m_byTime { false };
    std::atomic<bool> m_fileEnd { false };
    std::atomic<bool> m_manualRecord { false };
    std::atomic<bool> m_sound { false };
    std::atomic<int> m_handleValue2 { 0 };
    std::atomic<int64_t> m_resetTime { 0 };
    std::atomic<int64_t> m_openTime { 0 };
    std::atomic<int> m_extra[2] = { { 0 }, { 0 } };
};
