#include "CGlobalLogic.h"

#include "AlarmStart.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CSoundEffectPlayer.h"
#include "ILogStore.h"
#include "LoginUserName.h"
#include "RecordText.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "ui/CLoadingWidget.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QDebug>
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

QString libText(intptr_t address, size_t maxBytes)
{
    return RecordText::copyText(textAt(address), maxBytes);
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
    qDebug() << "CGlobalLogic Create";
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
    // The tour runner is released here once the live view has one.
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
        Q_EMIT updateDownloadFilesPos(
            device, int(channel), int(value), libText(data, kDownloadTextMax), libText(data2, kDownloadTextMax), extra);
        break;
    case 11:
        Q_EMIT downloadByTimePosChanged(device, int(channel), int(value), libText(data2), libText(data), extra);
        break;
    case 12:
        Q_EMIT updateDownloadFileState(device, int(channel), libText(data), int(value));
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
    qDebug() << "start real play window no = " << info.window;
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
    // Give the converter time to let go of its source file; the GUI keeps running.
    QTimer::singleShot(2000, Qt::PreciseTimer, this, [path]() { QFile::remove(path); });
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
        qDebug() << "device " << device << "channel " << c << "WndNo " << window
                 << "need reconnect real play = " << found;
        if (!found)
            continue;
        data->removeReconnectWindow(int(device), c);
        if (isWindowPlaying(window)) {
            qDebug() << "window playing " << window;
        } else {
            reopened = true;
            startPreview(device, c, window, stream);
            qDebug() << "start real play window no = " << window;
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
    const CIniFile settings(CAppFolder::Path() + QStringLiteral("/data/users/") + name + QStringLiteral("/config.ini"));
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
