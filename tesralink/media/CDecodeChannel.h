// One numbered display slot: takes a live or playback stream, or a local
// file, hands it to the player of its family, which decodes it and draws it
// into the host's window, and records it to local files on request.
//
// The channel's number is its port. For live and playback windows it is the
// window number, so it also picks the host's draw callback (one per group of
// 64 windows): ports 256 and up never call a host draw callback, ports 320 and
// up never reach the fisheye render thread.
//
// Player family (set from the device's vendor type):
//   0, 1, 8, 9, 10  the maker's player (Plimsor); 1 is ONVIF
//   2               vendor 2's player
//   3               vendor 3's player
//   4, above 10     none: every player operation fails
//   5               the maker's player, but input is refused
//   6               the maker's player for files only
//   7               pass-through: open, start and input succeed, nothing decodes
//
// Traps:
// - Channels belong to the pool and are shared: get them with
//   CDecodeChannelManager::getChannel and keep the pointer while you use it.
// - The first argument of most operations is a value the caller fills (0, a
//   stream handle or a data type) and the channel does not read.
// - open on an opened channel reports success without reopening, but has
//   already switched the family.
// - Player calls are not locked: a channel is driven by one session at a time.
//   InputData arrives on the SDK's stream thread; only the record state is
//   guarded (by the channel's record mutex).
// - A session that ends calls, in this order: SetDisplayRegion with everything
//   zero, Stop, CloseStream and, for live streams, CloseFrameSplitter.
#pragma once

#include "TesraLink.h"
#include "media/DisplayRegion.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class CAviWriter;

// End of a played file: (the channel's port, user value). Runs on the player's thread.
typedef void (*DecodeFileEndCallback)(int port, void *user);
// Channel status report: (port, value, user value).
typedef void (*DecodeStatusCallback)(int port, int value, void *user);

class CDecodeChannel : public QObject, public std::enable_shared_from_this<CDecodeChannel>
{
    Q_OBJECT

public:
    // Paths handed to a channel are limited to this many bytes with the terminator.
    static constexpr int kPathSize = 256;
    // Ports from here on never call a host draw callback, and never reach the
    // fisheye render thread from kNoRenderPort on.
    static constexpr int kNoDrawPort = 256;
    static constexpr int kNoRenderPort = 320;
    static constexpr int kMaxVolume = 0xFFFF;

    explicit CDecodeChannel(int port, QObject *parent = nullptr);
    ~CDecodeChannel() override;

    // The sessions' scale between the host's volume 0 to 10 and the channel's
    // 0 to 0xFFFF. Reading rounds to the nearest level, so a level set is the
    // level read back (0 included).
    static int VolumeToPlayer(int level);
    static int VolumeFromPlayer(int value);

    // The player family set by open, OpenFile or SetPlayerType.
    int GetPlayerType() const { return m_playerType.load(); }
    bool IsOpened() const { return m_opened.load(); }

    // Host window. `hwnd` is the address of the host's QWidget; 0 changes nothing.
    // The channel's sig_setVRFishType follows the window's widget.
    virtual bool SetWindow(uintptr_t hwnd) = 0;
    virtual uintptr_t GetWindow() = 0;
    virtual bool SetDecodeMode(int flag) = 0;
    // Accepted and ignored.
    virtual bool SetOverlay(int value1, int value2, int value3, int value4, int value5) = 0;
    virtual bool SetDisplayRegion(DisplayRegion region) = 0;

    // Opens a stream in the family's player. realTime 1 for live streams, 0 for
    // playback and recording-only streams.
    virtual bool open(int reserved, int family, int realTime) = 0;
    virtual bool CloseStream(int reserved) = 0;
    virtual bool OpenFile(int reserved, int family, const char *path) = 0;
    virtual bool CloseFile(int reserved) = 0;
    // Starts play into the host window and installs the draw path; decides the
    // process's OpenGL support value on the first call of the process.
    virtual bool StartPreview(int reserved) = 0;
    virtual bool Stop(int reserved, int reserved2) = 0;
    // Stream data of one SDK callback; `extended` selects the player's extended
    // input with a and b. Called on the SDK's stream thread.
    virtual bool InputData(
        int reserved, const unsigned char *data, int length, int dataType, int a, int b, int extended)
        = 0;

    virtual bool OpenSound(int reserved) = 0;
    virtual bool CloseSound(int reserved) = 0;
    virtual bool CapturePicture(int reserved, const char *path) = 0;
    virtual bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) = 0;
    // Leaves the outputs untouched where the player gives nothing.
    virtual bool GetColor(int reserved, int *brightness, int *contrast, int *saturation, int *hue) = 0;
    virtual bool Fast(int reserved) = 0;
    virtual bool Slow(int reserved) = 0;
    virtual bool Pause(int reserved, bool pause) = 0;
    // Position in the file, 0.0 to 1.0.
    virtual bool SetPlayPos(int reserved, float position) = 0;
    virtual float GetPlayPos(int reserved) = 0;
    // Time of the frame being played, in the player's unit (the maker's player:
    // seconds since 1970 of the current frame); 0 for families that have none.
    virtual int64_t GetPlayedTime(int reserved) = 0;
    virtual bool NextFrame(int reserved) = 0;
    virtual bool PrevFrame(int reserved) = 0;

    virtual int PlayerPassThrough1(int reserved, void *pointer) = 0;
    virtual int PlayerPassThrough2(int reserved) = 0;
    virtual bool PlayerPassThrough3(int reserved) = 0;
    // Drops the player's buffered data (before a seek).
    virtual bool ResetBuffers(int reserved) = 0;
    virtual bool PlayerPassThrough4(int reserved) = 0;
    // Kind 1: the frame time as six int32 (year, month 1-12, day, hour, minute,
    // second); `length` is set to 24 first and a smaller buffer fails.
    virtual bool QueryInfo(int reserved, int kind, char *buffer, int size, int *length) = 0;

    // The player's own recording of the stream. Family 2's player has none:
    // the channel writes the stream byte for byte instead, into a path that
    // is no AVI file.
    virtual bool StartDataRecord(int streamHandle, const char *path, int value) = 0;
    virtual bool StopDataRecord(int streamHandle) = 0;
    virtual bool SetPlayerType(int family) = 0;

    // The channel's own recording, three independent kinds: manual, motion and
    // alarm. A ".avi" path is written frame by frame into an AVI file, any other
    // byte for byte; the bare streams of families 2 and 3 from the access unit
    // of a key picture on, with its parameter sets first, so that every file
    // decodes from its first picture. The file is made with the record's
    // first picture (a start only checks that one can be made there), so a
    // record that never gets one leaves none. A start on a kind that records
    // ends that record and returns false; the next start opens a new file.
    // An H.265 stream moves
    // the record to the same name ending in ".h265"; the stop reports that
    // through `isH265`.
    virtual bool StartRecord(int reserved, const char *path) = 0;
    virtual bool StopRecord(int reserved, int *isH265) = 0;
    virtual bool IsRecording() = 0;
    virtual bool StartMotionRecord(int reserved, const char *path) = 0;
    virtual bool StopMotionRecord(int reserved, int *isH265) = 0;
    virtual bool IsMotionRecording() = 0;
    virtual bool StartAlarmRecord(int reserved, const char *path) = 0;
    virtual bool StopAlarmRecord(int reserved, int *isH265) = 0;
    virtual bool IsAlarmRecording() = 0;
    // The records RecordWriteFailed asks about: the three kinds above and the
    // player's own recording (StartDataRecord).
    enum RecordSlot { kManualRecord = 0, kMotionRecord = 1, kAlarmRecord = 2, kDataRecord = 3 };
    // Whether the slot's running record can no longer reach its file: a write
    // failed (a full disk), after which the record writes nothing more until
    // it is stopped and its stop closes the file with the frames that reached
    // it whole; or the file has lost its name (it or its folder was removed),
    // so what it still takes is lost with it.
    virtual bool RecordWriteFailed(int slot) = 0;
    // Whether the slot's running record writes into a file that has lost its
    // name (deleted or moved away, its folder or another program's doing).
    virtual bool RecordFileGone(int slot) = 0;
    // The slot's running record goes on into a new file at the stream's next
    // key picture: the old file takes the stream up to it, the new one begins
    // with it, so nothing falls between the two. A record whose file has not
    // been made yet (no picture came) just takes the new name. False when the
    // slot does not record (or its player cannot be switched).
    virtual bool RollRecord(int slot, const char *path) = 0;
    // The file the slot's running record writes now; empty while none has
    // been made (a record's file is made with its first picture, so one that
    // never gets a picture leaves none) or none runs. It changes at a roll,
    // and where the stream turns to the other codec.
    virtual std::string RecordFileOf(int slot) = 0;

    // Volume 0 to 0xFFFF.
    virtual bool SetVolume(int reserved, int volume) = 0;
    virtual int GetVolume(int reserved) = 0;
    // Size of the decoded picture; false for a null output or a family that
    // does not know it (ONVIF's included).
    virtual bool GetPictureSize(int reserved, int *width, int *height) = 0;
    virtual bool PlayerPassThrough5(int reserved, int value) = 0;
    virtual bool Reserved1(int value1, int value2, int value3) = 0;
    virtual bool SetPlayerParam0(int value) = 0;
    // Level 1 to 7 (Local/FluencyLevel).
    virtual bool SetFluency(int reserved, int level) = 0;
    virtual bool SetFileEndCallBack(int reserved, DecodeFileEndCallback callback, void *user) = 0;
    virtual bool SetStatusCallback(int reserved, DecodeStatusCallback callback, void *user) = 0;
    virtual bool SetPort(int port) = 0;
    // The port the channel was created for: its window number.
    virtual int GetPort() = 0;
    // Installs a player callback: kind 1 decode, 2 draw (the host's draw callback
    // and its user value), 3 information frames. The player's result; 0 for other kinds.
    virtual int SetCallBack(int kind, Tesra_DrawCallback callback, intptr_t user) = 0;
    virtual int SetPictureSize(int value1, int value2, int value3, int width, int height, int value6, int value7) = 0;
    virtual int Reserved2() = 0;
    virtual bool SetFishEye(bool enable) = 0;
    // The frame splitter feeds AVI recording; each create or destroy forgets the stream's encode type.
    virtual bool OpenFrameSplitter() = 0;
    virtual bool CloseFrameSplitter() = 0;

    // Path of the running manual record; empty when none.
    const char *GetRecordPath() const { return m_recordPath; }

Q_SIGNALS:
    // The fisheye type the render thread found (type, mount, shape); all 0 when
    // the render thread is released.
    void sig_setVRFishType(int nType, int nMount, int nShape);

protected:
    std::atomic<bool> m_opened { false }; // a stream or file is open in the player
    std::atomic<int> m_playerType { 0 };
    std::atomic<int> m_port { 0 };
    std::atomic<uintptr_t> m_hWnd { 0 };

    // Manual record (kind 0); the motion and alarm kinds live in the implementation.
    std::FILE *m_recordFile = nullptr;
    char m_recordPath[kPathSize] = {};
    CAviWriter *m_recordAvi = nullptr;
    bool m_recordIsAvi = false;
    // Local/RecordFormat at the latest record start: 0 records AVI.
    int m_recordFormat = 0;
    // The data file of family 5's StartDataRecord.
    std::FILE *m_dataFile = nullptr;
};
