// Encodes recordings when they are first asked for and keeps them for reuse,
// up to a number of bytes (the least recently used go first; what a sender
// still holds lives on with it). Two encoder threads work through the files
// asked for in turn; a reader that waits for more frames of a content is told
// on the device's thread.
//
// Video files are the channel's stream settings over the file's length, the
// test pattern with the recording's own time burnt in (and in the key-frame
// heads), A-law audio when the channel has it. A picture is one key frame of
// encode type 3 (JPEG) with the picture's time.
#pragma once

#include "CSimRecordedContent.h"
#include "CSimRecordings.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSimWakeup;

class CSimRecordingCache : public QObject
{
public:
    using Content = std::shared_ptr<CSimRecordedContent>;

    // The catalogue must outlive the cache.
    CSimRecordingCache(const CSimRecordings *catalogue, qint64 maxBytes, QObject *parent);
    ~CSimRecordingCache() override;

    // The content of a file; its encoding starts when it is not there yet.
    Content Get(const SimRecordingFile &file);
    // Calls `ready` once on this object's thread when the content has more
    // than `have` frames or is complete (at once when it already is), unless
    // `context` is gone by then.
    void WhenGrown(const Content &content, size_t have, QObject *context, std::function<void()> ready);

    // Contents kept, and their bytes.
    size_t CachedCount() const { return m_entries.size(); }
    qint64 CachedBytes() const { return m_cachedBytes; }

private:
    struct Entry
    {
        Content content;
        uint64_t lastUse = 0;
        bool counted = false; // its bytes are in m_cachedBytes
    };
    struct Waiter
    {
        Content content;
        QPointer<QObject> context;
        std::function<void()> ready;
    };

    void Work();
    void Encode(const Content &job);
    void EncodeVideo(const Content &job);
    void EncodePicture(CSimRecordedContent &content);
    // On an encoder thread: the content grew for a waiting reader, or ended.
    void Hand(const Content &content);
    // On the device's thread.
    void TakeHanded();
    void Evict();

    const CSimRecordings *m_catalogue;
    qint64 m_maxBytes;
    qint64 m_cachedBytes = 0;
    uint64_t m_useCounter = 0;
    std::map<QString, Entry> m_entries;
    std::multimap<const CSimRecordedContent *, Waiter> m_waiters;

    std::mutex m_jobLock;
    std::condition_variable m_jobAdded;
    std::deque<Content> m_jobs;
    bool m_quit = false;
    std::atomic<bool> m_stopping { false }; // read between frames
    std::vector<std::thread> m_threads;

    std::mutex m_handLock;
    std::vector<Content> m_handed;
    CSimWakeup *m_wake = nullptr;
};
