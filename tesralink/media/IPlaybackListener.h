// How a playback session reports to its owner (the playback module).
// Called on the session's worker thread and on the adapter's callback threads,
// never on the owner's own thread: an implementation only posts what it gets.
#pragma once

class CPlaybackSession;

class IPlaybackListener
{
public:
    enum {
        NOTIFY_PLAY_POS = 3, // play position in per mille; 1000 at the end (also of a download)
        NOTIFY_DOWNLOAD_POS = 4, // download progress in per mille
        NOTIFY_DOWNLOAD_STALLED = 9, // a download made no progress for 10 s; value 0
    };

    virtual void OnPlaybackNotify(int kind, CPlaybackSession *session, int value) = 0;

protected:
    // Owners are never deleted through the listener.
    ~IPlaybackListener() = default;
};
