// The process-wide pool of decode channels, and the audio paths that belong
// to no window: the talk player, microphone capture, plain audio input and the
// conversion of a recorded stream file to AVI, all through the maker's player.
//
// Every user of a channel asks the pool for the channel of a window number and
// gets the same object every time. Channels are about 1 MB each, so they are
// created on first use, and they live until release(index) or the end of the
// process. Channels are shared: release() takes a channel out of the pool,
// and it goes when its last user lets go of it.
//
// Ports:
//   0 .. 255    live windows (64 per live page)
//   256 .. 447  playback and the host's other numbered windows
//   490         the special channel, made by init
//   499         the talk player
//   512 .. 1023 channels of their own, for sessions that draw into no
//               window (takeOwnChannel)
//
// Traps: getChannel returns null for any other number and before init; callers
// check. Talk and capture work only for the maker's vendor types (talk 0, 1,
// 8, 9, 10; capture 0, 8, 9, 10) and answer false for the others without
// touching the player.
#pragma once

#include <QMutex>

#include <cstdint>
#include <ctime>
#include <memory>

class CDecodeChannel;
class CDecodeSoftChannel;
template <typename T> class CSingletonHolder;

// A block of captured microphone samples: (data, length in bytes, user value).
// Runs on the player's capture thread.
typedef void (*AudioCaptureCallback)(const char *data, int length, intptr_t user);
// Progress of a file conversion: (amount done, total, user value); done equals
// total when the conversion has finished, -1 when it failed. Runs on the
// converter's thread.
typedef void (*ConvertProgressCallback)(int64_t done, int64_t total, void *user);

class CDecodeChannelManager
{
public:
    static constexpr int kMaxChannels = 448;
    static constexpr int kSpecialPort = 490;
    static constexpr int kTalkPort = 499;
    static constexpr int kFreeFlags = 64;
    static constexpr int kFirstOwnPort = 512;
    static constexpr int kOwnChannels = 512;

    static std::shared_ptr<CDecodeChannelManager> Instance();
    static std::shared_ptr<CDecodeChannelManager> Peek();
    // Lets go of the pool and every channel in it; the library never calls it.
    static void UnInstance();

    // Sets the number of usable indices and creates the special channel (once);
    // false for a count above 448 or below 0.
    bool init(int count);
    // The channel of a window number, created on first use; the special channel
    // for 490; null for any other number.
    std::shared_ptr<CDecodeChannel> getChannel(int index);
    // Takes the channel of an index out of the pool; out-of-range indices do nothing.
    void release(int index);
    void releaseAll();
    int GetChannelCount() const;

    // A channel of its own for a session that draws into no window (a
    // recording or a picture of a device channel), so that it never feeds,
    // draws into or closes a window's channel, whatever window number its
    // request names: made afresh, found by getChannel with its port until it
    // is given back. The port, or -1 when every one is taken.
    int takeOwnChannel();
    // The channel goes once its last user lets go of it; other ports do nothing.
    void giveBackOwnChannel(int port);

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

    // The 64 free flags (all set at the start): the first set one, or -1.
    int FirstFreeFlag();
    void SetFreeFlag(int index, bool free);
    // Lets go of the audio device where nothing plays; true when it worked.
    bool ReleaseSoundDevice();
    // Appends a block to a file: 0, or -1 when the file cannot be opened.
    static int AppendToFile(const char *path, const void *data, int length);

private:
    friend class CSingletonHolder<CDecodeChannelManager>;
    CDecodeChannelManager();
    ~CDecodeChannelManager();
    CDecodeChannelManager(const CDecodeChannelManager &) = delete;
    CDecodeChannelManager &operator=(const CDecodeChannelManager &) = delete;

    // Registered with every channel; repeats of one value within 10 s are dropped.
    static void OnChannelStatus(int index, int value, void *user);
    void ReportStatus(int index, int value);

    struct StatusRecord
    {
        int value = 0;
        std::time_t reported = 0;
    };

    mutable QMutex m_tableMutex;
    std::shared_ptr<CDecodeSoftChannel> m_channels[kMaxChannels];
    std::shared_ptr<CDecodeSoftChannel> m_specialChannel;
    int m_channelCount = 0;
    std::shared_ptr<CDecodeSoftChannel> m_ownChannels[kOwnChannels]; // null while free

    QMutex m_freeMutex;
    bool m_free[kFreeFlags];

    QMutex m_statusMutex;
    StatusRecord m_status[kMaxChannels];
};
