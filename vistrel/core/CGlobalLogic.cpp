#include "CGlobalLogic.h"

#include "UserFolder.h"

#include "AlarmStart.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CSoundEffectPlayer.h"
#include "ILogStore.h"
#include "ITourRunner.h"
#include "LoginUserName.h"
#include "RecordText.h"
#include "SkedraWeekTime.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CLoadingWidget.h"
#include "ui/FancyMessageBox.h"
#include "core/VistrelLog.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

CGlobalLogic *CGlobalLogic::s_instance = nullptr;

namespace {

const int kAlarmOutBufferSize = 528;
// Bit-rate records of events (4, 2) and (4, 3).
const int kBitRateRecordSize = 128;
// Texts of event (3, 10), each copied into a buffer of 256.
const size_t kDownloadTextMax = 255;
// The largest picture event (3, 23) is trusted to carry.
const uintptr_t kMaxPictureBytes = 64u * 1024u * 1024u;
// Window numbers the plate picture event looks through.
const int kWindowCount = 448;
// A list the library fills to the brim is read again with twice the room, up
// to this many entries.
const int kMaxListCapacity = 1 << 16;

template <typename T> T recordAt(intptr_t address)
{
    T record;
    if (address)
        std::memcpy(&record, reinterpret_cast<const void *>(address), sizeof record);
    else
        std::memset(&record, 0, sizeof record);
    return record;
}

const char *textAt(intptr_t address)
{
    return reinterpret_cast<const char *>(address);
}

// A NUL-terminated library text, copied whole.
QString libText(intptr_t address)
{
    return address ? QString::fromUtf8(textAt(address)) : QString();
}

// The file name of the library's entry of a downloaded file: 108 bytes at 28.
QString fileEntryName(intptr_t entry)
{
    if (!entry)
        return QString();
    const char *name = textAt(entry) + 28;
    return QString::fromUtf8(name, qsizetype(qstrnlen(name, 108)));
}

QByteArray libBytes(intptr_t address, qsizetype length)
{
    if (!address || length <= 0)
        return QByteArray();
    return QByteArray(textAt(address), length);
}

Tesra_DeviceInfo defaultDevice()
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    return info;
}

QByteArray local8(const QString &text)
{
    return text.toUtf8();
}

// The switches of section AlarmGlobal that let an alarm type through.
bool alarmSwitchOn(int alarmType)
{
    switch (alarmType) {
    case 0:
        return CMainIni::getVideoLoss();
    case 1:
        return CMainIni::getIOAlarm();
    case 2:
        return CMainIni::getMotionDetect();
    case 3:
        return CMainIni::getVAalarm();
    case 4:
        return CMainIni::getBlindDetect();
    case 5:
        return CMainIni::getDiskFull();
    case 6:
        return CMainIni::getDiskError();
    case 8:
        return CMainIni::getHumanDetect();
    case 9:
        return CMainIni::getFaceDetect();
    default:
        return false;
    }
}

// The sound switch and file of an alarm type; false for types without a sound.
bool alarmSound(int alarmType, bool *on, const char **file)
{
    switch (alarmType) {
    case 0:
        *on = CMainIni::getSoundVL();
        *file = "lost.wav";
        return true;
    case 1:
        *on = CMainIni::getSoundIOAlarm();
        *file = "outAlarm.wav";
        return true;
    case 2:
        *on = CMainIni::getSoundMD();
        *file = "motion.wav";
        return true;
    case 3:
        *on = CMainIni::getSoundVA();
        *file = "analyze.wav";
        return true;
    case 4:
        *on = CMainIni::getSoundBD();
        *file = "cover.wav";
        return true;
    case 5:
        *on = CMainIni::getSoundDF();
        *file = "diskfull.wav";
        return true;
    case 6:
        *on = CMainIni::getSoundDE();
        *file = "diskerror.wav";
        return true;
    case 8:
        *on = CMainIni::getSoundHumanDetect();
        *file = "humanDetect.wav";
        return true;
    case 9:
        *on = CMainIni::getSoundFD();
        *file = "facedetect.wav";
        return true;
    default:
        return false;
    }
}

void setLocalTime(Tesra_LogInfo *row, const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    row->Year = date.year();
    row->Month = date.month();
    row->Day = date.day();
    row->Hour = clock.hour();
    row->Minute = clock.minute();
    row->Second = clock.second();
}

void printIpv6Error(const char *format, const char *text)
{
    std::printf(format, text);
    std::printf("\n");
    std::fflush(stdout);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// ---------------------------------------------------------------- object

CGlobalLogic *CGlobalLogic::Instance()
{
    if (!s_instance)
        s_instance = new CGlobalLogic;
    return s_instance;
}

void CGlobalLogic::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CGlobalLogic::CGlobalLogic()
    : QObject(nullptr)
    , m_alarmOutBuffer(new char[kAlarmOutBufferSize]())
    , m_toastSink(showFancyMessage)
    , m_soundFactory(CSoundEffectPlayer::create)
{
    qCDebug(lcVistrelCore) << "CGlobalLogic Create";
    // The callback reads the alarm switches on library threads: load them here.
    if (!CMainIni::isLoaded())
        CMainIni::loadData();
    CGlobalData::Instance();
    // Library threads may ask for a toast at once; it must live on this thread.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        FancyMessageBox::instance();
    CLoadingWidget::setDeviceAddressReader([](long device) {
        CGlobalLogic *facade = s_instance;
        if (!facade)
            return QString();
        Tesra_DeviceInfo info = defaultDevice();
        if (facade->getDeviceInfo(device, &info) <= 0)
            return QString();
        return QString::fromLocal8Bit(info.Address, qstrnlen(info.Address, sizeof info.Address));
    });

    Tesra_Client_Init(0, &CGlobalLogic::eventCallback, reinterpret_cast<intptr_t>(this), 0);

    qRegisterMetaType<Tesra_LanDeviceInfo>("Tesra_LanDeviceInfo");
    qRegisterMetaType<Tesra_DeviceInfo>("Tesra_DeviceInfo");
    qRegisterMetaType<Tesra_DeviceGroupInfo>("Tesra_DeviceGroupInfo");
    qRegisterMetaType<Tesra_AIFaceInfo_CV_Face *>("Tesra_AIFaceInfo_CV_Face*");
    qRegisterMetaType<unsigned char *>("unsigned char*");

    connect(this, &CGlobalLogic::deviceSubDisconnect, this, &CGlobalLogic::onDevSubDisconnect);
    connect(this, &CGlobalLogic::updateDeviceStatus, this, &CGlobalLogic::onUpdateDeviceStatus);
    connect(this, &CGlobalLogic::updateRealPlayStatus, this, &CGlobalLogic::onUpdateRealPlayStatus);
    connect(this, &CGlobalLogic::closeVideoByDeviceDisConnect, this, &CGlobalLogic::onCloseVideoByDeviceDisConnect);

    qRegisterMetaType<Tesra_LogInfo>("Tesra_LogInfo");
    qRegisterMetaType<Tesra_RecordInfo>("Tesra_RecordInfo");

    connect(this, &CGlobalLogic::alarmInfo, this, &CGlobalLogic::onAlarmInfo);
    connect(this, &CGlobalLogic::notifyRebootResult, this, &CGlobalLogic::onNotifyRebootResult);
    connect(this, &CGlobalLogic::notifyClearLogResult, this, &CGlobalLogic::onNotifyClearLogResult);
    connect(this, &CGlobalLogic::devAlarmOutResult, this, &CGlobalLogic::onDevAlarmOutResult);
    connect(this, &CGlobalLogic::emitRemoveConverFile, this, &CGlobalLogic::onRemoveConverFile, Qt::QueuedConnection);
    connect(this, &CGlobalLogic::openTalkFail, this, &CGlobalLogic::onOpenTalkFail);
    connect(this, &CGlobalLogic::updatePtzCtrResult, this, &CGlobalLogic::onUpdatePtzCtrResult);
    connect(this, &CGlobalLogic::exceedMaxChanelNum, this, &CGlobalLogic::onExceedMaxChanelNum);
    connect(this, &CGlobalLogic::realplayFailed, this, &CGlobalLogic::onRealplayFailed);
}

CGlobalLogic::~CGlobalLogic()
{
    for (std::unique_ptr<IAlarmSound> &sound : m_alarmSounds) {
        if (sound && !sound->isFinished())
            sound->stop();
        sound.reset();
    }
    m_alarmOutBuffer.reset();
    // A running tour ends, and with GUI/CloseAllTourVideo the live windows
    // close, while the library is still up.
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = std::move(m_tourRunner);
    }
    if (runner)
        runner->stop(false);
    runner.reset();
    Tesra_Client_UnInit();
    CLoadingWidget::setDeviceAddressReader(CLoadingWidget::DeviceAddressReader());
    QMutexLocker locker(&m_hooksLock);
    m_logStore.reset();
}

void CGlobalLogic::setLogStore(std::shared_ptr<ILogStore> store)
{
    QMutexLocker locker(&m_hooksLock);
    m_logStore = std::move(store);
}

std::shared_ptr<ILogStore> CGlobalLogic::logStore() const
{
    QMutexLocker locker(&m_hooksLock);
    return m_logStore;
}

void CGlobalLogic::setSoundFactory(IAlarmSound::Factory factory)
{
    QMutexLocker locker(&m_hooksLock);
    m_soundFactory = std::move(factory);
}

void CGlobalLogic::setToastSink(std::function<void(const QString &)> sink)
{
    QMutexLocker locker(&m_hooksLock);
    m_toastSink = std::move(sink);
}

void CGlobalLogic::setChannelAvailability(std::function<int(long, int)> available)
{
    QMutexLocker locker(&m_hooksLock);
    m_channelAvailable = std::move(available);
}

void CGlobalLogic::toast(const QString &text)
{
    std::function<void(const QString &)> sink;
    {
        QMutexLocker locker(&m_hooksLock);
        sink = m_toastSink;
    }
    if (sink)
        sink(text);
}

int CGlobalLogic::channelAvailable(long device, int channel)
{
    std::function<int(long, int)> available;
    {
        QMutexLocker locker(&m_hooksLock);
        available = m_channelAvailable;
    }
    if (available)
        return available(device, channel);
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) <= 0)
        return 0;
    return channel >= 0 && channel < info.AnalogChan + info.DigitalChan ? 1 : 0;
}

void CGlobalLogic::setTourPage(QObject *page)
{
    m_tourPage.store(page);
}

QObject *CGlobalLogic::tourPage() const
{
    return m_tourPage.load();
}

void CGlobalLogic::setAlarmLinkPage(QObject *page)
{
    m_alarmLinkPage.store(page);
}

QObject *CGlobalLogic::alarmLinkPage() const
{
    return m_alarmLinkPage.load();
}

void CGlobalLogic::emitTourChangeWindowMode(int mode)
{
    if (m_tourPage.load())
        Q_EMIT tourChangeWindowMode(mode);
}

int CGlobalLogic::playbackSource() const
{
    return m_playbackSource.load();
}

void CGlobalLogic::setPlaybackSource(int source)
{
    m_playbackSource.store(source);
}

int CGlobalLogic::playbackDevice() const
{
    return m_playbackDevice.load();
}

int CGlobalLogic::playbackChannel() const
{
    return m_playbackChannel.load();
}

// ---------------------------------------------------------------- event callback

void CGlobalLogic::eventCallback(int type, int subType, intptr_t device, intptr_t channel, intptr_t value,
    intptr_t data, intptr_t data2, intptr_t extra, intptr_t user)
{
    auto *facade = reinterpret_cast<CGlobalLogic *>(user);
    if (facade)
        facade->handleEvent(type, subType, device, channel, value, data, data2, extra);
}

void CGlobalLogic::handleEvent(int type, int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data,
    intptr_t data2, intptr_t extra)
{
    switch (type) {
    case 1:
        handleDeviceEvent(subType, device, channel, value, data);
        break;
    case 2:
        switch (subType) {
        case 0:
            Q_EMIT updateRealPlayStatus(device, int(channel), extra < 0 ? -1 : int(value));
            break;
        case 1:
            Q_EMIT updateRealPlayStatus(device, int(channel), 2);
            break;
        case 3:
            Q_EMIT closeVideoByDeviceDisConnect(device, int(channel), int(value), int(extra));
            break;
        case 4:
            Q_EMIT deviceSubDisconnect(device, channel);
            break;
        default:
            break;
        }
        break;
    case 3:
        handleWindowEvent(subType, device, channel, value, data, data2, extra);
        break;
    case 4:
        handleConfigEvent(subType, device, channel, value, data, data2, extra);
        break;
    case 7:
        // 0: a store of the library could not open its database; 1: a text
        // for the operator. Both carry the text to show.
        if (subType == 0 || subType == 1) {
            const QString text = libText(data);
            if (!text.isEmpty())
                toast(text);
        }
        break;
    case 8:
        handleAlarmEvent(subType, device, channel, value, data);
        break;
    default:
        break;
    }
}

void CGlobalLogic::announceDeviceInfo(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) > 0)
        Q_EMIT updateDeviceInfo(info);
}

void CGlobalLogic::handleDeviceEvent(int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data)
{
    switch (subType) {
    case 1:
        announceDeviceInfo(device);
        break;
    case 3:
        Q_EMIT updateDeviceStatus(device, value > 0 ? 1 : int(value));
        announceDeviceInfo(device);
        break;
    case 4:
        Q_EMIT updateDeviceStatus(device, 0);
        break;
    case 5:
        if (value >= 0)
            onUpdateTalkStatus(device, int(channel), 1);
        else
            Q_EMIT openTalkFail(device, int(channel), int(value));
        break;
    case 6:
        if (value >= 0)
            onUpdateTalkStatus(device, int(channel), 0);
        break;
    case 7:
        Q_EMIT notifyRebootResult(device, int(value));
        break;
    case 10:
        Q_EMIT deviceLogInfoSearch(recordAt<Tesra_LogInfo>(data), int(value));
        break;
    case 11:
        Q_EMIT emitLoginfoDeviceBtnState(device, int(channel), int(value));
        break;
    case 12:
        Q_EMIT recordSearched(device, channel, recordAt<Tesra_RecordInfo>(data), int(value));
        break;
    case 13:
        writeRecordLog(device, int(channel), 7, int(value));
        break;
    case 14:
        writeRecordLog(device, int(channel), 8, int(value));
        break;
    case 15:
        Q_EMIT updateGetAutoGetAddressInfo(device, int(value));
        break;
    case 16:
        Q_EMIT updateModifyDeviceIPResult(device, int(value));
        Q_EMIT updateModifyDeviceIPResultOnTableView(device, int(value));
        break;
    case 17:
        Q_EMIT notifyClearLogResult(device, int(value));
        break;
    default:
        break;
    }
}

void CGlobalLogic::applyPlaybackSourceRule(intptr_t extra)
{
    if (m_playbackSource.load() == 0)
        m_playbackSource.store(1);
    if (extra == 0)
        m_playbackSource.store(2);
}

void CGlobalLogic::handleWindowEvent(
    int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra)
{
    const long key = long(TESRA_CHANNEL_KEY(channel, device));
    switch (subType) {
    case 0:
        Q_EMIT showVideoRsp(int(value), key);
        Q_EMIT showFishEyeEnable(int(value), device, int(channel));
        break;
    case 1:
        Q_EMIT closeVideoRsp(int(value));
        Q_EMIT showFishEyeEnable(int(value), device, int(channel));
        break;
    case 2:
        if (!data) {
            toast(tr("Capture Failed!"));
            if (extra == 2)
                Q_EMIT capturePictureByMultiLensJoin(device, int(channel), -1, QString());
        } else {
            const QString path = libText(data);
            if (value >= 0)
                Q_EMIT capturePicture(device, int(channel), int(value), path);
            else if (extra == 0)
                Q_EMIT capturePictureByDeviceConfig(device, int(channel), int(value), path);
            else if (extra == 1)
                Q_EMIT capturePictureByPlateFunction(device, int(channel), int(value), path);
            else if (extra == 2)
                Q_EMIT capturePictureByMultiLensJoin(device, int(channel), 2, path);
        }
        break;
    case 3:
        Q_EMIT updateRecordStatus(device, int(channel), int(value), data != 0);
        break;
    case 4:
        Q_EMIT updateRecordStatus(device, int(channel), int(value), data == 0);
        break;
    case 7:
        Q_EMIT resolutionChanged(int(device), int(channel), int(value));
        break;
    case 8:
        Q_EMIT openPlaybackRsp(int(value), key);
        break;
    case 9:
        Q_EMIT closePlayBackRsp(int(value));
        break;
    case 10:
        emitDownloadFilesPos(device, int(channel), int(value), textAt(data), textAt(data2), extra);
        break;
    case 11:
        emitDownloadByTimePos(device, int(channel), int(value), textAt(data2), textAt(data), extra);
        break;
    case 12:
        // The library hands over its entry of the file (a 416-byte record),
        // whose NUL-terminated name lies at byte 28, not a bare text.
        Q_EMIT updateDownloadFileState(device, int(channel), fileEntryName(data), int(value));
        break;
    case 13:
        Q_EMIT downloadByTimeState(device, int(channel), libText(data), int(value));
        break;
    case 14:
        applyPlaybackSourceRule(extra);
        break;
    case 15:
        Q_EMIT playbackStoped(value != 0, device, int(channel), int(data2));
        Q_EMIT emitChangedPausedStyle(value == 0);
        writePlaybackLog(device, int(channel), int(value), int(extra));
        applyPlaybackSourceRule(extra);
        break;
    case 16:
        Q_EMIT playbackFastedSpeed(int(value));
        Q_EMIT playbackSlowedSpeed(int(value));
        break;
    case 17:
        if (m_tourPage.load())
            Q_EMIT tourChangeWindowMode(int(value));
        if (m_alarmLinkPage.load())
            Q_EMIT alarmLinkChangeWindowMode(int(value));
        break;
    case 18: {
        const int result = int(data);
        Q_EMIT updatePtzCtrResult(int(value), result);
        writePtzLog(device, int(channel), int(value), result);
        break;
    }
    case 19:
        writeOperationLog(device, int(channel), int(value), int(data));
        break;
    case 20:
        writeOperationLog17(device, int(channel), int(value));
        break;
    case 21:
        applyLogSavingDays();
        break;
    case 22:
        if (data) {
            const auto view = recordAt<Tesra_ViewProjectInfo>(data);
            writeViewRemovedLog(&view);
        }
        break;
    case 23: {
        const auto length = static_cast<uintptr_t>(extra);
        const QByteArray picture = length <= kMaxPictureBytes ? libBytes(data, qsizetype(length)) : QByteArray();
        Q_EMIT showVideoPicture(int(device), picture, ulong(length), int(channel), int(data2), int(value));
        break;
    }
    case 24: {
        int window = 0;
        for (int w = 0; w < kWindowCount; ++w) {
            int wndDevice = 0;
            int wndChannel = 0;
            if (getWndChannelInfo(w, &wndDevice, &wndChannel) >= 0 && wndDevice == int(device)
                && wndChannel == int(channel)) {
                window = w;
                break;
            }
        }
        const QByteArray plate = data2 ? QByteArray(textAt(data2)) : QByteArray();
        Q_EMIT showPlatePicture(device, int(channel), window, libText(data), plate, libText(extra));
        break;
    }
    case 26: {
        const QString path = libText(data);
        if (!path.isEmpty())
            Q_EMIT emitRemoveConverFile(path);
        Q_EMIT emitConverSuccess();
        break;
    }
    case 27:
        Q_EMIT changeVideoProportion(int(value), channel != 0);
        break;
    case 28:
        Q_EMIT exceedMaxChanelNum(int(value));
        break;
    case 29:
        Q_EMIT realplayFailed(device, int(channel), int(value));
        break;
    case 30:
        Q_EMIT updatePlaybackRecordStatus(device, int(channel), int(value), data != 0);
        break;
    case 31:
        Q_EMIT updatePlaybackRecordStatus(device, int(channel), int(value), data == 0);
        break;
    default:
        break;
    }
}

void CGlobalLogic::handleConfigEvent(
    int subType, intptr_t device, intptr_t channel, intptr_t value, intptr_t data, intptr_t data2, intptr_t extra)
{
    const int dev = int(device);
    const int ch = int(channel);
    const int code = int(value);
    const int result = int(extra);
    switch (subType) {
    case 0:
        Q_EMIT deviceConfigUpdated(device, ch, code, textAt(data), int(data2), result);
        break;
    case 1: {
        const int r = int(data);
        if (r > 0 && (code == 42 || code == 63))
            Q_EMIT outputModeConfigChanged(device, ch);
        if (code == 343) {
            Q_EMIT devAlarmOutResult(r);
        } else if (code == 362) {
            Q_EMIT deviceJsonConfigSaved(device, ch, code, textAt(data2), result, r);
        } else {
            Q_EMIT deviceConfigSaved(device, ch, code, r);
        }
        break;
    }
    case 2:
        Q_EMIT getQualifiedRate(device, ch, result, libBytes(data, kBitRateRecordSize));
        break;
    case 3:
        Q_EMIT deviceConfigGetEncodeBitRateValue(device, ch, code, libBytes(data, kBitRateRecordSize), result);
        break;
    case 4:
        Q_EMIT updateChannelNames(device, reinterpret_cast<char *>(data), code);
        break;
    case 5:
        Q_EMIT updateDecoderStatus(device, reinterpret_cast<char *>(data), code);
        break;
    case 6:
        Q_EMIT updateFishEyeEnable(device, extra != 0, ch, code);
        break;
    case 7:
        Q_EMIT updateOemDeviceStatusInfo(device);
        break;
    case 8:
        switch (code) {
        case 0:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLightControl(dev, ch, code, result);
            break;
        case 3:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLedSetConfig(dev, ch, code, result);
            break;
        case 4:
            Q_EMIT updateGetDeviceConfigByFunction_LPRRecognizeMode(dev, ch, code, result);
            break;
        case 5:
            Q_EMIT updateGetDeviceConfigByFunction_LPRBlackWhiteListMode(dev, ch, code, result);
            break;
        case 6:
            Q_EMIT updateGetDeviceConfigByFunction_LPRAutoControlGateConfig(dev, ch, code, result);
            break;
        case 7:
            Q_EMIT updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig(dev, ch, code, result);
            break;
        case 8:
            Q_EMIT updateGetDeviceConfigByFunction_LPRLedShowConfig(dev, ch, code, result);
            break;
        case 10:
            Q_EMIT updateGetDeviceConfigByFunction_LPREntryExitSetConfig(dev, ch, code, result);
            break;
        case 12:
            Q_EMIT updateGetDeviceConfigByFunction_LPRAreaSetConfig(dev, ch, code, result);
            break;
        default:
            break;
        }
        break;
    case 9:
        switch (code) {
        case 0:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLightControl(dev, ch, code, result);
            break;
        case 3:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLedSetConfig(dev, ch, code, result);
            break;
        case 4:
            Q_EMIT updateSetDeviceConfigByFunction_LPRRecognizeMode(dev, ch, code, result);
            break;
        case 5:
            Q_EMIT updateSetDeviceConfigByFunction_LPRBlackWhiteListMode(dev, ch, code, result);
            break;
        case 6:
            Q_EMIT updateSetDeviceConfigByFunction_LPRAutoControlGateConfig(dev, ch, code, result);
            break;
        case 8:
            Q_EMIT updateSetDeviceConfigByFunction_LPRLedShowConfig(dev, ch, code, result);
            break;
        case 10:
            Q_EMIT updateSetDeviceConfigByFunction_LPREntryExitSetConfig(dev, ch, code, result);
            break;
        case 11:
            Q_EMIT updateSetDeviceConfigByFunction_LPROpenGateConfig(dev, ch, code, result);
            break;
        case 12:
            Q_EMIT updateSetDeviceConfigByFunction_LPRAreaSetConfig(dev, ch, code, result);
            break;
        default:
            break;
        }
        break;
    case 10:
        if (channel == 2)
            Q_EMIT updateDeviceBatchUpgradeProgress(device, extra, ch, code, int(data), int(data2));
        else
            Q_EMIT updateDeviceUpgradeProgress(device, extra, ch, code, int(data), int(data2));
        break;
    default:
        break;
    }
}

void CGlobalLogic::handleAlarmEvent(int alarmType, intptr_t device, intptr_t channel, intptr_t time, intptr_t status)
{
    if (!alarmSwitchOn(alarmType))
        return;
    Tesra_LogInfo record;
    std::memset(&record, 0, sizeof record);
    record.LogType = 1;
    record.SubType = alarmType;
    setLocalTime(&record, QDateTime::fromSecsSinceEpoch(qint64(time)).toLocalTime());
    record.DeviceID = int(device);
    record.Channel = int(channel);
    record.State = -1;
    record.Extra = int(status);
    Q_EMIT alarmInfo(record);
}

// ---------------------------------------------------------------- own reactions

void CGlobalLogic::onDevSubDisconnect(long device, long channel)
{
    PlayWindowInfo info;
    if (!CGlobalData::Instance()->findWindowByChannel(int(device), int(channel), &info))
        return;
    startPreview(device, int(channel), info.window, info.stream);
    qCDebug(lcVistrelCore) << "start real play window no = " << info.window;
}

void CGlobalLogic::onUpdateDeviceStatus(long device, int state)
{
    if (state == 1) {
        Q_EMIT deviceConnected(device);
        reconnectRealPlay(device);
    } else {
        Q_EMIT deviceDisconected(device);
    }
    Q_EMIT updateDeviceDisconnectStatus(device, state);
}

void CGlobalLogic::onUpdateRealPlayStatus(long device, int channel, int state)
{
    // A window reopened for a returning device whose start failed (the
    // device went again, or an online notice came late) waits for the next
    // return instead of staying empty.
    PlayWindowInfo reopened;
    if (state < 0 && CGlobalData::Instance()->takeReopened(int(device), channel, &reopened))
        CGlobalData::Instance()->addReconnectWindow(reopened);
    if (state == 0 || state == 1) {
        Q_EMIT realPlayStarted(device, channel, state);
        Tesra_LogInfo row = operationRow(5, device, channel);
        row.State = -1;
        const QString stream = state == 0 ? tr("Main Stream") : tr("Sub Stream");
        const QByteArray text
            = RecordText::cutUtf8(QStringLiteral("%1%2").arg(tr("Stream Type:"), stream).toUtf8(), 64);
        RecordText::copy(row.Text, sizeof row.Text, text);
        addLogRow(row);
    } else if (state == 2) {
        Q_EMIT realPlayStoped(device, channel);
        Tesra_LogInfo row = operationRow(6, device, channel);
        row.State = -1;
        addLogRow(row);
    }
}

void CGlobalLogic::onCloseVideoByDeviceDisConnect(long device, int channel, int window, int stream)
{
    stopPreviewByWnd(window, 1);
    PlayWindowInfo info;
    info.device = int(device);
    info.channel = channel;
    info.window = window;
    info.stream = stream;
    CGlobalData::Instance()->addReconnectWindow(info);
}

void CGlobalLogic::onAlarmInfo(Tesra_LogInfo record)
{
    const int alarmType = record.SubType;
    if (alarmType != 2) {
        RecordText::copy(record.DeviceName, sizeof record.DeviceName, loginUserName());
        addLogRow(record);
    }
    if (!isAlarmStart(alarmType, record.Extra))
        return;
    playAlarmSound(alarmType);
}

void CGlobalLogic::playAlarmSound(int alarmType)
{
    bool on = false;
    const char *file = nullptr;
    if (!alarmSound(alarmType, &on, &file) || !on)
        return;
    std::unique_ptr<IAlarmSound> &sound = m_alarmSounds[alarmType];
    if (!sound) {
        IAlarmSound::Factory factory;
        {
            QMutexLocker locker(&m_hooksLock);
            factory = m_soundFactory;
        }
        if (!factory)
            return;
        sound = factory(CGlobalData::Instance()->getSoundPath() + QString::fromLatin1(file));
        if (!sound)
            return;
    }
    if (sound->isFinished())
        sound->play();
}

void CGlobalLogic::onAlarmCapture(Tesra_LogInfo record)
{
    const int alarmType = record.SubType;
    if (alarmType < 0 || alarmType >= TESRA_ALARM_TYPE_COUNT || !isAlarmStart(alarmType, record.Extra))
        return;
    Tesra_AlarmSettingsInfo settings;
    std::memset(&settings, 0, sizeof settings);
    getDeviceAlarmSettingConfig(record.DeviceID, record.Channel, &settings);
    const Tesra_AlarmTypeSetting &setting = settings.Setting[alarmType];
    if (!setting.CatchPicEnable)
        return;
    for (int i = 0; i < setting.CatchPicNum; ++i) {
        captureByChannel(record.DeviceID, record.Channel, 0, 0, nullptr);
        QThread::msleep(100);
    }
}

void CGlobalLogic::onNotifyRebootResult(long, int result)
{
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
    return Tesra_Client_GetChannelName(int(device), buffer);
}

int CGlobalLogic::onGetDecoderStatus(long device, char *buffer)
{
    return Tesra_Client_GetDecoderStatus(int(device), buffer);
}

void CGlobalLogic::onUpdateTalkStatus(long device, int channel, int state)
{
    if (state != 0 && state != 1)
        return;
    Tesra_LogInfo row = operationRow(state == 1 ? 14 : 15, device, channel);
    row.State = -1;
    addLogRow(row);
}

void CGlobalLogic::onOpenTalkFail(long device, int, int code)
{
    CGlobalData *data = CGlobalData::Instance();
    if (!data->setTalking(int(device), false))
        return;
    data->setTalkDevice(-1);
    data->setTalkChannel(-1);
    toast(code == -4 ? tr("Not Support Talk") : tr("Open Talk Failed"));
}

void CGlobalLogic::onDevAlarmOutResult(int result)
{
    if (result < 1)
        toast(tr("Manual alarm failed") + QLatin1Char(',') + errorText(result));
    else
        toast(tr("Manual alarm success"));
}

void CGlobalLogic::onRemoveConverFile(const QString &path)
{
    // Only the source of a conversion asked for here is removed: the path
    // comes from the library, and nothing else may be deleted on its word.
    const QString source = QDir::cleanPath(path);
    {
        QMutexLocker locker(&m_hooksLock);
        if (!m_conversionSources.remove(source))
            return;
    }
    // Give the converter time to let go of its source file; the GUI keeps running.
    QTimer::singleShot(2000, Qt::PreciseTimer, this, [source]() { QFile::remove(source); });
}

void CGlobalLogic::onExceedMaxChanelNum(int)
{
    toast(tr("The number of serial number previews reaches the maximum limit"));
}

void CGlobalLogic::onRealplayFailed(long device, int channel, int code)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) <= 0)
        return;
    toast(QStringLiteral("%1 %2 %3 %4 %5")
              .arg(RecordText::text(info.Name, sizeof info.Name), tr("Channel"), QString::number(channel),
                  tr("Open Video Failed"), errorText(code)));
}

void CGlobalLogic::onUpdatePtzCtrResult(int command, int result)
{
    const char *success = nullptr;
    const char *failure = nullptr;
    switch (command) {
    case 17:
        success = QT_TR_NOOP("Add Point Success");
        failure = QT_TR_NOOP("Add Point Failed");
        break;
    case 18:
        success = QT_TR_NOOP("Delete Point Success");
        failure = QT_TR_NOOP("Delete Point Failed");
        break;
    case 30:
        success = QT_TR_NOOP("Delete Tour Success");
        failure = QT_TR_NOOP("Delete Tour Failed");
        break;
    default:
        return;
    }
    if (result < 1)
        toast(tr(failure) + QLatin1Char(',') + errorText(result));
    else
        toast(tr(success));
}

// ---------------------------------------------------------------- result texts and address helpers

QString CGlobalLogic::errorText(int code)
{
    switch (code) {
    case 1:
        return tr("Success");
    case 0:
        return tr("Unknown Error");
    case -1:
        return tr("Invalid Param");
    case -2:
        return tr("Device Not Exist");
    case -3:
        return tr("Offline");
    case -4:
        return tr("Timeout");
    case -5:
        return tr("Connect Server Error!");
    case -6:
        return tr("Group Not Exist");
    case -7:
        return tr("Invalid Password");
    case -8:
        return tr("User Not Exist");
    case -10:
        return tr("The device or channel is offline");
    case -12:
        return tr("Device Name Is Exist");
    case -13:
        return tr("Device IP Is Exist");
    case -14:
        return tr("Group Is Exist");
    case -15:
        return tr("No power");
    case -25:
    case -41:
        return tr("Function is not supported");
    case -27:
        return tr("User is Locked");
    case -28:
        return tr("In BlackList");
    case -43:
        return tr("SDK Authentication Failed");
    case -100:
        return tr("Success") + QLatin1Char(',') + tr("Take effect affter reboot device");
    case -128:
        return tr("4G device illegal traffic card");
    default:
        return tr("Unknown Error") + QString::number(code);
    }
}

QString CGlobalLogic::addDeviceErrorText(int code)
{
    if (code == TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT)
        return tr("Device limit (%1) reached").arg(1000);
    return errorText(code);
}

QString CGlobalLogic::upgradeErrorText(int code)
{
    switch (code) {
    case 1:
        return tr("Success");
    case -1:
        return tr("Device is not connected");
    case -2:
        return tr("Device is not existing");
    case -10008:
        return tr("Open file error");
    case -11804:
        return tr("No enough Memory");
    case -11805:
        return tr("Invalid Format");
    case -11806:
        return tr("Update part fail");
    case -11807:
        return tr("Invalid hardware");
    case -11808:
        return tr("Invalid vendor");
    case -11809:
        return tr("Invalid compalible");
    case -11810:
        return tr("Invalid version");
    case -11811:
        return tr("Invalid wifi drive");
    default:
        return tr("Unkown error");
    }
}

int CGlobalLogic::parseIpv6(const char *text, unsigned char *bytes)
{
    if (!text || !bytes)
        return 0;
    const size_t length = std::strlen(text);
    // Eight groups of four digits and seven colons.
    const size_t maxLength = 39;
    if (length > maxLength) {
        printIpv6Error("Invalid ipv6 addr [%s] format!", text);
        return 0;
    }
    if (length < 3 || (text[0] == ':' && text[1] != ':') || (text[length - 1] == ':' && text[length - 2] != ':')) {
        printIpv6Error("Invalid ipv6 addr[%s]!", text);
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!isHexDigit(text[i]) && text[i] != ':') {
            printIpv6Error("Invalid ipv6 addr[%s]!", text);
            return 0;
        }
    }
    int doubleColons = 0;
    int groupLength = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == ':') {
            groupLength = 0;
            if (i + 1 < length && text[i + 1] == ':' && ++doubleColons > 1) {
                printIpv6Error("Invalid ipv6 addr[%s],:: appears once!", text);
                return 0;
            }
        } else if (++groupLength > 4) {
            printIpv6Error("Invalid ipv6 addr[%s], every 2Bytes not more than 4 chars!", text);
            return 0;
        }
    }
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(text, int(length)))
        || address.protocol() != QAbstractSocket::IPv6Protocol) {
        printIpv6Error("Invalid ipv6 addr [%s] format!", text);
        return 0;
    }
    const Q_IPV6ADDR value = address.toIPv6Address();
    std::memcpy(bytes, value.c, 16);
    return 1;
}

int CGlobalLogic::ipv6ToHex(char *buffer, const char *text)
{
    unsigned char bytes[16];
    if (!buffer || !parseIpv6(text, bytes))
        return 0;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        buffer[2 * i] = digits[bytes[i] >> 4];
        buffer[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    buffer[32] = '\0';
    return 1;
}

int CGlobalLogic::commonPrefixBits(const char *hex1, const char *hex2)
{
    if (!hex1 || !hex2)
        return 0;
    const size_t n = std::min(std::strlen(hex1), std::strlen(hex2));
    static const char digits[] = "0123456789abcdef";
    auto value = [](char c) {
        const char *at = c ? std::strchr(digits, c) : nullptr;
        return at ? int(at - digits) : 0;
    };
    for (size_t i = 0; i < n; ++i) {
        if (hex1[i] == hex2[i])
            continue;
        const int d1 = value(hex1[i]);
        const int d2 = value(hex2[i]);
        int bits = 0;
        for (int bit = 3; bit >= 0 && ((d1 >> bit) & 1) == ((d2 >> bit) & 1); --bit)
            ++bits;
        return int(4 * i) + bits;
    }
    return int(4 * n);
}

void CGlobalLogic::writeDebugLog(const QString &text)
{
    QFile file(CAppFolder::Path() + QStringLiteral("//ErrorLog/cgloballog.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss")).toUtf8());
    file.write(text.toUtf8());
}

// ---------------------------------------------------------------- users, device list and LAN search

qint64 CGlobalLogic::getVendorCap()
{
    return Tesra_Client_GetVendorCap();
}

int CGlobalLogic::getPlatformCap()
{
    return Tesra_Client_GetPlatformCap();
}

int CGlobalLogic::userLogin(const QString &name, const QString &password, int accountType, const char *server)
{
    return Tesra_Client_UserLogin(local8(name).constData(), local8(password).constData(), accountType, server);
}

bool CGlobalLogic::checkUserExist(const QString &name)
{
    return Tesra_Client_CheckUserExist(local8(name).constData());
}

int CGlobalLogic::getLoginedUser(Tesra_UserInfo *user)
{
    return Tesra_Client_GetLoginedUser(user);
}

int CGlobalLogic::loadUsers()
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (Tesra_Client_GetFirstUser(&user) < 1)
        return 0;
    Q_EMIT userAdded(user);
    while (Tesra_Client_GetNextUser(&user) > 0)
        Q_EMIT userAdded(user);
    return 1;
}

int CGlobalLogic::addUser(const QString &name, const QString &password, int rights)
{
    const QByteArray name8 = local8(name);
    const QByteArray password8 = local8(password);
    const int result = Tesra_Client_AddUser(name8.constData(), password8.constData(), rights);
    if (result > 0) {
        // The user as the library made it: a local account of an added user.
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof user);
        user.ID = result;
        RecordText::copy(user.Name, sizeof user.Name, name8);
        RecordText::copy(user.Password, sizeof user.Password, password8);
        user.AccountType = 0;
        user.Type = 1;
        user.Right = rights;
        Q_EMIT userAdded(user);
    }
    return result;
}

int CGlobalLogic::editUser(const QString &name, const QString &newName, const QString &password, int rights)
{
    return Tesra_Client_EditUser(
        local8(name).constData(), local8(newName).constData(), local8(password).constData(), rights);
}

int CGlobalLogic::getUserPower(int right)
{
    return Tesra_Client_GetUserPower(right);
}

bool CGlobalLogic::removeUser(const QString &name)
{
    return Tesra_Client_RemoveUser(local8(name).constData()) > 0;
}

int CGlobalLogic::addDeviceToUser(const QString &user, int device)
{
    return Tesra_Client_AddDeviceToUser(local8(user).constData(), device);
}

int CGlobalLogic::removeDeviceFromUser(const QString &user, int device)
{
    return Tesra_Client_RemoveDeviceFromUser(local8(user).constData(), device);
}

void CGlobalLogic::searchDevice(int waitTime, bool includeAdded, int mode)
{
    const int capacity = 1024;
    std::vector<Tesra_LanDeviceInfo> found(capacity);
    for (Tesra_LanDeviceInfo &info : found)
        Tesra_InitLanDeviceInfo(&info);
    std::memset(found.data(), 0, found.size() * sizeof(Tesra_LanDeviceInfo));
    int count = capacity;
    Tesra_Client_SearchDevice(found.data(), &count, includeAdded, waitTime, mode);
    count = qBound(0, count, capacity);
    Q_EMIT searchDeviceStarted();
    for (int i = 0; i < count; ++i)
        Q_EMIT searchedOneDevice(found[size_t(i)], mode);
    found.clear();
    Q_EMIT searchDeviceEnded();
}

int CGlobalLogic::countAvailableChannels(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) <= 0)
        return 0;
    int count = 0;
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int c = 0; c < channels; ++c) {
        if (channelAvailable(device, c) != 0)
            ++count;
    }
    return count;
}

std::vector<Tesra_DeviceGroupInfo> CGlobalLogic::readGroups()
{
    for (int capacity = 128;; capacity *= 2) {
        std::vector<Tesra_DeviceGroupInfo> groups(static_cast<size_t>(capacity));
        std::memset(groups.data(), 0, groups.size() * sizeof(Tesra_DeviceGroupInfo));
        int count = capacity;
        if (getGroupList(groups.data(), &count) < 0)
            return {};
        if (count < capacity || capacity >= kMaxListCapacity) {
            groups.resize(size_t(qBound(0, count, capacity)));
            return groups;
        }
    }
}

std::vector<Tesra_DeviceInfo> CGlobalLogic::readGroupDevices(int group)
{
    for (int capacity = 128;; capacity *= 2) {
        std::vector<Tesra_DeviceInfo> devices(size_t(capacity), defaultDevice());
        int count = capacity;
        if (Tesra_Client_GetLocalDeviceList(group, devices.data(), &count) < 0)
            return {};
        if (count < capacity || capacity >= kMaxListCapacity) {
            devices.resize(size_t(qBound(0, count, capacity)));
            return devices;
        }
    }
}

int CGlobalLogic::addGroup(const QString &name)
{
    const QByteArray name8 = local8(name);
    const int result = Tesra_Client_AddGroup(name8.constData());
    if (result > 0) {
        Tesra_DeviceGroupInfo group;
        std::memset(&group, 0, sizeof group);
        group.ID = result;
        RecordText::copy(group.Name, sizeof group.Name, name8);
        Q_EMIT groupAdded(group);
    }
    return result;
}

int CGlobalLogic::removeGroup(int group)
{
    const int result = Tesra_Client_RemoveGroup(group);
    if (result <= 0)
        return result;
    for (const Tesra_DeviceInfo &device : readGroupDevices(group))
        removeDevice(device.DeviceID);
    Q_EMIT groupRemoved(group);
    return result;
}

int CGlobalLogic::addDevice(int group, int loginType, const QString &address, int port, const QString &idText,
    const QString &user, const QString &password, const QString &name, int kind, int extraA, int extraB, int fromLan)
{
    const QByteArray address8 = local8(address);
    const QByteArray id8 = local8(idText);
    const QByteArray user8 = local8(user);
    const QByteArray password8 = local8(password);
    const QByteArray name8 = local8(name);
    int result;
    if (loginType == 0 || loginType == 5 || loginType == -1)
        result = Tesra_Client_AddDeviceByIP(address8.constData(), port, user8.constData(), password8.constData(), kind,
            name8.constData(), group, extraA, extraB, fromLan);
    else if (loginType == 4)
        result = Tesra_Client_AddDeviceByUUID(
            id8.constData(), user8.constData(), password8.constData(), kind, name8.constData(), group);
    else
        result = Tesra_Client_AddDeviceByID(
            id8.constData(), user8.constData(), password8.constData(), kind, name8.constData(), group);
    if (result <= 0)
        return result;
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(result, &info);
    if (read <= 0)
        return read;
    Q_EMIT deviceAdded(info);
    return result;
}

int CGlobalLogic::editDevice(long device, const Tesra_DeviceInfo *record)
{
    stopPreviewAllChannels(device);
    return Tesra_Client_EditDevice(int(device), record);
}

int CGlobalLogic::removeDevice(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int read = Tesra_Client_GetDeviceInfo(int(device), &info);
    if (read <= 0)
        return read;
    const int result = Tesra_Client_RemoveDevice(int(device));
    if (result >= 0)
        Q_EMIT deviceRemoved(info);
    return result;
}

int CGlobalLogic::loadLocalDeviceList()
{
    Q_EMIT clearAddedDevice();
    for (const Tesra_DeviceGroupInfo &group : readGroups()) {
        Q_EMIT groupAdded(group);
        for (const Tesra_DeviceInfo &device : readGroupDevices(group.ID))
            Q_EMIT deviceAdded(device);
    }
    return 0;
}

int CGlobalLogic::exportDevicesDB(const QString &path)
{
    return Tesra_Client_ExportDevicesDB(local8(path).constData());
}

int CGlobalLogic::importDevicesDB(const QString &path)
{
    return Tesra_Client_ImportDevicesDB(local8(path).constData());
}

int CGlobalLogic::getGroupList(Tesra_DeviceGroupInfo *groups, int *count)
{
    if (!groups || !count)
        return -1;
    return Tesra_Client_GetGroupList(groups, count);
}

int CGlobalLogic::getGroupInfoByName(const QString &name, Tesra_DeviceGroupInfo *group)
{
    if (!group)
        return -1;
    return Tesra_Client_GetGroupInfoByName(local8(name).constData(), group);
}

int CGlobalLogic::getGroupInfo(int group, Tesra_DeviceGroupInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetGroupInfo(group, info);
}

int CGlobalLogic::editGroup(int group, const QString &name)
{
    if (name.isNull())
        return -1;
    const int result = Tesra_Client_EditGroup(group, local8(name).constData());
    if (result > 0) {
        for (const Tesra_DeviceInfo &device : readGroupDevices(group))
            Q_EMIT updateDeviceInfo(device);
    }
    return result;
}

int CGlobalLogic::getDeviceInfo(long device, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceInfo(int(device), info);
}

int CGlobalLogic::getLanDeviceInfo(const QString &idText, Tesra_LanDeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetLanDeviceInfo(local8(idText).constData(), info);
}

int CGlobalLogic::getFirstDevice(Tesra_DeviceInfo *info, int reserved)
{
    return Tesra_Client_GetFirstDevice(info, reserved);
}

int CGlobalLogic::getNextDevice(Tesra_DeviceInfo *info, int reserved)
{
    return Tesra_Client_GetNextDevice(info, reserved);
}

int CGlobalLogic::getDeviceInfoByID(const QString &idText, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByID(local8(idText).constData(), info);
}

int CGlobalLogic::getDeviceByIP(const QString &address, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByIP(local8(address).constData(), info);
}

int CGlobalLogic::getDeviceByCloudID(const QString &serial, Tesra_DeviceInfo *info)
{
    if (!info)
        return -1;
    return Tesra_Client_GetDeviceByCloudID(local8(serial).constData(), info);
}

int CGlobalLogic::getLocalDeviceList(int group, Tesra_DeviceInfo *devices, int *count)
{
    return Tesra_Client_GetLocalDeviceList(group, devices, count);
}

int CGlobalLogic::enableAutoModDeviceIP(bool on)
{
    return Tesra_Client_EnableAutoModDeviceIP(on ? 1 : 0);
}

int CGlobalLogic::setAutoModifyIP(bool on)
{
    return Tesra_Client_SetAutoModifyIP(on ? 1 : 0);
}

int CGlobalLogic::getAutoGetAddress(long device, void *value)
{
    return Tesra_Client_GetAutoGetAddress(int(device), value);
}

int CGlobalLogic::modifyDeviceIP(long device, void *value)
{
    return Tesra_Client_ModifyDeviceIP(int(device), value);
}

int CGlobalLogic::modifyIPWithoutLogin(const QString &idText, const QString &address, int port, const QString &mask,
    const QString &gateway, const QString &user, const QString &password)
{
    return Tesra_Client_ModifyIPWithoutLogin(local8(idText).constData(), local8(address).constData(), port,
        local8(mask).constData(), local8(gateway).constData(), local8(user).constData(), local8(password).constData());
}

int CGlobalLogic::testIP(const QString &address)
{
    return Tesra_Client_TestIP(local8(address).constData());
}

bool CGlobalLogic::deviceLogin(long device)
{
    return Tesra_Client_DeviceLoginOrLogout(int(device), true) != 0;
}

bool CGlobalLogic::deviceLogout(long device)
{
    return Tesra_Client_DeviceLoginOrLogout(int(device), false) != 0;
}

int CGlobalLogic::checkPasswordStrength(const QString &text, int kind)
{
    static const char specials[] = "!@#$%^&*(){}|:<>~_+\"[]\\;,./`-=";
    const QByteArray bytes = local8(text);
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isSpecial = [](char c) { return c != '\0' && std::strchr(specials, c) != nullptr; };
    switch (kind) {
    case 0:
        for (char c : bytes) {
            if (!isLetter(c) && !isDigit(c) && !isSpecial(c))
                return 0;
        }
        return 1;
    case 1:
        return std::any_of(bytes.begin(), bytes.end(), isLetter) ? 1 : 0;
    case 2:
        return std::any_of(bytes.begin(), bytes.end(), isSpecial) ? 1 : 0;
    case 3:
        return std::any_of(bytes.begin(), bytes.end(), isDigit) ? 1 : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- live view operations

int CGlobalLogic::getWndChannelInfo(int window, int *device, int *channel)
{
    return Tesra_Client_GetWndChannelInfo(window, device, channel);
}

int CGlobalLogic::startPreview(long device, int channel, int window, int stream)
{
    CGlobalData *data = CGlobalData::Instance();
    data->removePlayWindow(window);
    data->addPlayWindow(int(device), channel, window, stream, false, false);
    return Tesra_Client_StartPreview(int(device), window, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int window, int userSource)
{
    CGlobalData::Instance()->removePlayWindow(window);
    return Tesra_Client_StopPreviewByWnd(window, userSource);
}

int CGlobalLogic::stopPreview(long device, int channel)
{
    CGlobalData::Instance()->removePlayChannel(int(device), channel);
    return Tesra_Client_StopPreview(int(device), channel);
}

int CGlobalLogic::stopPreviewAllChannels(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(device, &info);
    if (read <= 0)
        return read;
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int c = 0; c < channels; ++c) {
        CGlobalData::Instance()->removePlayChannel(int(device), c);
        Tesra_Client_StopPreview(int(device), c);
    }
    return read;
}

void CGlobalLogic::reconnectRealPlay(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int channels = getDeviceInfo(device, &info) > 0 ? info.AnalogChan + info.DigitalChan : 0;
    CGlobalData *data = CGlobalData::Instance();
    bool reopened = false;
    for (int c = 0; c < channels; ++c) {
        if (channelAvailable(device, c) == 0)
            continue;
        int window = -1;
        int stream = -1;
        if (data->isResumePreview() && data->takeResumeWindow(int(device), c, &window, &stream)) {
            if (!isWindowPlaying(window))
                startPreview(device, c, window, stream);
            continue;
        }
        const bool found = data->findReconnectWindow(int(device), c, &window, &stream);
        qCDebug(lcVistrelCore) << "device " << device << "channel " << c << "WndNo " << window
                 << "need reconnect real play = " << found;
        if (!found)
            continue;
        data->removeReconnectWindow(int(device), c);
        if (isWindowPlaying(window)) {
            qCDebug(lcVistrelCore) << "window playing " << window;
        } else {
            reopened = true;
            startPreview(device, c, window, stream);
            data->markReopened(window);
            qCDebug(lcVistrelCore) << "start real play window no = " << window;
        }
    }
    if (!reopened && CMainIni::getAutoRealPlay())
        Q_EMIT autoRealPlay(device);
}

bool CGlobalLogic::isWindowPlaying(int window)
{
    return Tesra_Client_IsWindowPlaying(window);
}

int CGlobalLogic::captureByChannel(long device, int channel, int reserved, int mode, const char *path)
{
    return Tesra_Client_CaptureByChannel(int(device), channel, reserved, path, mode) ? 1 : 0;
}

int CGlobalLogic::getDeviceAlarmSettingConfig(long device, int channel, Tesra_AlarmSettingsInfo *settings)
{
    return Tesra_Client_GetDeviceAlarmSettingConfig(int(device), channel, settings);
}

// ---------------------------------------------------------------- operation-log rows

Tesra_LogInfo CGlobalLogic::operationRow(int subType, long device, int channel) const
{
    Tesra_LogInfo row;
    std::memset(&row, 0, sizeof row);
    row.LogType = 0;
    row.SubType = subType;
    setLocalTime(&row, QDateTime::currentDateTime());
    row.DeviceID = int(device);
    row.Channel = channel;
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, loginUserName());
    return row;
}

void CGlobalLogic::addLogRow(const Tesra_LogInfo &row)
{
    if (const std::shared_ptr<ILogStore> store = logStore())
        store->addLogInfo(row);
}

void CGlobalLogic::writeRecordLog(long device, int channel, int subType, int)
{
    addLogRow(operationRow(subType, device, channel));
}

void CGlobalLogic::writePlaybackLog(long device, int channel, int startOrStop, int source)
{
    if (device <= 0)
        return;
    m_playbackDevice.store(int(device));
    m_playbackChannel.store(channel);
    const int subType = startOrStop == 0 ? 9 : (startOrStop == 1 ? 10 : 0);
    Tesra_LogInfo row = operationRow(subType, device, channel);
    static const char *const sources[]
        = { QT_TR_NOOP("Local Playback"), QT_TR_NOOP("Device Playback"), QT_TR_NOOP("Unknown") };
    if (source >= 0 && source <= 2)
        RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(tr(sources[source]).toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeOperationLog(long device, int channel, int openOrClose, int)
{
    const int subType = openOrClose == 0 ? 13 : (openOrClose == 1 ? 12 : 0);
    addLogRow(operationRow(subType, device, channel));
}

void CGlobalLogic::writeOperationLog17(long device, int channel, int)
{
    addLogRow(operationRow(17, device, channel));
}

void CGlobalLogic::writePtzLog(long device, int channel, int, int)
{
    addLogRow(operationRow(16, device, channel));
}

void CGlobalLogic::writeViewRemovedLog(const Tesra_ViewProjectInfo *view)
{
    if (!view)
        return;
    Tesra_LogInfo row = operationRow(19, -1, -1);
    const QString name = RecordText::text(view->Name, sizeof view->Name);
    const QString text = tr("%1 : %2").arg(tr("View Name"), name);
    RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(text.toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeViewSavedLog(const QString &name)
{
    Tesra_LogInfo row = operationRow(18, -1, -1);
    RecordText::copy(row.Text, sizeof row.Text, tr("%1 : %2").arg(tr("View Name"), name));
    addLogRow(row);
}

void CGlobalLogic::writeViewCalledLog(const QString &name)
{
    Tesra_LogInfo row = operationRow(20, -1, -1);
    const QString text = tr("%1 : %2").arg(tr("View Name"), name);
    RecordText::copy(row.Text, sizeof row.Text, RecordText::cutUtf8(text.toUtf8(), 64));
    addLogRow(row);
}

void CGlobalLogic::writeDownloadLog(long device, int channel, qint64 begin, qint64 end)
{
    Tesra_LogInfo row = operationRow(11, device, channel);
    // The low 32 bits of the record's times, as the stored rows always had.
    const QDateTime from = QDateTime::fromSecsSinceEpoch(qint64(quint32(begin))).toLocalTime();
    const QDateTime to = QDateTime::fromSecsSinceEpoch(qint64(quint32(end))).toLocalTime();
    const QString span = from.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('-')
        + to.toString(QStringLiteral("hh:mm:ss"));
    RecordText::copy(row.Text, sizeof row.Text, span);
    addLogRow(row);
}

void CGlobalLogic::applyLogSavingDays()
{
    addLogRow(operationRow(1, -1, -1));
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    getLoginedUser(&user);
    const QString name = RecordText::text(user.Name, sizeof user.Name);
    const QString folder = userFolderPath(name);
    const CIniFile settings(folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini"));
    int days = settings.Int(QStringLiteral("System/LogSavingdays"), 0);
    if (days < 30)
        days = 30;
    if (const std::shared_ptr<ILogStore> store = logStore())
        store->setLogSavingDays(days);
}

int CGlobalLogic::writeDeviceLog(long device)
{
    if (device <= 0)
        return 0;
    Tesra_DeviceInfo info = defaultDevice();
    const int read = Tesra_Client_GetDeviceInfo(int(device), &info);
    if (read <= 0)
        return read;
    const Tesra_LogInfo row = operationRow(26, -1, -1);
    Tesra_Client_WriteLocalLogInfo(row);
    addLogRow(row);
    return read;
}

// ---------------------------------------------------------------- live view, talk, sound, PTZ, pictures, recording

namespace {

// Folders read back from the library come through a zeroed buffer of this size.
const int kFolderBufferSize = 512;
const int kLocalSearchCapacity = 1024;
const int kDecoderSplitBytes = 16;

QString folderText(const char *buffer)
{
    return QString::fromLocal8Bit(buffer, qstrnlen(buffer, kFolderBufferSize));
}

qint64 toSeconds(const QDateTime &time)
{
    if (time.isNull() || !time.isValid())
        return 0;
    // The low word of the seconds, as the library always took them.
    return qint64(quint32(time.toSecsSinceEpoch()));
}

} // namespace

int CGlobalLogic::createPlayWindow(int window, uintptr_t handle, int kind)
{
    return Tesra_Client_CreatePlayWindow(window, handle, kind);
}

int CGlobalLogic::startPreviewAllChannels(
    long device, int firstWindow, int pageBase, int limit, int stream, int pageWindowCount)
{
    Tesra_DeviceInfo info = defaultDevice();
    const int read = getDeviceInfo(device, &info);
    if (read <= 0)
        return read;
    const int channels = info.AnalogChan + info.DigitalChan;
    const int endWindow = pageBase + pageWindowCount;
    CGlobalData *data = CGlobalData::Instance();

    int n = 0;
    for (int c = 0; c < channels && firstWindow + n < endWindow; ++c) {
        if (channelAvailable(device, c) == 0)
            continue;
        stopPreview(device, c);
        PlayWindowInfo entry;
        if (data->findWindowInfo(firstWindow + n, &entry))
            stopPreviewByWnd(firstWindow + n, 0);
        ++n;
    }

    n = 0;
    for (int c = 0; c < channels && firstWindow + n < endWindow; ++c) {
        if (channelAvailable(device, c) == 0)
            continue;
        const int window = firstWindow + n;
        data->removePlayWindow(window);
        data->addPlayWindow(int(device), c, window, stream, false, false);
        Tesra_Client_StartPreview(int(device), window, c, stream, 1);
        ++n;
        if (n == limit)
            break;
        // Spread the requests so the monitor module and the device are not
        // handed every channel at once; keep the GUI answering meanwhile.
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    return n;
}

int CGlobalLogic::displayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    return Tesra_Client_DisplayRegion(window, x1, y1, x2, y2, a, b, int(static_cast<unsigned char>(flag)));
}

int CGlobalLogic::getVideoSize(int window, int *width, int *height)
{
    return Tesra_Client_GetVideoSize(window, width, height);
}

int CGlobalLogic::setPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    return Tesra_Client_SetPlayRenderStatus(firstWindow, endWindow, flag);
}

int CGlobalLogic::setFluencyLevel(int level)
{
    return Tesra_Client_SetFluencylevel(level);
}

int CGlobalLogic::isSupportOpenGL()
{
    return Tesra_Client_IsSupportOpenGL();
}

int CGlobalLogic::registerAllCallback(int type, void *callback, intptr_t user, int index)
{
    return Tesra_Client_RegisterAllCallback(type, index, callback, user);
}

int CGlobalLogic::setFishEyeMode(int window, int mode)
{
    int device = 0;
    int channel = 0;
    getWndChannelInfo(window, &device, &channel);
    return Tesra_Client_SetFishEyeMode(device, channel, mode);
}

int CGlobalLogic::startTalk(long device, int channel)
{
    return Tesra_Client_StartTalk(int(device), channel);
}

int CGlobalLogic::stopTalk(long device, int channel)
{
    return Tesra_Client_StopTalk(int(device), channel);
}

bool CGlobalLogic::openTalk(long device, bool open)
{
    return Tesra_Client_OpenTalk(int(device), open);
}

bool CGlobalLogic::openAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec,
    int length, int reserved, intptr_t user, int extra)
{
    return Tesra_CLient_OpenAudioRecord(callback, bitsPerSample, samplesPerSec, length, reserved, user, extra);
}

bool CGlobalLogic::closeAudioRecord(int user)
{
    return Tesra_CLient_CloseAudioRecord(user);
}

int CGlobalLogic::inputAudioData(const unsigned char *data, int length, intptr_t user)
{
    return Tesra_CLient_InputAudioData(data, length, user);
}

int CGlobalLogic::openSound(int window)
{
    return Tesra_Client_OpenSound(window);
}

int CGlobalLogic::closeSound(int window)
{
    return Tesra_Client_CloseSound(window);
}

int CGlobalLogic::switchSound(int window)
{
    if (!Tesra_Client_isSounding(window))
        return openSound(window) > 0 ? 1 : 0;
    const int result = closeSound(window);
    return result > 0 ? 0 : result;
}

int CGlobalLogic::setColorInfo(int window, const int *values)
{
    if (!values)
        return -1;
    return Tesra_Client_SetColorInfo(window, values);
}

int CGlobalLogic::getColorInfo(int window, int *values)
{
    if (!values)
        return -1;
    return Tesra_Client_GetColorInfo(window, values);
}

int CGlobalLogic::sendPTZCommand(int window, int command, int value1, int value2)
{
    return Tesra_Client_SendPTZCommand(window, command, value1, value2);
}

int CGlobalLogic::sendPTZCtrl(long device, int channel, int command, int value1, int value2)
{
    return Tesra_Client_SendPTZCtrl(int(device), channel, command, value1, value2);
}

int CGlobalLogic::captureByWnd(int window, int reserved, const QString &path)
{
    return Tesra_Client_CaptureByWnd(window, reserved, local8(path).constData()) ? 1 : 0;
}

int CGlobalLogic::setCapturePath(const QString &folder)
{
    return Tesra_Client_SetCapturePath(local8(folder).constData());
}

QString CGlobalLogic::getCapturePath()
{
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_GetCapturePath(buffer, kFolderBufferSize);
    return folderText(buffer);
}

int CGlobalLogic::setAlarmRecordPath(const QString &folder)
{
    QByteArray folder8 = local8(folder);
    return Tesra_Client_AlarmRecordPath(folder8.data(), 1);
}

QString CGlobalLogic::getAlarmRecordPath()
{
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_AlarmRecordPath(buffer, 0);
    return folderText(buffer);
}

int CGlobalLogic::getRecordSettings(Tesra_RecordSettingsInfo *settings)
{
    return Tesra_Client_GetRecordSettings(settings);
}

char CGlobalLogic::isRecording(int window)
{
    return char(Tesra_Client_isRecording(window));
}

Tesra_WndRecordSchedule CGlobalLogic::defaultRecordSchedule()
{
    Tesra_WndRecordSchedule plan;
    std::memset(&plan, 0, sizeof plan);
    plan.Wnd = 0;
    plan.Enable = 0;
    plan.DaysOfWeek = 1;
    plan.Begin = 0;
    plan.End = 86399;
    plan.bDaysWeek = 1;
    plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = plan.bSat = plan.bSun = 1;
    return plan;
}

int CGlobalLogic::switchManualRecord(int window)
{
    const bool recording = isRecording(window) != 0;
    if (window < 256)
        return recording ? stopRecordByWnd(window) : startRecordByWnd(window);
    return recording ? Tesra_Client_StopManualRecord(window) : Tesra_Client_StartManualRecord(window, 0, "");
}

int CGlobalLogic::startRecordByWnd(int window)
{
    Tesra_WndRecordSchedule plan = defaultRecordSchedule();
    Tesra_Client_GetSkedra(window, &plan);
    plan.Wnd = window;
    plan.Enable = 1;
    return Tesra_Client_SetSkedra(&plan);
}

int CGlobalLogic::stopRecordByWnd(int window)
{
    qCDebug(lcVistrelCore) << "CGlobalLogic::stopRecordByWnd";
    Tesra_WndRecordSchedule plan = defaultRecordSchedule();
    Tesra_Client_GetSkedra(window, &plan);
    plan.Wnd = window;
    plan.Enable = 0;
    return Tesra_Client_SetSkedra(&plan);
}

int CGlobalLogic::stopAllRecord()
{
    return Tesra_Client_StopAllRecord();
}

int CGlobalLogic::startDevAlarmRecord(long device, int channel, int alarmType, int seconds, int extra)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 begin = qint64(qint32(now - CMainIni::getPreRecordTime()));
    const qint64 end = qint64(qint32(now + seconds));
    return Tesra_Client_StartDevAlarmRecord(int(device), channel, alarmType, begin, end, extra);
}

int CGlobalLogic::stopDevAlarmRecord(long device, int channel, int alarmType, int extra)
{
    return Tesra_Client_StopDevAlarmRecord(int(device), channel, alarmType, extra);
}

int CGlobalLogic::startAlarmRecord(long device, int channel, int alarmType)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return Tesra_Client_StartAlarmRecord(int(device), channel, alarmType, now - CMainIni::getPreRecordTime(), now + 15);
}

int CGlobalLogic::stopAlarmRecord(long device, int channel, int alarmType)
{
    return Tesra_Client_StopAlarmRecord(int(device), channel, alarmType, 0, 0);
}

// ---------------------------------------------------------------- record search, playback, download, conversion

int CGlobalLogic::queryLocalRecordByChannel(long device, int channel, qint64 from, qint64 to, int recordType)
{
    std::vector<Tesra_RecordInfo> buffer(kLocalSearchCapacity);
    std::memset(buffer.data(), 0, sizeof(Tesra_RecordInfo) * buffer.size());
    int count = kLocalSearchCapacity;
    const int result
        = Tesra_Client_QureyLocalRecordByChannel(int(device), channel, from, to, recordType, buffer.data(), &count);
    if (result <= 0) {
        Q_EMIT recordSearched(device, channel, buffer[0], -1);
        return result;
    }
    count = std::min(std::max(count, 0), kLocalSearchCapacity);
    for (int i = 0; i < count; ++i)
        Q_EMIT recordSearched(device, channel, buffer[size_t(i)], 1);
    Q_EMIT recordSearched(device, channel, buffer[0], -2);
    return result;
}

int CGlobalLogic::queryLocalRecordByWnd(int window, qint64 from, qint64 to, int recordType)
{
    std::vector<Tesra_RecordInfo> buffer(kLocalSearchCapacity);
    std::memset(buffer.data(), 0, sizeof(Tesra_RecordInfo) * buffer.size());
    int count = kLocalSearchCapacity;
    const int result = Tesra_Client_QureyLocalRecordByWnd(window, from, to, recordType, buffer.data(), &count);
    if (result > 0) {
        count = std::min(std::max(count, 0), kLocalSearchCapacity);
        for (int i = 0; i < count; ++i) {
            const Tesra_RecordInfo &record = buffer[size_t(i)];
            Q_EMIT recordSearched(record.DeviceID, record.Channel, record, 0);
        }
    }
    return result;
}

int CGlobalLogic::queryDeviceRecord(
    long device, int channel, qint64 from, qint64 to, int recordType, int value, int extra)
{
    return Tesra_Client_QueryDeviceRecord(int(device), channel, from, to, recordType, value, extra);
}

int CGlobalLogic::playbackByFile(int window, const QList<Tesra_RecordInfo> &records, const QDateTime &start)
{
    const std::vector<Tesra_RecordInfo> array(records.begin(), records.end());
    return Tesra_Client_PlaybackByFile(window, array.empty() ? nullptr : array.data(), int(array.size()),
        toSeconds(start), &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
}

int CGlobalLogic::playbackByTime(int window, const QList<Tesra_TimeRecordInfo> &ranges, const QDateTime &start)
{
    const std::vector<Tesra_TimeRecordInfo> array(ranges.begin(), ranges.end());
    return Tesra_Client_PlaybackByTime(window, array.empty() ? nullptr : array.data(), int(array.size()),
        toSeconds(start), &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
}

int CGlobalLogic::stopPlayback(int window)
{
    return Tesra_Client_StopPlayback(window);
}

int CGlobalLogic::stopAllPlayback()
{
    return Tesra_Client_StopAllPlayback();
}

int CGlobalLogic::pausePlayback(int window)
{
    const int result = Tesra_Client_PasuePlayback(window);
    if (result > 0) {
        int status = 0;
        Q_EMIT emitChangedPausedStyle(Tesra_Client_GetPlaybackStatus(window, &status) == 1);
    } else {
        Q_EMIT emitChangedStopedStyle(true);
    }
    return result;
}

int CGlobalLogic::fastPlayback(int window)
{
    return Tesra_Client_FastPlayback(window);
}

int CGlobalLogic::slowPlayback(int window)
{
    return Tesra_Client_SlowPlayback(window);
}

int CGlobalLogic::seekPlayback(int window, int position)
{
    return Tesra_Client_SeekPlayback(window, position);
}

int CGlobalLogic::getPlaybackStatus(int window, int *status)
{
    return Tesra_Client_GetPlaybackStatus(window, status);
}

int CGlobalLogic::playbackNextFrame(int window)
{
    return Tesra_Client_PlaybackNextFrame(window);
}

int CGlobalLogic::playbackPreFrame(int window)
{
    return Tesra_Client_PlaybackPreFrame(window);
}

int CGlobalLogic::getPlayStatus(int window, int *status)
{
    return Tesra_Client_GetPlayStatus(window, status);
}

int CGlobalLogic::getPlaySpeed(int window)
{
    return Tesra_Client_GetPlaySpeed(window);
}

void CGlobalLogic::emitPlaybackTimePos(long window, long position, long value)
{
    Q_EMIT playbackTimePos(window, position, value);
}

void CGlobalLogic::playerPositionCallback(int window, int position, int64_t value, intptr_t user)
{
    auto *facade = reinterpret_cast<CGlobalLogic *>(user);
    if (!facade)
        return;
    facade->emitPlaybackTimePos(window, position, long(value));
    if (position != -1)
        return;
    const int source = facade->m_playbackSource.load();
    if (source == 2)
        facade->writePlaybackLog(facade->m_playbackDevice.load(), facade->m_playbackChannel.load(), 1, 0);
    else if (source == 1)
        facade->writePlaybackLog(facade->m_playbackDevice.load(), facade->m_playbackChannel.load(), 1, 1);
    if (source == 1 || source == 2)
        facade->m_playbackSource.store(0);
}

int CGlobalLogic::startDownloadRecordFile(const Tesra_RecordInfo *record)
{
    if (!record)
        return -1;
    const int result = Tesra_Client_StartDownloadRecordFile(
        record, &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
    if (result > 0)
        writeDownloadLog(record->DeviceID, record->Channel, record->BeginTime, record->EndTime);
    return result;
}

int CGlobalLogic::downloadByTime(const Tesra_TimeRecordInfo *range)
{
    if (!range)
        return -1;
    const int result
        = Tesra_Client_DownloadByTime(range, &CGlobalLogic::playerPositionCallback, reinterpret_cast<intptr_t>(this));
    if (result > 0)
        writeDownloadLog(range->DeviceID, range->Channel, range->BeginTime, range->EndTime);
    return result;
}

int CGlobalLogic::stopDownloadRecordFile(int handle)
{
    return Tesra_Client_StopDownloadRecordFile(handle);
}

int CGlobalLogic::stopDownloadRecordByTime(int handle)
{
    return Tesra_Client_StopDownloadRecordByTime(handle);
}

void CGlobalLogic::emitDownloadFilesPos(
    long device, int channel, int value, const char *text1, const char *text2, long extra)
{
    Q_EMIT updateDownloadFilesPos(device, channel, value, RecordText::copyText(text1, kDownloadTextMax),
        RecordText::copyText(text2, kDownloadTextMax), extra);
}

void CGlobalLogic::emitDownloadByTimePos(
    long device, int channel, int value, const char *textA, const char *textB, long extra)
{
    Q_EMIT downloadByTimePosChanged(device, channel, value, textA ? QString::fromUtf8(textA) : QString(),
        textB ? QString::fromUtf8(textB) : QString(), extra);
}

int CGlobalLogic::setDownloadPath(const QString &folder)
{
    return Tesra_Client_SetDownloadPath(local8(folder).constData());
}

QString CGlobalLogic::getDownloadPath()
{
    char buffer[kFolderBufferSize] = {};
    Tesra_Client_GetDownloadPath(buffer, kFolderBufferSize);
    return folderText(buffer);
}

int CGlobalLogic::changedRecordFormatFromH264ToAVI(const QString &source, const QString &target, int flag)
{
    {
        QMutexLocker locker(&m_hooksLock);
        m_conversionSources.insert(QDir::cleanPath(source));
    }
    return Tesra_Client_ChangedRecordFormatFromH264ToAVI(local8(source).constData(), local8(target).constData(), flag);
}

// ---------------------------------------------------------------- tours and view projects

void CGlobalLogic::setTourRunner(std::shared_ptr<ITourRunner> runner)
{
    QMutexLocker locker(&m_hooksLock);
    m_tourRunner = std::move(runner);
}

int CGlobalLogic::getTourGroupCount()
{
    return Tesra_Client_GetTourGroupCount();
}

int CGlobalLogic::loadTourGroups()
{
    Tesra_TourGroupInfo group;
    std::memset(&group, 0, sizeof group);
    for (int r = Tesra_Client_GetFirstTourGroup(&group); r > 0; r = Tesra_Client_GetNextTourGroup(&group))
        Q_EMIT tourGroupAdd(group);
    return 1;
}

bool CGlobalLogic::getFirstTourGroup(Tesra_TourGroupInfo *group)
{
    return Tesra_Client_GetFirstTourGroup(group) > 0;
}

bool CGlobalLogic::getNextTourGroup(Tesra_TourGroupInfo *group)
{
    return Tesra_Client_GetNextTourGroup(group) > 0;
}

bool CGlobalLogic::tourGroupExists(const QString &name)
{
    Tesra_TourGroupInfo group;
    std::memset(&group, 0, sizeof group);
    for (int r = Tesra_Client_GetFirstTourGroup(&group); r > 0; r = Tesra_Client_GetNextTourGroup(&group)) {
        if (RecordText::text(group.Name, sizeof group.Name) == name)
            return true;
    }
    return false;
}

int CGlobalLogic::appendTourGroup(Tesra_TourGroupInfo *group)
{
    if (!group)
        return -1;
    const int result = Tesra_Client_AppendTourGroup(group);
    // The record now carries the identifier the library gave the group.
    if (result > 0)
        Q_EMIT tourGroupAdd(*group);
    return result;
}

int CGlobalLogic::removeTourGroup(int group)
{
    const int result = Tesra_Client_RemoveTourGroup(group);
    if (result > 0)
        Q_EMIT tourGroupRemoved(group);
    return result;
}

int CGlobalLogic::getTourGroup(int group, Tesra_TourGroupInfo *record)
{
    return Tesra_Client_GetTourGroup(group, record);
}

int CGlobalLogic::editTourGroup(int group, const Tesra_TourGroupInfo *record)
{
    return Tesra_Client_EditTourGroup(group, record);
}

int CGlobalLogic::getTourProjectsCount()
{
    return Tesra_Client_GetTourProjectsCount();
}

int CGlobalLogic::getTourProjectsCountByGroupID(int group)
{
    return Tesra_Client_GetTourProjectsCountByGroupID(group);
}

int CGlobalLogic::loadTourProjects(int group)
{
    // Collected first: a receiver may walk the projects itself.
    for (const Tesra_ProjectInfo &project : tourProjects()) {
        if (project.GroupID == group)
            Q_EMIT projectAdded(project);
    }
    return 1;
}

bool CGlobalLogic::tourProjectExists(const QString &name, int group)
{
    for (const Tesra_ProjectInfo &project : tourProjects()) {
        if (project.GroupID == group && RecordText::text(project.Name, sizeof project.Name) == name)
            return true;
    }
    return false;
}

int CGlobalLogic::getFirstTourProject(Tesra_ProjectInfo *project)
{
    QMutexLocker locker(&m_tourCursorLock);
    return Tesra_Client_GetFirstTourProject(project);
}

int CGlobalLogic::getNextTourProject(Tesra_ProjectInfo *project)
{
    QMutexLocker locker(&m_tourCursorLock);
    return Tesra_Client_GetNextTourProject(project);
}

int CGlobalLogic::appendTourProject(Tesra_ProjectInfo *project)
{
    if (!project)
        return -1;
    const int result = Tesra_Client_AppendTourProject(project);
    // The record now carries the TourIndex the library gave the project.
    if (result > 0)
        Q_EMIT projectAdded(*project);
    return result;
}

int CGlobalLogic::removeTourProject(int project)
{
    const int result = Tesra_Client_RemoveTourProject(project);
    if (result > 0)
        Q_EMIT projectRemoved(project);
    return result;
}

int CGlobalLogic::getTourProject(int project, Tesra_ProjectInfo *record)
{
    return Tesra_Client_GetTourProject(project, record);
}

int CGlobalLogic::editTourProject(int project, const Tesra_ProjectInfo *record)
{
    return Tesra_Client_EditTourProject(project, record);
}

int CGlobalLogic::startTour(int windowBase, int group)
{
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    if (runner)
        runner->start(windowBase, group);
    else
        Tesra_Client_StartTour(windowBase, group);
    return 1;
}

int CGlobalLogic::stopTour()
{
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    if (runner)
        runner->stop(false);
    else
        Tesra_Client_StopTour();
    return 1;
}

bool CGlobalLogic::isTourRunning()
{
    std::shared_ptr<ITourRunner> runner;
    {
        QMutexLocker locker(&m_hooksLock);
        runner = m_tourRunner;
    }
    return runner ? runner->isRunning() : Tesra_Client_IsTouring() != 0;
}

int CGlobalLogic::loadViewProjects()
{
    Q_EMIT clearViewProjects();
    Tesra_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    for (int r = Tesra_Client_GetFirstViewProject(&view); r > 0; r = Tesra_Client_GetNextViewProject(&view))
        Q_EMIT viewProjectAdded(view.ProjectID, RecordText::text(view.Name, sizeof view.Name));
    return 1;
}

int CGlobalLogic::createViewProject(const QByteArray &name, int firstWindow, int windowCount)
{
    const int result = Tesra_Client_CreateViewProject(name.constData(), firstWindow, windowCount);
    if (result > 0) {
        const QString text = QString::fromLocal8Bit(name);
        Q_EMIT viewProjectAdded(result, text);
        writeViewSavedLog(text);
    }
    return result;
}

int CGlobalLogic::getViewProject(int view, Tesra_ViewProjectInfo *record)
{
    if (!record)
        return -1;
    const int result = Tesra_Client_GetViewProject(view, record);
    if (result > 0)
        writeViewCalledLog(RecordText::text(record->Name, sizeof record->Name));
    return result;
}

int CGlobalLogic::removeViewProject(int view)
{
    return Tesra_Client_RemoveViewProject(view);
}

QList<Tesra_ProjectInfo> CGlobalLogic::tourProjects()
{
    QList<Tesra_ProjectInfo> projects;
    Tesra_ProjectInfo project;
    std::memset(&project, 0, sizeof project);
    QMutexLocker locker(&m_tourCursorLock);
    for (int r = Tesra_Client_GetFirstTourProject(&project); r > 0; r = Tesra_Client_GetNextTourProject(&project))
        projects.append(project);
    return projects;
}

int CGlobalLogic::findTourProjectAfter(int after, int group, Tesra_ProjectInfo *project)
{
    if (!project)
        return -1;
    Tesra_ProjectInfo candidate;
    std::memset(&candidate, 0, sizeof candidate);
    QMutexLocker locker(&m_tourCursorLock);
    for (int r = Tesra_Client_GetFirstTourProject(&candidate); r > 0; r = Tesra_Client_GetNextTourProject(&candidate)) {
        if (candidate.TourIndex > after && (group == -1 || candidate.GroupID == group)) {
            *project = candidate;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- configuration, maintenance, schedules, relays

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

int CGlobalLogic::setDecoderSplit(long device, int windowCount, int *record, int windowIndex)
{
    if (!record)
        return -1;
    std::memset(record, 0, kDecoderSplitBytes);
    if (windowIndex < 0) {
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
        record[0] = windowIndex;
        record[1] = 1;
    }
    return Tesra_Client_SetDeviceConfigByFunction(int(device), 0, 13, record, 0, kDecoderSplitBytes, "");
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValue(
    long device, int reserved, void *record, int value1, int value2, int value3)
{
    return Tesra_Client_GetDeviceEncodeConfigBitRateValue(int(device), reserved, record, value1, value2, value3);
}

int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(
    long device, int reserved, void *record, int value1, int value2, int value3, int value4)
{
    return Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
        int(device), reserved, record, value1, value2, value3, value4);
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

int CGlobalLogic::rebootDevice(long device)
{
    Tesra_DeviceInfo info = defaultDevice();
    if (getDeviceInfo(device, &info) > 0) {
        CGlobalData *data = CGlobalData::Instance();
        const int channels = info.AnalogChan + info.DigitalChan;
        for (int c = 0; c < channels; ++c) {
            PlayWindowInfo shown;
            if (!data->findWindowByChannel(int(device), c, &shown))
                continue;
            stopPreviewByWnd(shown.window, 0);
            PlayWindowInfo entry;
            entry.device = int(device);
            entry.channel = c;
            entry.window = shown.window;
            entry.stream = shown.stream;
            data->addReconnectWindow(entry);
        }
    }
    const int result = Tesra_Client_RebootDevice(int(device));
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

int CGlobalLogic::queryDeviceLogInfo(QString idText, int value1, int value2, qint64 from, qint64 to, int value3)
{
    return Tesra_Client_QueryDeviceLogInfo(local8(idText).constData(), value1, value2, from, to, value3);
}

int CGlobalLogic::exportDeviceLogInfo(
    QString idText, int value1, int value2, qint64 from, qint64 to, Tesra_LogExportCallback callback, intptr_t user)
{
    return Tesra_Client_ExportDeviceLogInfo(local8(idText).constData(), value1, value2, from, to, callback, user);
}

int CGlobalLogic::setAlarmOutput(long device, int state)
{
    std::memset(m_alarmOutBuffer.get(), 0, kAlarmOutBufferSize);
    const qint32 word = state;
    std::memcpy(m_alarmOutBuffer.get() + 12, &word, sizeof word);
    return Tesra_Client_SetDeviceConfig(int(device), -1, 343, m_alarmOutBuffer.get(), kAlarmOutBufferSize);
}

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
    return Tesra_Client_StartDeviceBatchUpgrade(local8(file).constData(), count, devices, value);
}

bool CGlobalLogic::checkRilmor(char *buffer)
{
    return Tesra_Client_CheckRilmor(buffer) > 0;
}

bool CGlobalLogic::addSkedraDevice(Tesra_SkedraDeviceInfo record)
{
    return Tesra_Client_AddSkedraDevice(record);
}

int CGlobalLogic::getAllSkedraDevices(Tesra_SkedraDeviceInfo *buffer, int count)
{
    return Tesra_Client_GetAllSkedraDevices(buffer, count);
}

bool CGlobalLogic::addSkedraTime(const Tesra_SkedraTimeInfo *record)
{
    return Tesra_Client_AddSkedraTime(record);
}

bool CGlobalLogic::removeSkedraTime(long device, int channel)
{
    return Tesra_Client_RemoveSkedraTime(int(device), channel);
}

int CGlobalLogic::getSkedraTimeByIDandChannel(
    const Tesra_SkedraTimeInfo *key, Tesra_SkedraTimeInfo *records, int *count)
{
    return Tesra_Client_GetSkedraTimeByIDandChannel(key, records, count);
}

int CGlobalLogic::addSkedraTime(const SkedraWeekTime *week)
{
    if (!week)
        return 0;
    bool stored = true;
    for (int d = 0; d < 7; ++d) {
        Tesra_SkedraTimeInfo row;
        std::memset(&row, 0, sizeof(row));
        row.DeviceID = week->DeviceID;
        row.Channel = week->Channel;
        row.WeekDay = d;
        row.PeriodNum = week->Day[d].PeriodNum;
        std::memcpy(row.Period, week->Day[d].Period, sizeof(row.Period));
        if (!Tesra_Client_AddSkedraTime(&row))
            stored = false;
    }
    return stored ? 1 : 0;
}

int CGlobalLogic::getSkedraTimeByIDandChannel(SkedraWeekTime *week, long device, int channel)
{
    if (!week)
        return 0;
    std::memset(week, 0, sizeof(*week));
    Tesra_SkedraTimeInfo key;
    std::memset(&key, 0, sizeof(key));
    key.DeviceID = int(device);
    key.Channel = channel;
    // Rows the library does not fill keep WeekDay -1; the others are placed
    // by their own week day, wherever the library put them.
    Tesra_SkedraTimeInfo rows[7];
    std::memset(rows, 0, sizeof(rows));
    for (Tesra_SkedraTimeInfo &row : rows)
        row.WeekDay = -1;
    int count = 7;
    const int result = Tesra_Client_GetSkedraTimeByIDandChannel(&key, rows, &count);
    bool found = false;
    for (const Tesra_SkedraTimeInfo &row : rows) {
        if (row.WeekDay < 0 || row.WeekDay > 6)
            continue;
        found = true;
        week->DeviceID = row.DeviceID;
        week->Channel = row.Channel;
        week->Day[row.WeekDay].PeriodNum = row.PeriodNum;
        std::memcpy(week->Day[row.WeekDay].Period, row.Period, sizeof(row.Period));
    }
    return result > 0 && found ? 1 : 0;
}

void CGlobalLogic::emitCloseAllVideoByClose(int firstWindow)
{
    Q_EMIT closeAllVideoByClose(firstWindow);
}

void CGlobalLogic::emitSelectedFunction(int function)
{
    Q_EMIT selectedFunction(function);
}

int CGlobalLogic::setAiFaceInfo(
    int window, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int value1, int value2)
{
    Q_EMIT emitSetAiFaceInfo(window, faces, picture, value1, value2);
    return 0;
}
