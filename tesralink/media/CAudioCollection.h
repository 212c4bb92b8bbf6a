// Microphone capture through the toolkit's audio input, as a second way
// beside the maker player's capture (nothing in the library uses it). The
// captured PCM (8000 samples per second, mono, 16-bit signed, whatever the
// arguments ask) goes through the audio sink QMyIODevice to the callback
// given at open.
//
// Open and close are signals connected to the slots with blocking queued
// connections, so they run on the thread that owns this object, which must
// run an event loop; the wrappers call the slots directly when they are
// called on that thread.
#pragma once

#include "util/QMyIODevice.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>

class QAudioSource;
template <typename T> class CSingletonHolder;

class CAudioCollection : public QObject
{
    Q_OBJECT

public:
    explicit CAudioCollection(QObject *parent = nullptr);
    ~CAudioCollection() override;

    static std::shared_ptr<CAudioCollection> Instance();
    static void UnInstance();

    // Wrappers around the two slots; true when capture started or stopped.
    bool OpenAudioRecord(
        void *callback, long bitsPerSample, long samplesPerSec, long length, long reserved, intptr_t user);
    bool CloseAudioRecord();
    bool IsRunning() const { return m_running; }

Q_SIGNALS:
    void sig_OpenAudioRecord(void *pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength, long nReserved,
        intptr_t nUser, bool *ret);
    void sig_CloseAudioRecord(bool *ret);

public Q_SLOTS:
    // `pCallBack` is a MyIODeviceCallback. Nothing happens (ret false) while
    // capture runs, or when the default input cannot deliver the format.
    void slot_OpenAudioRecord(void *pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength, long nReserved,
        intptr_t nUser, bool *ret);
    void slot_CloseAudioRecord(bool *ret);
    void slot_ReadBuffer();

private:
    // The slots' answers travel back to the calling thread under this lock.
    void SetResult(bool *ret, bool value);
    bool TakeResult(const bool &ret);

    std::mutex m_resultMutex;
    QMyIODevice *m_device = nullptr;
    QAudioSource *m_input = nullptr;
    bool m_running = false;
};
