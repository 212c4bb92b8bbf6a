// The facade's device configuration and maintenance: configuration reads
// and saves, status, reboot, upgrade and the manual alarm output.
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CGlobalLogicPrivate.h"

#include <cstring>

using namespace GlobalLogicPrivate;

namespace {

// Room for four ints. This much of the caller's record is cleared and sent, so the record must be
// at least this large.
const int kDecoderSplitBytes = 16;

} // namespace

void CGlobalLogic::onNotifyRebootResult(long, int result)
{
    // Results of 1 and above count as success. Zero and negative values are turned into text by
    // errorText.
    if (result < 1)
        toast(tr("Reboot error") + QLatin1Char(',') + errorText(result));
    else
        toast(tr("Reboot device success"));
}

void CGlobalLogic::onNotifyClearLogResult(long, int result)
{
    if (result < 1)
        toast(tr("Clear device log error") + QLatin1Char(',') + errorText(result));
    else
        toast(tr("Clear device log success"));
}

int CGlobalLogic::onGetChannelName(long device, char *buffer)
{
    // The buffer goes to the library without a length, so the caller must provide one large enough
    // for the answer.
    return Tesra_Client_GetChannelName(int(device), buffer);
}

int CGlobalLogic::onGetDecoderStatus(long device, char *buffer)
{
    return Tesra_Client_GetDecoderStatus(int(device), buffer);
}

void CGlobalLogic::onDevAlarmOutResult(int result)
{
    if (result < 1)
        toast(tr("Manual alarm failed") + QLatin1Char(',') + errorText(result));
    else
        toast(tr("Manual alarm success"));
}

int CGlobalLogic::getDeviceAlarmSettingConfig(long device, int channel, Tesra_AlarmSettingsInfo *settings)
{
    return Tesra_Client_GetDeviceAlarmSettingConfig(int(device), channel, settings);
}

int CGlobalLogic::getDeviceConfig(long device, int channel, int command, void *buffer, int length, int flag)
{
    return Tesra_Client_GetDeviceConfig(int(device), channel, command, buffer, length, flag);
}

int CGlobalLogic::setDeviceConfig(long device, int channel, int command, void *buffer, int length)
{
    // No deviceConnected here: a save says nothing about the device's state,
    // which only the library's events report.
    return Tesra_Client_SetDeviceConfig(int(device), channel, command, buffer, length);
}

int CGlobalLogic::getDeviceConfigV2(long device, int channel, int command, void *record, int value1, int value2)
{
    return Tesra_Client_GetDeviceConfig_V2(int(device), channel, command, record, value1, value2);
}

int CGlobalLogic::setDeviceConfigV2(long device, int channel, int command, void *record, int value)
{
    return Tesra_Client_SetDeviceConfig_V2(int(device), channel, command, record, value);
}

int CGlobalLogic::getDeviceConfigByFunction(
    long device, int channel, int function, void *buffer, int value1, int value2, const char *name)
{
    return Tesra_Client_GetDeviceConfigByFunction(int(device), channel, function, buffer, value1, value2, name);
}

int CGlobalLogic::setDeviceConfigByFunction(
    long device, int channel, int function, void *buffer, int value1, int value2, const char *name)
{
    return Tesra_Client_SetDeviceConfigByFunction(int(device), channel, function, buffer, value1, value2, name);
}

// A negative windowIndex sets the layout of the whole screen from windowCount. Otherwise that one
// window is addressed and windowCount is ignored.
int CGlobalLogic::setDecoderSplit(long device, int windowCount, int *record, int windowIndex)
{
    if (!record)
        return -1;
    std::memset(record, 0, kDecoderSplitBytes);
    if (windowIndex < 0) {
        // The count is rounded up to the next layout on offer: 3 gives 4, 6 gives 8, 9 stays 9, 10
        // gives 16 and 37 gives 64. Counts of 1 or less keep a single window. The tests run from
        // large to small, so their order matters.
        int grid = 1;
        if (windowCount > 36)
            grid = 64;
        else if (windowCount >= 26)
            grid = 36;
        else if (windowCount >= 17)
            grid = 25;
        else if (windowCount >= 10)
            grid = 16;
        else if (windowCount == 9)
            grid = 9;
        else if (windowCount >= 5)
            grid = 8;
        else if (windowCount >= 2)
            grid = 4;
        record[0] = 0;
        record[1] = grid;
    } else {
        // One window is sent as its index with a layout of 1, so index 5 gives the record 5, 1, 0,
        // 0.
        record[0] = windowIndex;
        record[1] = 1;
    }
    return Tesra_Client_SetDeviceConfigByFunction(int(device), 0, 13, record, 0, kDecoderSplitBytes, "");
}

namespace {

// One bit-rate request's copies in one block: the record, then the stream
// format, then the request array.
constexpr size_t kFormatBytes = 28;
// All 32 ints are copied whenever a request is given, so the caller's array must really have that
// many.
constexpr size_t kRequestBytes = 32 * sizeof(int);
constexpr size_t kFormatAt = size_t(CGlobalLogic::kEncodeRecordBytes);
// 28 + 4 makes 32, a multiple of the size of an int, so the array is as well aligned as the end of
// the encode record.
constexpr size_t kRequestAt = kFormatAt + kFormatBytes + 4; // keeps the array aligned
constexpr size_t kCopyBytes = kRequestAt + kRequestBytes;

} // namespace

// Copies the caller's data into one block that m_bitRateCopies owns and returns a plain pointer
// into it. The pointer stays good until the answer for this device, channel and stream is handled
// or the copy is dropped, so the caller's buffers need not live that long.
char *CGlobalLogic::keepBitRateCopy(
    long device, int channel, int stream, const void *record, const void *format, const int *request)
{
    // The connection is made once. A second one would release two copies for a single answer. The
    // release runs on this object's thread and the map has no lock, so requests must be made from
    // that thread too.
    if (!m_bitRateListening) {
        m_bitRateListening = true;
        // Queued even from this thread: the copy goes after every receiver
        // of the answer has run.
        connect(
            this, &CGlobalLogic::deviceConfigGetEncodeBitRateValue, this,
            [this](long d, int ch, int s, const QByteArray &, int) { releaseBitRateCopy(d, ch, s); },
            Qt::QueuedConnection);
    }
    // The trailing parentheses zero the block, so a part whose pointer is null reads as zeros.
    std::unique_ptr<char[]> block(new char[kCopyBytes]());
    if (record)
        std::memcpy(block.get(), record, size_t(kEncodeRecordBytes));
    if (format)
        std::memcpy(block.get() + kFormatAt, format, kFormatBytes);
    if (request)
        std::memcpy(block.get() + kRequestAt, request, kRequestBytes);
    // The pointer is taken before ownership moves into the queue. Moving the unique_ptr does not
    // move the block, so the address stays right.
    char *kept = block.get();
    // Requests with the same key queue up oldest first, which lets several be pending at once.
    m_bitRateCopies[std::make_tuple(device, channel, stream)].push_back(std::move(block));
    return kept;
}

// Takes back the copy just added when the library refuses a request. It must be the newest,
// because older ones under the same key are still waiting for their answers.
void CGlobalLogic::dropNewestBitRateCopy(long device, int channel, int stream)
{
    const auto it = m_bitRateCopies.find(std::make_tuple(device, channel, stream));
    if (it == m_bitRateCopies.end())
        return;
    it->second.pop_back();
    // Empty queues are erased at once, so any queue found in the map has at least one element and
    // popping it is valid.
    if (it->second.empty())
        m_bitRateCopies.erase(it);
}

// Frees the oldest copy for the key, which pairs answers with requests in the order they were
// made. An answer with no copy waiting is ignored.
void CGlobalLogic::releaseBitRateCopy(long device, int channel, int stream)
{
    const auto it = m_bitRateCopies.find(std::make_tuple(device, channel, stream));
    if (it == m_bitRateCopies.end())
        return;
    it->second.pop_front();
    if (it->second.empty())
        m_bitRateCopies.erase(it);
}

int CGlobalLogic::pendingBitRateCopies() const
{
    // Counts copies, not keys: two requests waiting on one stream and one on another give 3.
    int count = 0;
    for (const auto &entry : m_bitRateCopies)
        count += int(entry.second.size());
    return count;
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValue(
    long device, int reserved, void *record, int channel, int stream, int *request)
{
    // A null record goes straight to the library with no copy kept, and the request pointer is
    // then the caller's own.
    if (!record)
        return Tesra_Client_GetDeviceEncodeConfigBitRateValue(
            int(device), reserved, record, channel, stream, reinterpret_cast<intptr_t>(request));
    // The copy has to exist before the call, since the library is given pointers into it instead
    // of the caller's record and array.
    char *copy = keepBitRateCopy(device, channel, stream, record, nullptr, request);
    // A null request stays null for the library, rather than becoming a pointer to the zeroed part
    // of the block.
    const int result = Tesra_Client_GetDeviceEncodeConfigBitRateValue(int(device), reserved, copy, channel, stream,
        reinterpret_cast<intptr_t>(request ? copy + kRequestAt : nullptr));
    if (result <= 0)
        dropNewestBitRateCopy(device, channel, stream); // not taken: no answer comes for it
    return result;
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(
    long device, int reserved, void *record, int channel, char *format, int stream, int * /*request*/)
{
    // The frame-change computation needs no request array.
    if (!record)
        return Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
            int(device), reserved, record, channel, reinterpret_cast<intptr_t>(format), stream, 0);
    // These copies share queues with getDeviceEncodeConfigBitRateValue, so requests of both kinds
    // for one device, channel and stream are released in a single order.
    char *copy = keepBitRateCopy(device, channel, stream, record, format, nullptr);
    const int result = Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int(device), reserved, copy,
        channel, reinterpret_cast<intptr_t>(format ? copy + kFormatAt : nullptr), stream, 0);
    if (result <= 0)
        dropNewestBitRateCopy(device, channel, stream);
    return result;
}

int CGlobalLogic::setDeviceAlarmSettingConfig(long device, int channel, const Tesra_AlarmSettingsInfo *settings)
{
    return Tesra_Client_SetDeviceAlarmSettingConfig(int(device), channel, settings);
}

int CGlobalLogic::searchWifiDevices(long device, int channel, void *buffer)
{
    return Tesra_Client_SearchWifiDevices(int(device), channel, buffer);
}

int CGlobalLogic::getOemDeviceStatusInfo(long device)
{
    return Tesra_Client_GetOemDeviceStatusInfo(int(device));
}

int CGlobalLogic::getDeviceStatusInfo(long device, Tesra_DeviceStatusInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceStatusInfo(int(device), info);
}

int CGlobalLogic::clearDeviceStatusInfo(long device)
{
    return Tesra_Client_ClearDeviceStatusInfo(int(device));
}

// Before the reboot is sent, each preview found for the device is stopped and noted in CGlobalData
// as a window to reconnect, with its channel and stream.
int CGlobalLogic::rebootDevice(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    // If the device information cannot be read, no preview is stopped or noted, but the reboot is
    // still sent.
    if (getDeviceInfo(device, &info) > 0) {
        CGlobalData *data = CGlobalData::Instance();
        // Analog and digital channels are numbered in one run from 0, so 16 analog and 4 digital
        // channels are searched as 0 to 19.
        const int channels = info.AnalogChan + info.DigitalChan;
        for (int c = 0; c < channels; ++c) {
            PlayWindowInfo shown;
            if (!data->findWindowByChannel(int(device), c, &shown))
                continue;
            // The window and stream were copied into shown by the search above, so they are still
            // at hand for the reconnect entry after the preview has stopped.
            stopPreviewByWnd(shown.window, 0);
            PlayWindowInfo entry;
            entry.device = int(device);
            entry.channel = c;
            entry.window = shown.window;
            entry.stream = shown.stream;
            data->addReconnectWindow(entry);
        }
    }
    // Sent after the loop, so the previews are stopped before the device goes down.
    const int result = Tesra_Client_RebootDevice(int(device));
    // Status 0 is announced whatever the result, even when the library refused the reboot.
    Q_EMIT updateDeviceStatus(device, 0);
    return result;
}

int CGlobalLogic::clearDevLog(QString idText)
{
    return Tesra_Client_ClearDevLog(local8(idText).constData());
}

int CGlobalLogic::syncDeviceTime(long device)
{
    return Tesra_Client_SycDeviceTime(int(device));
}

// Builds the command in a buffer kept by the object: all zeros except the state, a 32-bit value in
// bytes 12 to 15. Clearing it first removes what the previous call left.
int CGlobalLogic::setAlarmOutput(long device, int state)
{
    std::memset(m_alarmOutBuffer.get(), 0, kAlarmOutBufferSize);
    const qint32 word = state;
    // Copying the bytes avoids writing through a cast int pointer into a char buffer.
    std::memcpy(m_alarmOutBuffer.get() + 12, &word, sizeof word);
    return Tesra_Client_SetDeviceConfig(int(device), -1, 343, m_alarmOutBuffer.get(), kAlarmOutBufferSize);
}

// The object keeps ownership, and the next setAlarmOutput overwrites what the pointer shows.
const char *CGlobalLogic::alarmOutBuffer() const
{
    return m_alarmOutBuffer.get();
}

int CGlobalLogic::startDeviceUpgrade(long device, const QString &file, int value1, int value2)
{
    return Tesra_Client_StartDeviceUpgrade(int(device), local8(file).constData(), value1, value2);
}

int CGlobalLogic::startDeviceBatchUpgrade(const QString &file, int count, const int *devices, int value)
{
    // The devices array must hold at least count entries, as the library is given only the pointer
    // and the number.
    return Tesra_Client_StartDeviceBatchUpgrade(local8(file).constData(), count, devices, value);
}
