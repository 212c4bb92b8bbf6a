// Sends recorded media down one attached connection: a playback paced by the
// frames' own times (scaled by the speed; pause, resume and seek), a download
// of a file or a time span as fast as the peer reads, or a picture download.
// It takes the contents from the recording cache as they are encoded, never
// lets more than a little wait in the socket (a slow reader slows it, nothing
// is dropped), reports positions, and ends with StreamDataEnd. An armed stall
// stops a download for good once it has sent that many bytes.
//
// Lives on the device's thread.
#pragma once

#include "CSimRecordingCache.h"
#include "CSimRecordings.h"

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class CSimConnection;
class QTimer;

class CSimMediaSender : public QObject
{
public:
    enum Mode {
        Play,
        DownloadFile,
        DownloadTime,
        Pictures,
    };

    // A file, the part of it to send (ms from its begin) and where it lies in
    // what is played (ms of its begin from the begin of the whole).
    struct Segment
    {
        SimRecordingFile file;
        int32_t fromMs = 0;
        int32_t toMs = 0;
        qint64 offsetMs = 0;
    };

    struct Summary
    {
        bool complete = false; // everything was sent
        bool stalled = false;
        uint64_t bytes = 0;
        QString sha256; // of the bytes a download sent
    };

    // `totalMs`: the length of what is played (play and download by time).
    // `stallAfter`: bytes after which a download stops; below 0 none.
    CSimMediaSender(Mode mode, CSimConnection *link, uint32_t id, std::vector<Segment> segments, qint64 totalMs,
        CSimRecordingCache *cache, qint64 stallAfter, std::function<void(const Summary &)> onEnd, QObject *parent);
    ~CSimMediaSender() override;

    // Begins sending once the current event is over (after the attach answer).
    void Start();
    // A PlayControl action: 1 or an SDK error.
    int Control(int action, int value);
    // Sends nothing more (the sender is about to go).
    void Stop();

    Summary Result() const;
    bool Ended() const { return m_ended; }
    Mode Kind() const { return m_mode; }

private:
    using Clock = std::chrono::steady_clock;

    void Pump();
    bool PumpFile();
    void NextSegment();
    void WaitForMore(size_t have);
    bool Blocked();
    bool Download() const { return m_mode == DownloadFile || m_mode == DownloadTime; }
    // Sends the bytes gathered for a download; false when an armed stall stops it.
    bool FlushChunk();
    void SendPosition(uint32_t total, uint32_t done);
    void Finish();

    const Mode m_mode;
    QPointer<CSimConnection> m_link;
    const uint32_t m_id;
    std::vector<Segment> m_segments;
    const qint64 m_totalMs;
    CSimRecordingCache *m_cache;
    const qint64 m_stallAfter;
    std::function<void(const Summary &)> m_onEnd;
    QTimer *m_timer;

    size_t m_segment = 0;
    CSimRecordingCache::Content m_content;
    size_t m_index = 0;
    bool m_started = false; // the current segment's first frame is found
    bool m_blocked = false; // waits for the socket to take what it has
    bool m_paused = false;
    bool m_ended = false;
    bool m_stalled = false;
    double m_speed = 1.0;
    bool m_anchored = false;
    Clock::time_point m_anchorWall;
    qint64 m_anchorPosition = 0;
    Clock::time_point m_lastReport;
    qint64 m_position = 0;
    uint64_t m_sent = 0;
    uint64_t m_fileBytes = 0; // a download by file: its whole size
    std::vector<uint8_t> m_chunk;
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
};
