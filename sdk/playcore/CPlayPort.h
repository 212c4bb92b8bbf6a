// One player port: a stream or a file, decoded on the port's own play thread
// and shown in the host's window, with the play controls, sound, pictures and
// recording the vendor players offer. The three player libraries map their C
// calls onto it one to one.
//
// States: closed -> opened (OpenStream or OpenFile) -> playing (Play) ->
// stopped (Stop) -> closed (CloseStream / CloseFile). Each call returns
// whether it worked and leaves the reason in LastError().
//
// Threads: every call may come from any thread. The play thread exists from
// Play to Stop; the draw, decode, information and file callbacks run on it.
// A callback may call the port again; Stop from a callback ends the play
// thread after the callback returns (the next Play or Stop joins it).
//
// Traps:
// - InputData on a playback stream (open mode 1) applies back-pressure: while
//   the port plays and the stream buffer is full (a paused or slow playback)
//   it blocks the caller until there is room, or until Stop, CloseStream or
//   ResetBuffer(1) (the frames of that call are then dropped). Not playing, a
//   full buffer refuses the frames (ErrBufferFull). A live
//   stream (mode 0) never blocks: it drops the oldest frames up to a key frame.
// - One thread at a time should feed a stream.
// - Annex B streams hold each picture back until the next one starts.
#pragma once

#include "CFrameScaler.h"
#include "CPictureWriter.h"
#include "CVideoDecoder.h"
#include "CVideoDisplay.h"
#include "FramePool.h"
#include "PlayCore.h"

#include <QRectF>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace playcore {

class CFileSource;
class CStreamRecorder;
class IStreamParser;
struct SoundRing;

class CPlayPort
{
public:
    static constexpr int kSpeedMin = -3; // 1/8
    static constexpr int kSpeedMax = 3; // 8x
    static constexpr int kMaxVolume = 0xFFFF;
    // Picture formats as the players number them.
    static constexpr int kPictureBmp = 0;
    static constexpr int kPictureJpeg = 1;

    CPlayPort(int port, StreamFormat format);
    ~CPlayPort();
    CPlayPort(const CPlayPort &) = delete;
    CPlayPort &operator=(const CPlayPort &) = delete;

    int Port() const { return m_port; }
    PlayError LastError() const { return PlayError(m_lastError.load()); }
    // Keeps `error` as the last error; true exactly for ErrNone.
    bool Report(PlayError error);

    // Streams. The mode may be set before or after opening (ModeRealTime, ModeFile).
    bool SetStreamOpenMode(int mode);
    bool OpenStream(const uint8_t *header, int headerSize, int bufferSize);
    bool InputData(const uint8_t *data, int length);
    bool CloseStream();

    // Files.
    bool OpenFile(const char *path);
    bool CloseFile();

    // Play. hwnd is the host's QWidget address; 0 plays without a window, or,
    // while playing, resumes normal play in the current window.
    bool Play(uintptr_t hwnd);
    bool Stop();
    bool Pause(bool pause);
    bool Fast();
    bool Slow();
    bool NextFrame();
    bool PrevFrame();
    bool SetPlayPos(float position);
    float GetPlayPos();
    int Speed();
    // Time of the frame shown: seconds since 1970 from the stream's heads; 0 unknown.
    int64_t CurrentFrameTime();
    // Milliseconds of the stream or file played up to the frame shown.
    uint32_t PlayedTimeMs();
    bool Refresh();
    bool ResetBuffer(int kind);
    bool ResetDecoder();
    int SourceBufferRemain();
    int64_t ShownFrameIndex();

    // Callbacks (null removes).
    bool SetDrawCallback(DrawCallback callback, intptr_t user);
    bool SetDecodeCallback(DecodeCallback callback, intptr_t user);
    bool SetInfoCallback(InfoCallback callback, intptr_t user);
    bool SetFileEndCallback(FileCallback callback, void *user);
    bool SetFileIndexCallback(FileCallback callback, void *user);

    // Pictures.
    bool GetPictureSize(int *width, int *height);
    bool CapturePicture(const char *path, PictureFormat format);
    bool CapturePicture(const char *path, int format); // kPictureBmp or kPictureJpeg
    // The current picture as a BMP file's bytes; `length` gets the size.
    bool GetBmp(uint8_t *buffer, int size, int *length);

    // Display. The region is a part of the picture in fractions (0 to 1); an
    // empty or disabled region shows the whole picture.
    bool SetDisplayRegion(const QRectF &region, bool enable);
    bool SetColor(const ColorAdjust &color);
    ColorAdjust Color();
    // The players' colour calls: region 0 only; null outputs are refused.
    bool SetColorValues(int region, int brightness, int contrast, int saturation, int hue);
    bool GetColorValues(int region, int *brightness, int *contrast, int *saturation, int *hue);
    bool SetPicQuality(bool high);
    bool SetDisplayBuf(int frames);
    bool SetDecodeMode(int mode); // 1 every frame, 2 key frames only
    bool SetFluency(int level); // 1 to 7
    bool SetParam(int param, int value);

    // Sound (8000 Hz G.711 or PCM), volume 0 to 0xFFFF.
    bool SoundOn();
    bool SoundOff();
    bool SetVolume(int volume);
    int Volume();

    // The player's own recording of a stream.
    bool StartDataRecord(const char *path);
    bool StopDataRecord();
    // 1 while the recording writes, 0 without one, -1 when a write to its
    // file failed and it writes no more.
    int DataRecordState();

    bool GetStatistics(PlayStatistics *out);

private:
    using Clock = std::chrono::steady_clock;
    enum class Source {
        None,
        Stream,
        File,
    };

    bool StepSpeed(int step);
    // One of the port's int settings, refused outside [lowest, highest].
    bool SetSetting(int &setting, int value, int lowest, int highest);
    void Run(); // the play thread
    bool Process(MediaFrame &frame);
    void HandlePicture(AVFrame *picture);
    bool WaitToShow(std::unique_lock<std::mutex> &lock, bool &showNow);
    void Show(AVFrame *picture);
    // Play thread, under m_mutex: draws the latest picture again when the window asked; true when it did.
    bool Redraw(std::unique_lock<std::mutex> &lock);
    void PlaySound(const MediaFrame &frame);
    void SeekFile(int64_t target); // the play thread, with m_discardUntil already at the target
    void FinishFile();
    int DecodeThreads() const; // under m_mutex and on the play thread
    int FrameRateFor(const MediaFrame &frame) const;
    void JoinWorker();
    void StopLocked(std::unique_lock<std::mutex> &lock);
    // Under m_mutex, the port closed: the decoder, its pictures and the
    // window's buffers go (a port is never deleted, and the next play makes
    // them anew); nothing while the play thread still runs.
    void FreePlayState();
    void ClearQueue(); // under m_mutex
    std::unique_ptr<MediaFrame> TakeFrame(); // under m_mutex
    void Recycle(std::unique_ptr<MediaFrame> frame); // under m_mutex
    void CountInput(int64_t bytes);
    void ResetStatistics();
    void RollSecond(Clock::time_point now); // under m_statsMutex

    const int m_port;
    const StreamFormat m_format;
    std::atomic<int> m_lastError { ErrNone };

    // Everything below up to the worker's own state is guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake; // the play thread
    std::condition_variable m_room; // feeders waiting for buffer room
    Source m_source = Source::None;
    int m_openMode = ModeRealTime;
    size_t m_bufferSize = 0;
    std::deque<std::unique_ptr<MediaFrame>> m_queue;
    FramePool m_spare;
    size_t m_queuedBytes = 0;
    int m_queuedVideo = 0;
    uint64_t m_inputGeneration = 0; // grows with every reset and close of the stream
    bool m_waitKey = false; // drop queued video until a key frame
    bool m_prebuffering = false;
    Clock::time_point m_lastInput;
    std::unique_ptr<CFileSource> m_file;
    bool m_playing = false;
    bool m_stop = false;
    bool m_paused = false;
    bool m_redraw = false; // the window wants its picture drawn again
    int m_speed = 0;
    int m_stepForward = 0;
    int64_t m_seekTarget = -1;
    int64_t m_discardUntil = -1; // pictures before it are decoded, not shown
    bool m_showAfterSeek = false;
    bool m_resetDecoder = false;
    bool m_fileEnded = false;
    int64_t m_shownIndex = -1;
    double m_shownTime = -1; // seconds since 1970, -1 unknown
    int m_shownRate = 0;
    Clock::time_point m_nextDue;
    int m_decodeMode = 1;
    int m_fluency = 0; // 0: not set
    int m_displayBuf = 1;
    bool m_keepAspect = false;
    bool m_render = true;
    bool m_highQuality = false;
    QRectF m_region;
    bool m_regionEnabled = false;
    ColorAdjust m_color;
    bool m_soundOn = false;
    int m_volume = kMaxVolume;
    std::shared_ptr<SoundRing> m_ring;
    DrawCallback m_drawCallback = nullptr;
    intptr_t m_drawUser = 0;
    DecodeCallback m_decodeCallback = nullptr;
    intptr_t m_decodeUser = 0;
    InfoCallback m_infoCallback = nullptr;
    intptr_t m_infoUser = 0;
    FileCallback m_fileEndCallback = nullptr;
    void *m_fileEndUser = nullptr;
    FileCallback m_fileIndexCallback = nullptr;
    void *m_fileIndexUser = nullptr;
    std::thread m_worker;

    // Stream parsing (the feeding thread).
    std::mutex m_parserMutex;
    std::unique_ptr<IStreamParser> m_parser;
    int64_t m_inputVideoCount = 0;

    // The player's own recording.
    std::mutex m_recordMutex;
    std::unique_ptr<CStreamRecorder> m_recorder;

    // The last decoded picture, for pictures on disk.
    std::mutex m_pictureMutex;
    AVFrame *m_lastPicture = nullptr;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;

    // Statistics.
    std::mutex m_statsMutex;
    PlayStatistics m_stats {};
    Clock::time_point m_secondStart;
    int64_t m_secondBytes = 0;
    int64_t m_secondFrames = 0;

    // The play thread's own state.
    CVideoDecoder m_decoder;
    CFrameScaler m_scaler;
    CVideoDisplay m_display;
    AVFrame *m_picture = nullptr;
    AVFrame *m_redrawPicture = nullptr; // the latest decoded picture while it is drawn again
    bool m_waitKeyDecode = true;
    int64_t m_lastKeyIndex = -1;
    int64_t m_keyPixels = 0; // picture size of the latest key frame's head; 0 unknown
    struct PictureMeta
    {
        double time; // seconds since 1970, -1 unknown
        int rate;
    };
    std::map<int64_t, PictureMeta> m_meta; // frames sent, not yet out of the decoder
    std::vector<uint8_t> m_i420;
    std::vector<int16_t> m_samples;
};

} // namespace playcore
