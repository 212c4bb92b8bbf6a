/*
 * Captures from the default audio input and pushes the samples into m_device, which hands them to
 * the caller's callback. The public wrappers run the slots on the object's own thread, directly or
 * by a blocking signal, and the slots report through a bool on the caller's stack. m_running
 * decides whether an open or a close has anything to do.
 */
#include "CAudioCollection.h"

#include "util/CSingletonHolder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

namespace {

CSingletonHolder<CAudioCollection> g_holder;

} // namespace

std::shared_ptr<CAudioCollection> CAudioCollection::Instance()
{
    return g_holder.Get([]() { return new CAudioCollection; });
}

void CAudioCollection::UnInstance()
{
    g_holder.Release();
}

CAudioCollection::CAudioCollection(QObject *parent)
    : QObject(parent)
    , m_device(new QMyIODevice(this))
{
    // Blocking, because the slot writes through a pointer to a local variable of the waiting
    // caller, which must still exist then.
    connect(this, &CAudioCollection::sig_OpenAudioRecord, this, &CAudioCollection::slot_OpenAudioRecord,
        Qt::BlockingQueuedConnection);
    connect(this, &CAudioCollection::sig_CloseAudioRecord, this, &CAudioCollection::slot_CloseAudioRecord,
        Qt::BlockingQueuedConnection);
}

CAudioCollection::~CAudioCollection()
{
    bool ret = false;
    // The answer is dropped: false here just means that no capture was running.
    slot_CloseAudioRecord(&ret);
}

bool CAudioCollection::OpenAudioRecord(
    void *callback, long bitsPerSample, long samplesPerSec, long length, long reserved, intptr_t user)
{
    bool ret = false;
    // A blocking queued call to our own thread would wait for itself.
    if (QThread::currentThread() == thread())
        slot_OpenAudioRecord(callback, bitsPerSample, samplesPerSec, length, reserved, user, &ret);
    else
        Q_EMIT sig_OpenAudioRecord(callback, bitsPerSample, samplesPerSec, length, reserved, user, &ret);
    return TakeResult(ret);
}

bool CAudioCollection::CloseAudioRecord()
{
    bool ret = false;
    if (QThread::currentThread() == thread())
        slot_CloseAudioRecord(&ret);
    else
        Q_EMIT sig_CloseAudioRecord(&ret);
    return TakeResult(ret);
}

// The four unnamed arguments (sample size, rate, length, reserved) have no effect; the format is
// fixed below.
void CAudioCollection::slot_OpenAudioRecord(void *pCallBack, long, long, long, long, intptr_t nUser, bool *ret)
{
    // Set first, so each early return below reports failure.
    SetResult(ret, false);
    if (m_running)
        return;
    m_device->open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_device->SetCallback(reinterpret_cast<MyIODeviceCallback>(pCallBack), nUser);
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull() || !input.isFormatSupported(format)) {
        // Undoes the two steps above, so a later open starts from a closed sink.
        m_device->SetCallback(nullptr, 0);
        m_device->close();
        return;
    }
    m_input = new QAudioSource(input, format, this);
    m_input->start(m_device);
    m_running = true;
    SetResult(ret, true);
}

void CAudioCollection::slot_CloseAudioRecord(bool *ret)
{
    SetResult(ret, false);
    if (!m_running)
        return;
    // Detached before the source stops, so samples pushed during the stop do not reach the
    // caller's callback.
    m_device->SetCallback(nullptr, 0);
    m_input->stop();
    delete m_input;
    m_input = nullptr;
    m_device->close();
    m_running = false;
    SetResult(ret, true);
}

void CAudioCollection::slot_ReadBuffer() { }

void CAudioCollection::SetResult(bool *ret, bool value)
{
    if (!ret)
        return;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    *ret = value;
}

// Takes a reference so that the read itself happens under the lock; a value parameter would be
// copied before the lock is taken.
bool CAudioCollection::TakeResult(const bool &ret)
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return ret;
}
