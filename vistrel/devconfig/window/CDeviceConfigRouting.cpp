// The configuration window's exchanges with the device: the pages' reads
// and saves, the answers and save results routed back, and the requests it
// relays (bit rates, Wi-Fi search, pictures, PTZ, upgrade).
#include "CDeviceConfigWidget.h"
#include "devconfig/kit/ConfigCaptureBook.h"
#include "devconfig/kit/ConfigPageRows.h"

#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraConfigRecords.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>

#include <cstring>
#include <memory>

// Gives the exact answer length to demand, or 0 when the command has no row or its row does not
// ask for a length check; routeAnswer then takes any length.
int CDeviceConfigWidget::expectedLength(int cmd)
{
    const configpages::Row *row = configpages::rowOf(cmd);
    return row && row->answer == configpages::Answer::RecordLength ? tesraconfig::length(cmd) : 0;
}

// A read never hands the page's record to the library. It goes out with a buffer of the window's
// own, and m_reads ties that buffer's address to the page's record, so takeAnswer can find the
// record when the same address comes back in onDeviceConfigUpdate.
void CDeviceConfigWidget::onGetDeviceConfig(int cmd, char *record, int length)
{
    if (m_login <= 0 || !record || length <= 0)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    if (facade->getDeviceInfo(m_login, &info) < 0)
        return;
    // Command 50 alone gets a flag: 0 when the device has alarm inputs, 1 when it has none and the
    // channel is a digital one, else -1. Digital channels are numbered after the analog ones, so
    // with 4 analog and 8 digital channels, channel 4 is the first digital one.
    int flag = -1;
    if (cmd == 50) {
        Tesra_InitDeviceInfo(&info);
        facade->getDeviceInfo(m_login, &info);
        if (info.AlarmInputChan != 0)
            flag = 0;
        else if (info.DigitalChan > 0 && m_channel >= info.AnalogChan)
            flag = 1;
    }
    char *buffer = m_book->addBuffer(length);
    // Noted before the request, so that the answer finds its entry however soon it comes.
    m_reads[buffer] = PendingRead { record, length };
    if (facade->getDeviceConfig(m_login, m_channel, cmd, buffer, length, flag) <= 0) {
        // Not taken: no answer will come for it.
        m_reads.erase(buffer);
        m_book->takeBuffer(buffer);
    }
}

void CDeviceConfigWidget::onSaveDeviceConfig(int cmd, char *record, int length)
{
    saveFor(m_login, m_channel, cmd, record, length);
}

// The copy stays in the book under its login, channel and command until onDeviceConfigSaved takes
// it, or is taken back here at once when the save is refused. An empty or null record is passed on
// as it is and leaves nothing in the book to take.
void CDeviceConfigWidget::saveFor(long login, int channel, int cmd, char *record, int length)
{
    // The library reads a copy: the page's record may change meanwhile.
    char *copy = record && length > 0 ? m_book->addWrite(login, channel, cmd, record, length) : record;
    if (CGlobalLogic::Instance()->setDeviceConfig(login, channel, cmd, copy, length) <= 0 && copy != record)
        m_book->takeWrite(login, channel, cmd);
}

void CDeviceConfigWidget::readFor(long login, int channel, int cmd, char *record, int length)
{
    if (login <= 0 || !record || length <= 0)
        return;
    char *buffer = m_book->addBuffer(length);
    m_reads[buffer] = PendingRead { record, length };
    if (CGlobalLogic::Instance()->getDeviceConfig(login, channel, cmd, buffer, length, -1) <= 0) {
        m_reads.erase(buffer);
        m_book->takeBuffer(buffer);
    }
}

// To be called before a page's record goes away. The entries stay, because the library may still
// fill their buffers; the null target makes takeAnswer release the buffer and drop the answer.
void CDeviceConfigWidget::forgetRead(const char *record)
{
    for (auto &entry : m_reads) {
        if (entry.second.target == record)
            entry.second.target = nullptr;
    }
}

// Returns the pointer to route: the page's record for a read of the window's, null when that
// record was forgotten, or the given record itself when no read matches. The window's buffer
// passes to *ours. The copy is held to the smaller length: an answer of 500 bytes for a record of
// 400 copies 400, and a negative length copies none.
char *CDeviceConfigWidget::takeAnswer(
    const char *record, int length, bool succeeded, std::unique_ptr<char[]> *ours, int *oursLength)
{
    const auto it = m_reads.find(record);
    if (it == m_reads.end())
        return const_cast<char *>(record);
    const PendingRead read = it->second;
    m_reads.erase(it);
    *ours = m_book->takeBuffer(record);
    *oursLength = read.length;
    if (!read.target)
        return nullptr;
    // The library fills the record only for an answer; a failed read leaves
    // the page's record as it was.
    if (succeeded && *ours)
        std::memcpy(read.target, ours->get(), size_t(std::min(read.length, std::max(length, 0))));
    return read.target;
}

void CDeviceConfigWidget::onDeviceConfigUpdate(
    long login, int channel, int cmd, const char *record, int length, int result)
{
    // For command 50 a result of -1 also counts as an answer; routeAnswer makes the same
    // exception, and the two tests have to agree.
    const bool succeeded = result > 0 || (cmd == 50 && result == -1);
    std::unique_ptr<char[]> ours;
    int oursLength = 0;
    char *answer = takeAnswer(record, length, succeeded, &ours, &oursLength);
    if (record && !answer)
        return; // its page has gone
    routeAnswer(login, channel, cmd, answer, length, result, std::move(ours), oursLength);
}

void CDeviceConfigWidget::routeAnswer(long login, int channel, int cmd, char *record, int length, int result,
    std::unique_ptr<char[]> spare, int spareLength)
{
    qCDebug(lcVistrelUi) << "CDeviceConfigWidget----->>> before";
    if (login != m_login)
        return;
    // Commands 64, 355 and 359 are let through for any channel and 65 only for channel -1. With
    // channel 2 bound, an answer to 64 for channel 5 goes on, and one to 65 for channel 5 is
    // dropped.
    if (channel != m_channel && !(cmd == 64 || (cmd == 65 && channel == -1) || cmd == 355 || cmd == 359))
        return;
    // These go out before the failure test, so their receivers also see failed results and may be
    // given a null record.
    switch (cmd) {
    case 9:
        Q_EMIT updateDDNSStatus(login, channel, 9, record, result);
        return;
    case 355:
        Q_EMIT updateDeviceExportIpcLog(login, channel, 355, record, result);
        return;
    case 359:
        Q_EMIT updateDeviceExportConfig(login, channel, 359, record, result);
        return;
    default:
        break;
    }
    const bool failed = result <= 0 && !(cmd == 50 && result == -1);
    if (failed) {
        Q_EMIT notifyUpdateConfigResult(cmd, result);
        // The pages get a valid pointer but nothing to read: the final 0 tells them that the read
        // failed.
        char empty[1] = { 0 };
        Q_EMIT updateConfig(cmd, login, channel, empty, 0);
        return;
    }
    if (!record)
        return;
    switch (cmd) {
    case 22:
        if (length == tesraconfig::kWifiDevicesLength)
            Q_EMIT getSeviceWifiDevices(record);
        return;
    case 62:
        if (length == tesraconfig::kUserManageReloadLength)
            Q_EMIT updateUserManagerInfo(login, channel, 62, record, result);
        return;
    case 64:
        if (length == tesraconfig::kRemoteChannelInfoLength)
            Q_EMIT updateDigRemoteChannelConfig(login, channel, 64, record, result);
        return;
    case 65:
        Q_EMIT updateDigRemoteChannelSearchDevice(login, channel, 65, record, result, length);
        return;
    case 69:
        // Unlike the cases above, this one goes on to updateConfig as well.
        if (length == tesraconfig::kExportConfigLength)
            Q_EMIT updateDeviceExportConfig(login, channel, 69, record, result);
        break;
    default:
        break;
    }
    const int expected = expectedLength(cmd);
    if (expected > 0 && length != expected)
        return;
    // The pages read their own records; the copy is for the call only. The
    // window's buffer of the read holds the same answer and serves as it.
    std::unique_ptr<char[]> copy;
    if (spare && length <= spareLength) {
        copy = std::move(spare);
    } else {
        copy.reset(new char[size_t(std::max(length, 1))]);
        if (length > 0)
            std::memcpy(copy.get(), record, size_t(length));
    }
    // The buffer ends with this function, so a connected slot must copy what it wants to keep.
    Q_EMIT updateConfig(cmd, login, channel, copy.get(), 1);
}

// The save's copy is released first, because routing the result can open a modal question and
// return only once it is answered.
void CDeviceConfigWidget::onDeviceConfigSaved(long login, int channel, int cmd, int result)
{
    m_book->takeWrite(login, channel, cmd);
    routeSaveResult(login, channel, cmd, result);
}

void CDeviceConfigWidget::routeSaveResult(long login, int channel, int cmd, int result)
{
    Q_EMIT notifySaveConfigResult(cmd, result);
    if (cmd == 25) {
        Q_EMIT updateNetPMSClearPhoneInfoNum(result);
    } else if (cmd == 348) {
        if (result > 0)
            showFancyMessage(tr("Send Success"));
    } else if (cmd == 349) {
        if (result > 0)
            showFancyMessage(tr("Save Success"));
    } else if (cmd == 6) {
        Q_EMIT updateNetEmailTestResult(login, channel, result);
    } else if (cmd == 347) {
        Q_EMIT updateNetFtpTestResult(login, channel, result);
    } else {
        // Not part of the chain below: a user command that returns -100 reports its result here
        // and still reaches the restart question. A command claimed by an earlier branch, such as
        // 10, never does, while 42 with -100 does, as its branch wants -40.
        if (cmd >= 55 && cmd <= 61)
            Q_EMIT updateUserManagerResult(login, channel, cmd, result);
        if (cmd == 10) {
            Q_EMIT updateDDNSStatus(login, channel, 10, nullptr, result);
        } else if (cmd == 66) {
            Q_EMIT updateDigitalChannelModifyDeviceIP(login, channel, 66, result);
        } else if (cmd == 42 && result == -40) {
            showFancyMessage(tr("channel name is too long"));
        } else if (cmd == 36) {
            Q_EMIT updateSaveOpertionStorageInfoResult(login, channel, 36, result);
        } else if (cmd == 69 || cmd == 360) {
            Q_EMIT updateDeviceImportConfigResult(login, channel, cmd, result);
        } else if (cmd == 63 && result > 0) {
            CModelManager::Instance()->newChannelNameBuffer(login);
        } else if (result == -100) {
            const QString text = tr("Save Config") + CGlobalLogic::errorText(-100) + QLatin1Char(',')
                + tr("Whether to restart immediately?");
            if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No")) == 0)
                CGlobalLogic::Instance()->rebootDevice(login);
        }
    }
}

void CDeviceConfigWidget::ongetCodeStearmValue(char *record, int channel, int stream, int *request)
{
    CGlobalLogic::Instance()->getDeviceEncodeConfigBitRateValue(m_login, m_channel, record, channel, stream, request);
}

void CDeviceConfigWidget::ongetCodeStearmValueByFrameChanged(
    char *record, int channel, char *format, int stream, int *request)
{
    CGlobalLogic::Instance()->getDeviceEncodeConfigBitRateValueByFrameChanged(
        m_login, m_channel, record, channel, format, stream, request);
}

void CDeviceConfigWidget::onDeviceConfigGetEncodeBitRateValue(long, int, int stream, char *rates, int value)
{
    Q_EMIT updateEncodeBitRateValue(stream, rates, value);
}

void CDeviceConfigWidget::onUpdateQualifiedRate(long, int, int stream, char *rates)
{
    Q_EMIT updateQualifiedRate(stream, rates);
}

// The page gives no length, so its buffer must have room for kWifiDevicesLength bytes, the most
// that takeAnswer copies into it.
void CDeviceConfigWidget::onSearchWifiDevices(char *buffer)
{
    if (!buffer)
        return;
    // The library fills a buffer of the window's own; the answer is copied
    // into the page's on this thread, as for every read.
    constexpr int kSearchLength = tesraconfig::kWifiDevicesLength;
    char *ours = m_book->addBuffer(kSearchLength);
    m_reads[ours] = PendingRead { buffer, kSearchLength };
    if (CGlobalLogic::Instance()->searchWifiDevices(m_login, m_channel, ours) <= 0) {
        m_reads.erase(ours);
        m_book->takeBuffer(ours);
    }
}

void CDeviceConfigWidget::onClearPboneInfoNum(int cmd, char *record, int length)
{
    CGlobalLogic::Instance()->setDeviceConfig(m_login, m_channel, cmd, record, length);
}

void CDeviceConfigWidget::onCatchPicture()
{
    // A binding to the whole device has a negative channel; the picture then comes from channel 0.
    CGlobalLogic::Instance()->captureByChannel(m_login, m_channel < 0 ? 0 : m_channel, 0, 0, nullptr);
}

void CDeviceConfigWidget::onCatchRulePicture(int rule)
{
    // Set before the request, because onCapturePictureByDeviceConfig picks its signal by this
    // index; 0 means an ordinary picture.
    m_ruleCaptureIndex = rule;
    onCatchPicture();
}

// (command, preset, channel, speed, picture kind) from the dome rule dialog.
// The channel is a device channel, not a live-view window: the command goes
// to the bound device's channel, so the dome turns without a live view open.
void CDeviceConfigWidget::onPtzControllOrder(int a, int b, int c, int d, int e)
{
    // The arguments change order here: the call takes the channel first, then command, preset and
    // speed.
    CGlobalLogic::Instance()->sendPTZCtrl(m_login, c < 0 ? 0 : c, a, b, d);
    onCatchRulePicture(e);
}

void CDeviceConfigWidget::onCapturePictureByDeviceConfig(long, int, int, const QString &path)
{
    ConfigCaptureBook::noteCapture(path);
    if (m_ruleCaptureIndex != 0)
        Q_EMIT updateRuleCapturePic(path, m_ruleCaptureIndex);
    else
        Q_EMIT updateCapturePic(path);
    // Cleared so that the next ordinary picture does not go out as a rule's picture.
    m_ruleCaptureIndex = 0;
}

void CDeviceConfigWidget::onStartUpgrade(char *file, int value1, int value2)
{
    CGlobalLogic::Instance()->startDeviceUpgrade(m_login, QString::fromLocal8Bit(file), value1, value2);
}
