// The facade's object: construction and release (which start and stop the
// library), the hooks other parts set, and the result texts and address
// helpers the pages share.
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CGlobalLogicPrivate.h"
#include "CMainIni.h"
#include "CSoundEffectPlayer.h"
#include "ILogStore.h"
#include "ITourRunner.h"
#include "StartupTimeline.h"
#include "core/VistrelLog.h"
#include "platform/CAppFolder.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace GlobalLogicPrivate;

// Holds the one facade, which Instance() makes on demand and UnInstance() deletes; a later
// Instance() then builds a new one. The constructor prepares settings, global data and the
// creation hook before starting the library, and the destructor ends sounds and tours before
// shutting it down. In between, the replaceable hooks (log store, sound factory, toast sink,
// channel check) share m_hooksLock: they are copied out under it, and the toast and channel calls
// run on their copy after it is released. The static text and address helpers use none of this
// state.
CGlobalLogic *CGlobalLogic::s_instance = nullptr;
CGlobalLogic::CreationHook CGlobalLogic::s_creationHook = nullptr;

namespace {

// The format must hold exactly one %s, which takes the text. The flush makes the reason appear at
// once even when standard output is buffered.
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

// The hook is static because it must be in place before any object exists; setting it later
// affects only facades built afterwards.
void CGlobalLogic::setCreationHook(CreationHook hook)
{
    s_creationHook = hook;
}

CGlobalLogic *CGlobalLogic::Instance()
{
    // The pointer is assigned only once the constructor has returned. Code that runs inside the
    // constructor, such as the creation hook, must therefore use the facade it is handed: calling
    // Instance() from there would start building a second one.
    if (!s_instance)
        s_instance = new CGlobalLogic;
    return s_instance;
}

void CGlobalLogic::UnInstance()
{
    // The pointer is cleared after the delete, so code that runs during the destructor and asks
    // for Instance() still gets the object being released rather than starting a new one.
    delete s_instance;
    s_instance = nullptr;
}

// The trailing parentheses zero the alarm output buffer, and the sound factory has a default from
// the start, so both are usable before anyone sets a hook.
CGlobalLogic::CGlobalLogic()
    : QObject(nullptr)
    , m_alarmOutBuffer(new char[kAlarmOutBufferSize]())
    , m_soundFactory(CSoundEffectPlayer::create)
{
    qCDebug(lcVistrelCore) << "CGlobalLogic Create";
    // The callback reads the alarm switches on library threads: load them here.
    if (!CMainIni::isLoaded())
        CMainIni::loadData();
    CGlobalData::Instance();
    // The widget kit's part (its toast, which must live on this thread, and
    // the default toast sink) is in place before the library can raise an
    // event: library threads may ask for a toast at once.
    if (s_creationHook)
        s_creationHook(this);

    startupMark("client-init-begin");
    // The facade passes its own address as the user value because s_instance is still null here;
    // the callback finds its object through that value.
    Tesra_Client_Init(0, &CGlobalLogic::eventCallback, reinterpret_cast<intptr_t>(this), 0);
    startupMark("client-init");

    // A queued connection has to copy its arguments, so Qt must know these types under the very
    // names the signal signatures use. With a name that differs, a signal crossing threads may not
    // be delivered.
    qRegisterMetaType<Tesra_LanDeviceInfo>("Tesra_LanDeviceInfo");
    qRegisterMetaType<Tesra_DeviceInfo>("Tesra_DeviceInfo");
    qRegisterMetaType<Tesra_DeviceGroupInfo>("Tesra_DeviceGroupInfo");
    qRegisterMetaType<Tesra_AIFaceInfo_CV_Face *>("Tesra_AIFaceInfo_CV_Face*");
    qRegisterMetaType<unsigned char *>("unsigned char*");

    // These connections use the default type, decided at each emission: a signal raised on a
    // library thread is queued to the facade's thread, while one raised on that thread runs its
    // slot directly.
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
    // Queued explicitly, so the slot runs from the event loop after the emitter has returned, even
    // when the signal is raised on the facade's own thread.
    connect(this, &CGlobalLogic::emitRemoveConverFile, this, &CGlobalLogic::onRemoveConverFile, Qt::QueuedConnection);
    connect(this, &CGlobalLogic::openTalkFail, this, &CGlobalLogic::onOpenTalkFail);
    connect(this, &CGlobalLogic::updatePtzCtrResult, this, &CGlobalLogic::onUpdatePtzCtrResult);
    connect(this, &CGlobalLogic::exceedMaxChanelNum, this, &CGlobalLogic::onExceedMaxChanelNum);
    connect(this, &CGlobalLogic::realplayFailed, this, &CGlobalLogic::onRealplayFailed);
}

CGlobalLogic::~CGlobalLogic()
{
    for (std::unique_ptr<IAlarmSound> &sound : m_alarmSounds) {
        // Slots for alarm types that never sounded are null, and only a player that is still
        // running needs stopping.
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
        // The runner is moved out under the lock but stopped outside it: QMutex is not recursive,
        // so a stop that led back to toast() or logStore() would otherwise deadlock.
        runner = std::move(m_tourRunner);
    }
    if (runner)
        runner->stop(false);
    runner.reset();
    Tesra_Client_UnInit();
    QMutexLocker locker(&m_hooksLock);
    // The store goes only after the library is shut down, so events raised until then can still
    // write their rows.
    m_logStore.reset();
}

void CGlobalLogic::setLogStore(std::shared_ptr<ILogStore> store)
{
    // The previous store may be destroyed by this assignment while the lock is held, so its
    // destructor must not call back into the hook methods.
    QMutexLocker locker(&m_hooksLock);
    m_logStore = std::move(store);
}

// Returns a shared copy, so a caller can finish its work with the store even if another thread
// replaces or clears it meanwhile.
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

// Copies the sink under the lock and calls the copy after releasing it, so a slow sink blocks no
// other thread and a sink may itself set hooks. Without a sink the text is dropped.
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

// An installed check answers alone and its value is returned as it is; the device record is
// consulted only when there is none.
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
    // Analog and digital channels are numbered from 0 in one range: with 4 analog and 2 digital
    // channels, 0 to 5 give 1, while 6 and -1 give 0.
    return channel >= 0 && channel < info.AnalogChan + info.DigitalChan ? 1 : 0;
}

void CGlobalLogic::setTourPage(QObject *page)
{
    // The facade does not own or watch the page, so the page must be taken out with a null pointer
    // before it is destroyed.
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

// The English text is the lookup key of its translation, so changing even one letter loses the
// translation until the translation files follow.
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
    case -46:
        return tr("Disk is full");
    case -47:
        return tr("No folder to write to");
    case -48:
        return tr("The user or device data file is damaged: it was kept aside (see the error log)");
    case -49:
        return tr("The user or device data file is in use by another program: try again once it lets go");
    case -50:
        return tr("The settings file cannot be written (is its disk full?): see the error log");
    case -38:
        return tr("The user name exists: on a disk that does not tell letter case apart, names that differ only in "
                  "it are one (rename one of two such users)");
    case -39:
        return tr("The user logged in here cannot be removed or renamed: log in as another user first");
    case -51:
        return tr("Password cannot be longer than 63 bytes");
    case -52:
        return tr("The user name cannot be used: it may have at most 63 bytes, and the disk of the application "
                  "folder must take it as a folder name (exFAT and FAT refuse : ? \" < > | *)");
    case -100:
        return tr("Success") + QLatin1Char(',') + tr("Take effect affter reboot device");
    case -128:
        return tr("4G device illegal traffic card");
    default:
        // The number is appended without a space, so an unlisted -9 reads "Unknown Error-9".
        return tr("Unknown Error") + QString::number(code);
    }
}

QString CGlobalLogic::addDeviceErrorText(int code)
{
    // This code must be caught before errorText, which reads the same number as a success that
    // needs a reboot.
    if (code == TESRA_CLIENT_ERROR_DEVICE_FULL_OR_REBOOT)
        return tr("Device limit (%1) reached").arg(1000);
    return errorText(code);
}

// Upgrades number their results differently: -1 means not connected here but an invalid parameter
// in errorText, so the two are not interchangeable. Unlisted codes, 0 included, lose their number.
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
    // The length test comes first because the later ones read the last two characters. A single
    // colon at either end is refused and a double one is not: "::1" passes, ":1:2" does not, and
    // "::" is too short.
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
            // Counts each colon that is followed by another, so "1::2::3" reaches two and so does
            // ":::", whose middle colon starts a second pair.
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
    // The loops above do not count groups, so "1:2:3" gets this far and is refused here. Only hex
    // digits and colons are left by now, so Latin-1 loses nothing.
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
    // Parsing goes into a local array first, which leaves the caller's buffer untouched when the
    // text is invalid.
    if (!buffer || !parseIpv6(text, bytes))
        return 0;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first, so 0xfe becomes "fe" and the text keeps the order
        // of the address bits.
        buffer[2 * i] = digits[bytes[i] >> 4];
        buffer[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    buffer[32] = '\0';
    return 1;
}

// Finds the first differing digit, counts four bits for each digit before it and adds the equal
// leading bits within it. For "fe80" and "fe90" that is digit 2, with 1000 against 1001: 8 + 3 =
// 11.
int CGlobalLogic::commonPrefixBits(const char *hex1, const char *hex2)
{
    if (!hex1 || !hex2)
        return 0;
    const size_t n = std::min(std::strlen(hex1), std::strlen(hex2));
    static const char digits[] = "0123456789abcdef";
    auto value = [](char c) {
        // strchr also finds the terminator, hence the test for a null character. Only lower-case
        // digits have a value; anything else counts as 0.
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
    // No difference within the shorter text: two equal texts of 32 digits give 128, and an empty
    // one gives 0.
    return int(4 * n);
}

void CGlobalLogic::writeDebugLog(const QString &text)
{
    QFile file(CAppFolder::Path() + QStringLiteral("//ErrorLog/cgloballog.txt"));
    // Append mode creates a missing file but not a missing folder; when the file cannot be opened
    // the text is dropped silently.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss")).toUtf8());
    // Follows the time directly, with no separator or line end added.
    file.write(text.toUtf8());
}

void CGlobalLogic::emitSelectedFunction(int function)
{
    Q_EMIT selectedFunction(function);
}
