// The process-wide pool of decode channels, and the audio paths that belong
// to no window: the talk player, microphone capture, plain audio input and the
// conversion of a recorded stream file to AVI, all through the maker's player.
//
// Every user of a channel asks the pool for the channel of a window number and
// gets the same object every time. Channels are about 1 MB each, so they are
// created on first use, and they live until release(index) or the end of the
// process.
//
// Ports:
//   0 .. 255    live windows (64 per live page)
//   256 .. 447  playback and the host's other numbered windows
//   490         the special channel, made by init
//   499         the talk player
//
// Traps: getChannel returns null for any other number and before init; callers
// check. Talk and capture work only for the maker's vendor types (talk player
// and talk input 0, 1, 8, 9, 10; capture 0, 8, 9, 10) and answer false for the
// others without touching the player.
#pragma once

#include <QMutex>

#include <cstdint>
#include <ctime>

class CDecodeChannel;
template <typename T> class CSingletonHolder;

// A block of captured microphone samples: (data, length in bytes, user value).
// Runs on the player's capture thread.
typedef void (*AudioCaptureCallback)(const char *data, int length, intptr_t user);
// Progress of a file conversion: (amount done, total, user value); done equals
// total when the conversion has finished. Runs on the converter's thread.
typedef void (*ConvertProgressCallback)(int64_t done, int64_t total, void *user);

class CDecodeChannelManager
{
public:
    static constexpr int kMaxChannels = 448;
    static constexpr int kSpecialPort = 490;
    static constexpr int kTalkPort = 499;

    static CDecodeChannelManager *Instance();
    // Deletes the pool and every channel in it; the library never calls it.
    static void UnInstance();

    // Sets the number of usable indices and creates the special channel; false
    // for a count above 448.
    bool init(int count);
    // The channel of a window number, created on first use; the special channel
    // for 490; null for any other number.
    CDecodeChannel *getChannel(int index);
    // Deletes the channel of an index; out-of-range indices do nothing.
    void release(int index);
    void releaseAll();

    // Talk audio from a device, played on `port` without a window.
    bool openTalkPlayer(int port, int vendorType);
    bool closeTalkPlayer(int port, int vendorType);
    bool inputTalkData(int port, int vendorType, const char *data, int length);

    // Microphone capture; `reserved` is not passed on. Talk uses 16 bits,
    // 8000 samples per second and blocks of 640 bytes.
    bool startAudioCapture(AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec, int length,
        int reserved, intptr_t user, int vendorType);
    bool stopAudioCapture(int vendorType);
    // One call of the player's data input with the values unchanged; its result.
    int inputAudioData(int port, const char *data, int length);

    // Starts converting a recorded stream file into an AVI file; true when the
    // converter took the job. `kind` is not read (callers pass 2).
    bool convertH264ToAvi(
        const char *source, const char *target, int kind, ConvertProgressCallback callback, void *user);

private:
    friend class CSingletonHolder<CDecodeChannelManager>;
    CDecodeChannelManager();
    ~CDecodeChannelManager();
    CDecodeChannelManager(const CDecodeChannelManager &) = delete;
    CDecodeChannelManager &operator=(const CDecodeChannelManager &) = delete;

    // Registered with every channel; repeats of one value within 10 s are dropped.
    static void OnChannelStatus(int index, int value, void *user);

    struct StatusRecord
    {
        int value = 0;
        std::time_t reported = 0;
    };

    CDecodeChannel *m_channels[kMaxChannels] = {};
    CDecodeChannel *m_specialChannel = nullptr;
    int m_channelCount = 0;
    QMutex m_tableMutex;
    StatusRecord m_status[kMaxChannels];
};
