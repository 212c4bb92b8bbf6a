// The decode channel: drives the player of its family (the maker's Plimsor,
// vendor 2's PlayCtrl, vendor 3's dhplay), counts frame and bit rates for the
// host's draw callback, and hands the frames of fisheye streams to a render
// thread of its own (COpenGLThread) when the machine's OpenGL is good enough.
//
// The player calls the channel back on the port's play thread (decode, draw
// and information frames) with the channel as user value; the channel stops
// its port and clears those callbacks before it goes.
#pragma once

#include "CDecodeChannel.h"
#include "CRecordStartFinder.h"

#include <QMutex>
#include <QPointer>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COpenGLThread;
class QWidget;

class CDecodeSoftChannel : public CDecodeChannel
{
    Q_OBJECT

public:
    // Picture size the draw callback reports until the stream gives its own.
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    explicit CDecodeSoftChannel(int port, QObject *parent = nullptr);
    ~CDecodeSoftChannel() override;

    bool SetWindow(uintptr_t hwnd) override;
    uintptr_t GetWindow() override;
    bool SetDecodeMode(int flag) override;
    bool SetOverlay(int value1, int value2, int value3, int value4, int value5) override;
    bool SetDisplayRegion(DisplayRegion region) override;

    bool open(int reserved, int family, int realTime) override;
    bool CloseStream(int reserved) override;
    bool OpenFile(int reserved, int family, const char *path) override;
    bool CloseFile(int reserved) override;
    bool StartPreview(int reserved) override;
    bool Stop(int reserved, int reserved2) override;
    bool InputData(
        int reserved, const unsigned char *data, int length, int dataType, int a, int b, int extended) override;

    bool OpenSound(int reserved) override;
    bool CloseSound(int reserved) override;
    bool CapturePicture(int reserved, const char *path) override;
    bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int reserved, int *brightness, int *contrast, int *saturation, int *hue) override;
    bool Fast(int reserved) override;
    bool Slow(int reserved) override;
    bool Pause(int reserved, bool pause) override;
    bool SetPlayPos(int reserved, float position) override;
    float GetPlayPos(int reserved) override;
    int64_t GetPlayedTime(int reserved) override;
    bool NextFrame(int reserved) override;
    bool PrevFrame(int reserved) override;

    int PlayerPassThrough1(int reserved, void *pointer) override;
    int PlayerPassThrough2(int reserved) override;
    bool PlayerPassThrough3(int reserved) override;
    bool ResetBuffers(int reserved) override;
    bool PlayerPassThrough4(int reserved) override;
    bool QueryInfo(int reserved, int kind, char *buffer, int size, int *length) override;

    bool StartDataRecord(int streamHandle, const char *path, int value) override;
    bool StopDataRecord(int streamHandle) override;
    bool SetPlayerType(int family) override;

    bool StartRecord(int reserved, const char *path) override;
    bool StopRecord(int reserved, int *isH265) override;
    bool IsRecording() override;
    bool StartMotionRecord(int reserved, const char *path) override;
    bool StopMotionRecord(int reserved, int *isH265) override;
    bool IsMotionRecording() override;
    bool StartAlarmRecord(int reserved, const char *path) override;
    bool StopAlarmRecord(int reserved, int *isH265) override;
    bool IsAlarmRecording() override;
    bool RecordWriteFailed(int slot) override;
    bool RecordFileGone(int slot) override;
    bool RollRecord(int slot, const char *path) override;
    std::string RecordFileOf(int slot) override;

    bool SetVolume(int reserved, int volume) override;
    int GetVolume(int reserved) override;
    bool GetPictureSize(int reserved, int *width, int *height) override;
    bool PlayerPassThrough5(int reserved, int value) override;
    bool Reserved1(int value1, int value2, int value3) override;
    bool SetPlayerParam0(int value) override;
    bool SetFluency(int reserved, int level) override;
    bool SetFileEndCallBack(int reserved, DecodeFileEndCallback callback, void *user) override;
    bool SetStatusCallback(int reserved, DecodeStatusCallback callback, void *user) override;
    bool SetPort(int port) override;
    int GetPort() override;
    int SetCallBack(int kind, Tesra_DrawCallback callback, intptr_t user) override;
    int SetPictureSize(int value1, int value2, int value3, int width, int height, int value6, int value7) override;
    int Reserved2() override;
    bool SetFishEye(bool enable) override;
    bool OpenFrameSplitter() override;
    bool CloseFrameSplitter() override;

    // Vendor 3's region rule: the region's points scaled from the 8192 x 8192
    // space to the picture's pixels as {left, top, right, bottom}. With the
    // flag clear, exactly (0, 0)-(8192, 8192) means the whole picture with the
    // flag turned on, any other region an empty one. The flag to pass on.
    static bool DahuaRegion(const DisplayRegion &region, int width, int height, int rect[4]);

    // The render thread, while one exists (frames of a fisheye stream have
    // arrived since the last Stop).
    std::shared_ptr<COpenGLThread> RenderThread();
    // Frame and bit rate of the last full second, as the draw callback gets them.
    int FrameRate() const { return m_fps.load(); }
    int BitRateKbps() const { return m_kbps.load(); }

private:
    // Player callbacks, with the channel as user value.
    static void OnDecode(
        int port, const unsigned char *data, int size, int width, int height, int stamp, int type, intptr_t user);
    static void OnDraw(int port, void *painter, intptr_t user);
    // Hands the host's draw callback of the port's group to the second
    // (playCtrl) or third vendor's player.
    void InstallDrawHook(bool playCtrl);
    static void OnInfoFrame(int port, int length, int kind, const unsigned char *data, int reserved, intptr_t user);

    // The render thread, made (and reset) on first need when `create` is set;
    // `created` tells that this call made it.
    std::shared_ptr<COpenGLThread> GetRenderThread(bool create, bool *created = nullptr);
    // Ends the render thread now and lets it go; the host widget learns that
    // there is no fisheye picture any more.
    void ReleaseRenderThread();
    // GUI thread: follows the window's widget with sig_setVRFishType.
    void BindWidget();
    void ClearStatistics();
    // Local recording of the passing stream (record kinds 0 manual, 1 motion,
    // 2 alarm, 3 the player's own where the channel makes it). Called on the
    // stream thread.
    bool FeedRecordSplitter(const unsigned char *data, int length);
    // The block goes byte for byte to the kind's file; never to an AVI record.
    void WriteRecordData(const unsigned char *data, int length, int kind);
    // The same under the record mutex; the kind's file is made with its first bytes.
    void WriteRecordLocked(const unsigned char *data, int length, int kind);
    // A piece of the maker's stream into a kind's plain file, where a roll
    // of it waits for the key frame at `keyAt` (-1: none in the piece).
    void WritePieceLocked(const unsigned char *data, int length, int kind, int keyAt);
    // Where the bare stream's files may begin in a block (the finder's
    // reading of it), whether the stream turned to another codec there, and
    // where the unit that begins there ends.
    struct RecordStart
    {
        CRecordStartFinder::Start start;
        bool codecChanged = false;
        CRecordStartFinder::Codec codec = CRecordStartFinder::Codec::Unknown;
        int unitEnd = -1;
    };
    RecordStart ReadRecordStart(const unsigned char *data, int length);
    // The bare H.264 / H.265 stream of the second and third vendors' players
    // into every open kind that does not record into an AVI file: each file
    // begins at a key picture's access unit with its parameter sets, and
    // takes the stream byte for byte from there.
    void WriteStreamRecords(const unsigned char *data, int length, const RecordStart &found);
    // A new stream begins: the parameter sets of the last one are forgotten.
    void ResetRecordStart();
    // Every open kind that does not record into an AVI file.
    void WriteRawRecords(const unsigned char *data, int length);
    bool SwitchRecordToH265(const char *path, int kind);
    bool CloseRecordKind(const char *path, int kind, bool remove);
    bool OpenRecordKind(const char *path, int kind);
    bool StartRecordKind(int kind, const char *path);
    bool StopRecordKind(int kind, int *isH265);
    bool IsRecordingKind(int kind);
    // Under the record mutex: closes the kind's file (the manual record's
    // pending block goes into it first) and its AVI writer; whether either was open.
    bool CloseKindLocked(int kind);
    // Under the record mutex: makes the kind's file (and AVI writer) for its
    // first data; false when it cannot be made, which fails the record.
    bool MakeKindFileLocked(int kind);
    // Under the record mutex: the kind's file closes and its pending roll's
    // file is the one it records into from now on.
    void RollKindLocked(int kind);
    // Whether the kind records (a path is set; its file may not be made yet).
    bool KindOnLocked(int kind) { return RecordPath(kind)[0] != 0; }
    std::FILE *&RecordFile(int kind);
    char *RecordPath(int kind);
    CAviWriter *&RecordAvi(int kind);
    // Keeps the path of the player's own recording that has just started.
    void KeepDataRecordPath(const char *path);
    // Whether the name of the player's own recording no longer leads to the
    // file it writes (the file or its folder removed).
    bool DataRecordGone();
    // Whether the player's own recording (maker's and vendor 3's) has a roll pending.
    bool DataRollPending();
    // Where the maker's player's own recording rolls over in a block: its
    // key frame's head while a roll is pending (a key frame of another
    // encode type than the last asks for one); -1 for none.
    int DataRollKey(const unsigned char *data, int length);
    // The player's own recording goes on into a new file, named by the time,
    // at the next key picture (the stream turned codec); false when none runs.
    bool RollDataRecordAtCodec();
    // The player's own recording goes on into the file of its pending roll.
    void SwitchDataRecord();
    // Stops the port and removes the callbacks that point at this channel.
    void UnhookPlayers();

    // The Trobble frame splitter of the record path, and the stream's encode
    // type (-1 unknown, 2 H.264, 5 H.265).
    std::mutex m_splitterMutex;
    void *m_splitter = nullptr;
    int m_encodeType = -1;
    bool m_keyFrameSeen = false; // the stream's first key frame has passed

    // Motion (1) and alarm (2) records, and the player's own recording where
    // the channel makes it (3); the manual one lives in the base.
    struct RecordSlot
    {
        std::FILE *file = nullptr;
        char path[kPathSize] = {};
        CAviWriter *avi = nullptr;
    };
    RecordSlot m_extraRecords[3];
    // Bytes or frames of the stream that reached each kind's current file.
    bool m_recordWritten[4] = { false, false, false, false };
    // Each kind's current file of a bare stream has begun at a key picture.
    bool m_recordBegun[4] = { false, false, false, false };
    // A write to the kind's plain stream file failed (or the file could not
    // be made): it takes nothing more.
    bool m_recordFailed[4] = { false, false, false, false };
    // The kind's name asks for an AVI file.
    bool m_recordAviName[4] = { false, false, false, false };
    // Each kind's pending roll: the file it goes on into at the next key
    // picture (for kind 3 of the maker's and vendor 3's players, the
    // player's own recording). Guarded by the record mutex.
    std::string m_rollPath[4];
    // A roll of the player's own recording could not start its new file.
    bool m_dataRollFailed = false;
    // Serialises the player's own recording's start, stop and roll.
    std::mutex m_dataRecordMutex;
    // The file of the player's own recording (maker families), for its close,
    // and which file it was when the player made it.
    std::string m_dataRecordPath;
    bool m_dataRecordKnown = false;
    // The encode type of the last key frame the maker's player's own
    // recording took (-1 none yet).
    int m_dataRecordEncode = -1;
    uint64_t m_dataRecordDevice = 0;
    uint64_t m_dataRecordInode = 0;
    // Where the bare stream's files may begin; the stream thread reads
    // through it, sessions reset it when a stream ends or begins.
    std::mutex m_recordStartMutex;
    CRecordStartFinder m_recordStart;
    // The manual record's pending block: it lags one block behind the stream.
    std::unique_ptr<unsigned char[]> m_pending;
    int m_pendingFill = 0;
    QMutex m_recordMutex;

    // Statistics of the current second: the input thread adds bytes, the
    // player's threads count frames and draw calls.
    std::atomic<int64_t> m_secondStart { 0 }; // ms
    std::atomic<int64_t> m_byteCount { 0 };
    std::atomic<int> m_frameCount { 0 };
    std::atomic<int> m_drawCalls { 0 };
    std::atomic<int> m_lastInputLength { 0 };
    std::atomic<int> m_kbps { 0 };
    std::atomic<int> m_fps { 0 };

    QMutex m_renderMutex;
    std::shared_ptr<COpenGLThread> m_renderThread;

    const bool m_stopInput = false; // never set: input is never refused for it

    // The host's draw callback of the port's group, taken at StartPreview.
    mutable std::mutex m_callbackMutex;
    Tesra_DrawCallback m_drawCallback = nullptr;
    intptr_t m_drawUser = 0;
    DecodeStatusCallback m_statusCallback = nullptr;
    void *m_statusUser = nullptr;

    std::atomic<int> m_pictureWidth { kDefaultWidth };
    std::atomic<int> m_pictureHeight { kDefaultHeight };
    std::vector<unsigned char> m_rgb; // SetPictureSize's buffer

    std::atomic<bool> m_plimsorHooked { false }; // callbacks installed in the maker's player
    // The decoded pictures are handed over (a copy of each) only while a
    // render thread may take them; otherwise the draw callback counts frames.
    std::atomic<bool> m_decodeHooked { false };
    std::atomic<bool> m_dhplayHooked { false };
    std::atomic<bool> m_playCtrlHooked { false }; // the draw hook installed in the second vendor's player
    // The players that hold a stream or file of this port (bits of Held): a
    // family changed while open closes in the new family's player, so the
    // channel's end closes what each player still holds.
    std::atomic<unsigned> m_held { 0 };

    // GUI thread only: the widget sig_setVRFishType is connected to.
    QPointer<QWidget> m_boundWidget;
};
