/*
 * Runs two-way voice talk with a device and sends it single control requests, all through the
 * adapter that fits the device's type and vendor. StartTalk brings up capture, then the talk
 * player, then the adapter's talk, and stores the talk handle last; StopTalk takes them down and
 * clears the handle last. That handle gates the audio: captured blocks pass through SendTalkData
 * and BuildPacket to the adapter, and device audio through OnTalkData to the pool's player, only
 * while it is set. The other operations look the device up afresh on each call and need no talk.
 */
#include "CDevControlSession.h"

#include "CDecodeChannelManager.h"
#include "ISessionHost.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "platform/G711.h"

#include "Ravok.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <cstring>

namespace {

constexpr int kAbilityCommand = 9;
constexpr int kAbilityRecordSize = 229;
constexpr int kAcrossIpcTalkByte = 204;
constexpr int kChannelFlagsAnswerSize = 65536;
constexpr int kMaxChannelFlags = 64;
constexpr int kSampleBits = 16;
constexpr int kSampleRate = 8000;
constexpr int kCaptureBlock = 640;

// The capture and talk callbacks carry the session as a plain pointer in their user value, so the
// session has to outlive both; the destructor stops the talk for that reason.
void onTalkAudioCaptured(const char *data, int length, intptr_t user)
{
    if (user)
        reinterpret_cast<CDevControlSession *>(user)->SendTalkData(data, length);
}

void onDeviceTalkData(int talkHandle, const char *data, int length, int kind, void *user)
{
    if (user)
        static_cast<CDevControlSession *>(user)->OnTalkData(talkHandle, data, length, static_cast<char>(kind));
}

bool DeviceRecord(int deviceId, Tesra_DeviceInfo *device)
{
    // Zeroed first, so a failed lookup leaves no stale log-in handle in the caller's record.
    std::memset(device, 0, sizeof(*device));
    return ISessionHost::Current()->GetDevice(deviceId, device);
}

// Bytes 6 and 7 hold the payload size without the head, low byte first: 320 (0x0140) is stored as
// 0x40, 0x01.
void PutHead(char *packet, uint8_t streamId, uint8_t codec, int payload)
{
    const uint8_t head[6] = { 0x00, 0x00, 0x01, streamId, codec, 0x02 };
    std::memcpy(packet, head, sizeof(head));
    packet[6] = static_cast<char>(payload & 0xFF);
    packet[7] = static_cast<char>((payload >> 8) & 0xFF);
}

} // namespace

CDevControlSession::CDevControlSession(const QString &key, int deviceId)
    : CSessionBase(key, deviceId, -1, -1)
    , m_talkPort(CDecodeChannelManager::kTalkPort)
{ }

CDevControlSession::~CDevControlSession()
{
    StopTalk();
}

bool CDevControlSession::LoggedInDevice(Tesra_DeviceInfo *device, std::shared_ptr<ISocketInterFace> *adapter)
{
    // A log-in handle below 1 counts as not logged in.
    if (!DeviceRecord(m_deviceId, device) || device->LoginHandle < 1)
        return false;
    *adapter = getSocketInterface(device->DeviceType, device->Vendor);
    return *adapter != nullptr;
}

bool CDevControlSession::IsTalking() const
{
    // Takes the talk mutex itself, and QMutex is not recursive by default, so a caller must not
    // already hold it.
    QMutexLocker lock(&m_talkMutex);
    return m_talkHandle != 0;
}

bool CDevControlSession::StartTalk(int channel)
{
    Tesra_DeviceInfo device;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedInDevice(&device, &adapter))
        return false;
    // An open talk is kept as it is and reported as success, even when another channel is asked
    // for now.
    if (IsTalking())
        return true;
    const std::shared_ptr<CDecodeChannelManager> pool = CDecodeChannelManager::Instance();
    {
        // Vendor and adapter are stored before the handle, so a thread that sees a nonzero handle
        // also finds the two that belong to it. If a later step fails they stay behind harmlessly,
        // as the handle is still 0.
        QMutexLocker lock(&m_talkMutex);
        m_talkVendor = device.Vendor;
        m_talkAdapter = adapter;
    }
    if (!pool->startAudioCapture(&onTalkAudioCaptured, kSampleBits, kSampleRate, kCaptureBlock, 0,
            reinterpret_cast<intptr_t>(this), device.Vendor)) {
        return false;
    }
    if (!pool->openTalkPlayer(m_talkPort, device.Vendor)) {
        pool->stopAudioCapture(device.Vendor);
        return false;
    }
    // The adapter's reserved talk parameters.
    const char parameters[16] = {};
    // Device type 2 gets whole-device talk whatever the channel. For other types a channel below
    // -1 starts nothing, and the 0 left here takes the refusal path.
    int handle = 0;
    if (device.DeviceType == 2 || channel == -1)
        handle = adapter->StartTalk(device.LoginHandle, parameters, &onDeviceTalkData, this);
    else if (channel >= 0)
        handle = adapter->StartChannelTalk(device.LoginHandle, channel, parameters, &onDeviceTalkData, this);
    // Adapters answer a refusal with a negative code.
    if (handle <= 0) {
        pool->closeTalkPlayer(m_talkPort, device.Vendor);
        pool->stopAudioCapture(device.Vendor);
        return false;
    }
    // Capture is already running by now; blocks that came before this point met handle 0 and were
    // dropped.
    QMutexLocker lock(&m_talkMutex);
    m_talkHandle = handle;
    return true;
}

bool CDevControlSession::StopTalk()
{
    int handle = 0;
    int vendor = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    {
        QMutexLocker lock(&m_talkMutex);
        handle = m_talkHandle;
        vendor = m_talkVendor;
        adapter = m_talkAdapter;
    }
    if (handle == 0)
        return true;
    const std::shared_ptr<CDecodeChannelManager> pool = CDecodeChannelManager::Instance();
    // Capture first, so no block is sent on a talk that is going.
    if (!pool->stopAudioCapture(vendor))
        return false;
    pool->closeTalkPlayer(m_talkPort, vendor);
    if (adapter && !adapter->StopTalk(handle, 0))
        return false;
    // Reached only when the adapter has ended the talk. After a refusal above, the handle stays
    // set, so IsTalking still answers true and another StopTalk goes through the steps again.
    QMutexLocker lock(&m_talkMutex);
    m_talkHandle = 0;
    m_talkVendor = 0;
    m_talkAdapter.reset();
    return true;
}

int CDevControlSession::BuildPacket(int format, char *block, int length, char *packet)
{
    // The caller's packet must have room for kPacketSize bytes, however short the block is.
    std::memset(packet, 0, kPacketSize);
    const int payload = std::min(std::max(length, 0), kPacketSize - kHeadSize);
    char *out = packet + kHeadSize;
    switch (format) {
    case 0:
    case 1:
        // Adding 0x80 flips the top bit, which moves samples between signed and unsigned 8-bit:
        // 0x00 becomes 0x80 and 0xFF becomes 0x7F.
        for (int i = 0; i < payload; ++i)
            block[i] = static_cast<char>(static_cast<uint8_t>(block[i]) + 0x80);
        PutHead(packet, 0xF0, 0x07, payload);
        std::memcpy(out, block, static_cast<size_t>(payload));
        return payload + kHeadSize;
    case 2:
    case 4: {
        // One byte per 16-bit sample.
        const int bytes = std::min(length, 2 * (kPacketSize - kHeadSize));
        // The input limit is 8176 bytes, twice the 4088 of payload room, because encoding halves
        // the data. A 640-byte block holds 320 samples and gives 320 payload bytes, a packet of
        // 328.
        int count = 0;
        std::vector<int16_t> samples(static_cast<size_t>(bytes / 2));
        std::memcpy(samples.data(), block, samples.size() * sizeof(int16_t));
        const int ok = format == 2 ? encodeG711(samples.data(), reinterpret_cast<uint8_t *>(out), bytes, &count)
                                   : encodeG711Alt(samples.data(), reinterpret_cast<uint8_t *>(out), bytes, &count);
        if (ok != 1)
            return -1;
        PutHead(packet, format == 2 ? 0xFA : 0xF0, format == 2 ? 0x0E : 0x0A, count);
        return count + kHeadSize;
    }
    default:
        return 0;
    }
}

void CDevControlSession::SendTalkData(const char *data, int length)
{
    int handle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    {
        // The copied shared pointer keeps the adapter alive through the send, even if StopTalk
        // resets the member meanwhile.
        QMutexLocker lock(&m_talkMutex);
        handle = m_talkHandle;
        adapter = m_talkAdapter;
    }
    if (handle == 0 || !data || length < 0)
        return;
    if (m_talkBuffer.empty())
        m_talkBuffer.resize(kPacketSize);
    // Formats 0 and 1 change the block: work on a copy of the caller's bytes.
    std::vector<char> block(data, data + length);
    // A negative result means the encoder failed and the block is dropped; 0, for a format without
    // a payload, still goes to the adapter.
    const int packet = BuildPacket(m_talkFormat, block.data(), length, m_talkBuffer.data());
    if (packet < 0 || !adapter)
        return;
    adapter->SendTalkData(handle, m_talkBuffer.data(), packet);
}

void CDevControlSession::OnTalkData(int talkHandle, const char *data, int length, int)
{
    int vendor = 0;
    {
        QMutexLocker lock(&m_talkMutex);
        if (talkHandle == 0 || talkHandle != m_talkHandle)
            return;
        vendor = m_talkVendor;
    }
    if (const std::shared_ptr<CDecodeChannelManager> pool = CDecodeChannelManager::Peek())
        pool->inputTalkData(m_talkPort, vendor, data, length);
}

bool CDevControlSession::IsChannelSupportTalk(int channel)
{
    Tesra_DeviceInfo device;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedInDevice(&device, &adapter))
        return false;
    char ability[kAbilityRecordSize] = {};
    int length = 0;
    if (adapter->GetDevConfig(device.LoginHandle, 0, kAbilityCommand, -1, ability, sizeof(ability), &length, 0) <= 0)
        return false;
    // A zero in this byte of the ability record rules out channel talk, so the channel flags are
    // not asked for.
    if (ability[kAcrossIpcTalkByte] == 0 || channel < 0)
        return false;
    std::vector<char> answer(kChannelFlagsAnswerSize, 0);
    int answerLength = 0;
    if (Ravok_GetDevConfig_Json(device.LoginHandle, "ChannelSystemFunction@SupportIPCTalk", -1, answer.data(),
            kChannelFlagsAnswerSize, &answerLength, 3000)
        == 0) {
        return false;
    }
    // The length is bounded by the buffer, so an answer that fills it without a terminating zero
    // is not read past its end.
    const QByteArray text(answer.data(), static_cast<int>(qstrnlen(answer.data(), kChannelFlagsAnswerSize)));
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return false; // not JSON: every flag stays 0
    const QJsonObject object = document.object();
    // The answer names its own array: the value of "Name" is the key the flags are under. With
    // {"Name":"X","X":[1,0]}, channel 0 can talk and channel 1 cannot.
    const QJsonValue member = object.value(object.value(QStringLiteral("Name")).toString());
    if (!member.isArray())
        return false;
    const QJsonArray flags = member.toArray();
    if (channel >= kMaxChannelFlags || channel >= flags.size())
        return false;
    const QJsonValue flag = flags.at(channel);
    // Only the number 1 counts as support; a JSON true or the string "1" gives false.
    return flag.isDouble() && flag.toDouble() == 1.0;
}

bool CDevControlSession::OnDevice(const std::function<bool(ISocketInterFace &, int)> &call)
{
    Tesra_DeviceInfo device;
    std::shared_ptr<ISocketInterFace> adapter;
    // An unknown device, or one not logged in or without an adapter, was not
    // reached: no success.
    if (!LoggedInDevice(&device, &adapter))
        return false;
    return call(*adapter, device.LoginHandle);
}

bool CDevControlSession::RebootDevice()
{
    return OnDevice([](ISocketInterFace &adapter, int login) { return adapter.RebootDevice(login) > 0; });
}

bool CDevControlSession::ClearDevLog()
{
    return OnDevice([](ISocketInterFace &adapter, int login) { return adapter.ClearDevLog(login) > 0; });
}

bool CDevControlSession::SyncTime()
{
    return OnDevice([](ISocketInterFace &adapter, int login) { return adapter.SyncTime(login); });
}
