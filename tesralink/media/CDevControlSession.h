// The device-control session of one device: voice talk with the device or one
// of its channels, the channel talk check, reboot, clearing the device log
// and setting the device clock, each through the device's adapter.
//
// Talk joins microphone capture and the talk player of the decode-channel
// pool with the adapter's talk: captured blocks go to the device as packets
// of an 8-byte head and the encoded audio; the device's audio goes to the
// talk player.
//
// Threads: the operations run on the device-control module's thread; captured
// audio arrives on the capture thread and device audio on the adapter's talk
// thread. The talk state they share sits under a small lock that no call out
// is made under.
#pragma once

#include "CSessionBase.h"
#include "TesraLink.h"

#include <QMutex>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ISocketInterFace;

class CDevControlSession : public CSessionBase
{
public:
    static constexpr int kPacketSize = 4096;
    static constexpr int kHeadSize = 8;

    CDevControlSession(const QString &key, int deviceId);
    ~CDevControlSession();
    CDevControlSession(const CDevControlSession &) = delete;
    CDevControlSession &operator=(const CDevControlSession &) = delete;

    // 0, 1 raw 8-bit, 2 G.711 A-law, 4 G.711 mu-law; 3 and others send empty packets.
    void SetTalkFormat(int format) { m_talkFormat = format; }
    int TalkFormat() const { return m_talkFormat; }

    // Opens talk with the whole device (-1) or one channel: capture, the talk
    // player and the adapter's talk; a failure undoes the steps done.
    bool StartTalk(int channel);
    // Closes capture, the talk player and the adapter's talk; true when no talk is open.
    bool StopTalk();
    bool IsTalking() const;
    // Whether the device says the channel can talk (ability record, then the
    // channel flags by name); false for a negative channel.
    bool IsChannelSupportTalk(int channel);
    // One adapter call each; false for an unknown device, one not logged in,
    // or one without an adapter.
    bool RebootDevice();
    bool ClearDevLog();
    bool SyncTime();

    // Packs a captured block and sends it (capture thread).
    void SendTalkData(const char *data, int length);
    // Device audio for the talk player; other handles' audio is dropped.
    void OnTalkData(int talkHandle, const char *data, int length, int kind);

    // The packet of one captured block for a format: head and payload; empty
    // payload (length 0 sent) for formats without one. Changes the block for
    // formats 0 and 1 as the device expects. Exposed for tests.
    static int BuildPacket(int format, char *block, int length, char *packet);

private:
    // The device record and its adapter while it is logged in.
    bool LoggedInDevice(Tesra_DeviceInfo *device, std::shared_ptr<ISocketInterFace> *adapter);
    // Runs one adapter call with the log-in handle of the logged-in device; false without one.
    bool OnDevice(const std::function<bool(ISocketInterFace &, int)> &call);

    const int m_talkPort;
    int m_talkFormat = 2;

    mutable QMutex m_talkMutex;
    int m_talkHandle = 0;
    int m_talkVendor = 0;
    std::shared_ptr<ISocketInterFace> m_talkAdapter;

    // Used by the capture thread alone.
    std::vector<char> m_talkBuffer;
};
