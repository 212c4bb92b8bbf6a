/*
 * Keeps the tables of decode channels behind one process-wide instance and forwards talk, capture
 * and conversion calls to the maker's player. init must come first: until it sets the count,
 * window numbers get null and the special port has no channel. Window channels are made when first
 * asked for, own channels when a session takes one, both under the table's lock; the status
 * callback is registered after it is let go. Status reports return through that callback with the
 * pool as user value, pass a repeat filter under a separate lock, and go on to the current host.
 */
#include "CDecodeChannelManager.h"

#include "CDecodeSoftChannel.h"
#include "IDecodeHost.h"
#include "util/CSingletonHolder.h"

#include "Plimsor.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstdio>

namespace {

// Never destroyed: channels must not stop their players while the process
// tears the players down.
CSingletonHolder<CDecodeChannelManager> &Holder()
{
    static auto *holder = new CSingletonHolder<CDecodeChannelManager>;
    return *holder;
}

constexpr int kTalkStreamBuffer = 1024000;
constexpr std::time_t kStatusRepeatSeconds = 10;

// The maker's devices and ONVIF devices: the talk player.
bool TalksThroughMaker(int vendorType)
{
    return vendorType == 0 || vendorType == 1 || (vendorType >= 8 && vendorType <= 10);
}

// The maker's devices: microphone capture.
bool CapturesThroughMaker(int vendorType)
{
    return vendorType == 0 || (vendorType >= 8 && vendorType <= 10);
}

} // namespace

std::shared_ptr<CDecodeChannelManager> CDecodeChannelManager::Instance()
{
    // The constructor is private; the lambda may call it because it is written inside a member of
    // the class.
    return Holder().Get([]() { return new CDecodeChannelManager; });
}

std::shared_ptr<CDecodeChannelManager> CDecodeChannelManager::Peek()
{
    return Holder().Peek();
}

void CDecodeChannelManager::UnInstance()
{
    Holder().Release();
}

CDecodeChannelManager::CDecodeChannelManager()
{
    // The array has no initialiser in the class, so without this loop the flags would start with
    // indeterminate values.
    for (bool &flag : m_free)
        flag = true;
}

CDecodeChannelManager::~CDecodeChannelManager()
{
    releaseAll();
    m_specialChannel.reset();
}

bool CDecodeChannelManager::init(int count)
{
    if (count < 0 || count > kMaxChannels)
        return false;
    std::shared_ptr<CDecodeSoftChannel> special;
    {
        QMutexLocker lock(&m_tableMutex);
        // A later call may change the count. A lower one hides the channels above it from
        // getChannel and release but leaves them in the table.
        m_channelCount = count;
        if (!m_specialChannel) {
            m_specialChannel = std::make_shared<CDecodeSoftChannel>(kSpecialPort);
            special = m_specialChannel;
        }
    }
    // Set only when this call made the channel, so repeated calls of init do not register again.
    if (special)
        special->SetStatusCallback(0, &CDecodeChannelManager::OnChannelStatus, this);
    return true;
}

std::shared_ptr<CDecodeChannel> CDecodeChannelManager::getChannel(int index)
{
    std::shared_ptr<CDecodeSoftChannel> channel;
    bool created = false;
    {
        QMutexLocker lock(&m_tableMutex);
        // 490 and 512 to 1023 lie above every allowed count, so they are looked up before the
        // range check. Own ports are never created here: a free one gives null.
        if (index == kSpecialPort)
            return m_specialChannel;
        if (index >= kFirstOwnPort && index < kFirstOwnPort + kOwnChannels)
            return m_ownChannels[index - kFirstOwnPort];
        if (index < 0 || index >= m_channelCount)
            return nullptr;
        if (!m_channels[index]) {
            m_channels[index] = std::make_shared<CDecodeSoftChannel>(index);
            created = true;
        }
        channel = m_channels[index];
    }
    if (created)
        channel->SetStatusCallback(0, &CDecodeChannelManager::OnChannelStatus, this);
    return channel;
}

void CDecodeChannelManager::release(int index)
{
    std::shared_ptr<CDecodeSoftChannel> channel;
    {
        QMutexLocker lock(&m_tableMutex);
        if (index < 0 || index >= m_channelCount)
            return;
        // The swap leaves the slot null, so the next getChannel for this index makes a fresh
        // channel even while an old user still holds this one.
        channel.swap(m_channels[index]);
    }
    // Stopping its player happens here, outside the table's lock, when no
    // one else holds the channel.
}

void CDecodeChannelManager::releaseAll()
{
    std::shared_ptr<CDecodeSoftChannel> channels[kMaxChannels];
    {
        QMutexLocker lock(&m_tableMutex);
        // Walks the whole table rather than the current count, because an earlier init may have
        // allowed higher indices. The local array lets go of the channels after the lock's block
        // ends. The special channel and the own channels are not touched.
        for (int i = 0; i < kMaxChannels; ++i)
            channels[i].swap(m_channels[i]);
    }
}

int CDecodeChannelManager::takeOwnChannel()
{
    std::shared_ptr<CDecodeSoftChannel> channel;
    int port = -1;
    {
        QMutexLocker lock(&m_tableMutex);
        // The lowest free port: the players keep every port they were given.
        for (int i = 0; i < kOwnChannels && port < 0; ++i) {
            // A null slot means free. With 512 and 513 taken and 512 given back, the next call
            // returns 512 again. When none is free, port stays -1 and no callback is registered.
            if (!m_ownChannels[i]) {
                port = kFirstOwnPort + i;
                m_ownChannels[i] = std::make_shared<CDecodeSoftChannel>(port);
                channel = m_ownChannels[i];
            }
        }
    }
    if (channel)
        channel->SetStatusCallback(0, &CDecodeChannelManager::OnChannelStatus, this);
    return port;
}

void CDecodeChannelManager::giveBackOwnChannel(int port)
{
    std::shared_ptr<CDecodeSoftChannel> channel;
    {
        QMutexLocker lock(&m_tableMutex);
        if (port < kFirstOwnPort || port >= kFirstOwnPort + kOwnChannels)
            return;
        channel.swap(m_ownChannels[port - kFirstOwnPort]);
    }
    // Its player stops here, outside the table's lock, when no one else holds it.
}

int CDecodeChannelManager::GetChannelCount() const
{
    QMutexLocker lock(&m_tableMutex);
    return m_channelCount;
}

// ---------------------------------------------------------------- talk

bool CDecodeChannelManager::openTalkPlayer(int port, int vendorType)
{
    if (!TalksThroughMaker(vendorType))
        return false;
    if (!PLIMSOR_OpenStream(port, nullptr, 0, kTalkStreamBuffer))
        return false;
    // Each step runs only if the one before it worked, and the lines below undo just what was
    // reached: Stop only after a successful Play, CloseStream in every failing case.
    const bool mode = PLIMSOR_SetStreamOpenMode(port, PLIMSOR_STREAM_REALTIME) != 0;
    const bool play = mode && PLIMSOR_Play(port, 0) != 0;
    const bool sound = play && PLIMSOR_PlaySound(port) != 0;
    if (sound)
        return true;
    if (play)
        PLIMSOR_Stop(port);
    PLIMSOR_CloseStream(port);
    return false;
}

bool CDecodeChannelManager::closeTalkPlayer(int port, int vendorType)
{
    if (!TalksThroughMaker(vendorType))
        return false;
    // The three results are stored first and combined afterwards, so a failing step does not keep
    // the later ones from running.
    const bool released = PLIMSOR_ReleaseSoundDevice() != 0;
    const bool stopped = PLIMSOR_Stop(port) != 0;
    const bool closed = PLIMSOR_CloseStream(port) != 0;
    return released && stopped && closed;
}

bool CDecodeChannelManager::inputTalkData(int port, int vendorType, const char *data, int length)
{
    // The talk player opens for every maker type, 10 included, so each of
    // them also gets its audio played.
    if (!TalksThroughMaker(vendorType))
        return false;
    return PLIMSOR_InputData(port, reinterpret_cast<const unsigned char *>(data), length) != 0;
}

// ---------------------------------------------------------------- capture and conversion

bool CDecodeChannelManager::startAudioCapture(
    AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec, int length, int, intptr_t user, int vendorType)
{
    // The vendor test comes first, so other vendor types never reach the player; they share the
    // log line and the false result with a start the player refused.
    if (CapturesThroughMaker(vendorType)
        && PLIMSOR_StartAudioCapture(callback, bitsPerSample, samplesPerSec, length, user)) {
        return true;
    }
    qCDebug(lcMedia) << "CDecodeChannelManager::startAudioCapture failed, vendor" << vendorType << "error"
                     << PLIMSOR_GetLastError(0);
    return false;
}

bool CDecodeChannelManager::stopAudioCapture(int vendorType)
{
    if (!CapturesThroughMaker(vendorType))
        return false;
    return PLIMSOR_StopAudioCapture() != 0;
}

int CDecodeChannelManager::inputAudioData(int port, const char *data, int length)
{
    return PLIMSOR_InputData(port, reinterpret_cast<const unsigned char *>(data), length);
}

bool CDecodeChannelManager::convertH264ToAvi(
    const char *source, const char *target, int, ConvertProgressCallback callback, void *user)
{
    // The 2 is fixed here; the caller's kind has no effect.
    return PLIMSOR_ConvertToAvi(source, target, 2, callback, user) != 0;
}

// ---------------------------------------------------------------- the rest

int CDecodeChannelManager::FirstFreeFlag()
{
    QMutexLocker lock(&m_freeMutex);
    for (int i = 0; i < kFreeFlags; ++i) {
        // This only looks: the flag stays set, so a second call gives the same index until
        // SetFreeFlag clears it.
        if (m_free[i])
            return i;
    }
    return -1;
}

void CDecodeChannelManager::SetFreeFlag(int index, bool free)
{
    QMutexLocker lock(&m_freeMutex);
    if (index >= 0 && index < kFreeFlags)
        m_free[index] = free;
}

bool CDecodeChannelManager::ReleaseSoundDevice()
{
    return PLIMSOR_ReleaseSoundDevice() != 0;
}

int CDecodeChannelManager::AppendToFile(const char *path, const void *data, int length)
{
    if (!path)
        return -1;
    std::FILE *file = std::fopen(path, "ab");
    if (!file)
        return -1;
    // With null data or a length of 0 or less nothing is written, but opening in append mode has
    // already created a missing file, and the result is still 0.
    if (data && length > 0)
        std::fwrite(data, 1, size_t(length), file);
    std::fclose(file);
    return 0;
}

void CDecodeChannelManager::OnChannelStatus(int index, int value, void *user)
{
    // The player side needs a plain function, so the pool travels as the user value given at
    // registration.
    if (auto *self = static_cast<CDecodeChannelManager *>(user))
        self->ReportStatus(index, value);
}

void CDecodeChannelManager::ReportStatus(int index, int value)
{
    const std::time_t now = std::time(nullptr);
    if (index >= 0 && index < kMaxChannels) {
        QMutexLocker lock(&m_statusMutex);
        StatusRecord &record = m_status[index];
        // A dropped repeat does not renew the time: a value reported at second 100 is dropped
        // through 110 and passes again at 111. A changed value passes at once. Indices outside 0
        // to 447, such as the special and own ports, have no record and are not filtered.
        if (record.value == value && now - record.reported <= kStatusRepeatSeconds)
            return;
        record.value = value;
        record.reported = now;
    }
    // Reached with the status lock already released, so the host's work does not block reports
    // from other channels.
    IDecodeHost::Current()->PostChannelStatus(index, value);
}
