#include "CMainIni.h"

#include "UserFolder.h"

#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CPasswordCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

// The screen and caption height the sizes of the configuration refer to.
const float kReferenceWidth = 1440.0f;
const float kReferenceHeight = 900.0f;
const int kReferenceCaptionHeight = 22;
const int kMaxFontNameBytes = 255;
const int kDefaultMaxAlarmInfoNum = 30000;
const char kDefaultPasswordKey[] = "A73E51C90BD266F4";

// Alarm switches and alarm sound switches, in the order saveData writes them.
enum AlarmKey {
    MotionDetect,
    SoundMD,
    VideoLoss,
    SoundVL,
    BlindDetect,
    SoundBD,
    IOAlarm,
    SoundIOAlarm,
    VAalarm,
    SoundVA,
    DiskFull,
    FaceDetect,
    SoundDF,
    SoundFD,
    SoundDE,
    DiskError,
    HumanDetect,
    SoundHumanDetect,
    AlarmKeyCount
};

const char *const kAlarmKeys[AlarmKeyCount] = {
    "AlarmGlobal/MotionDetect",
    "AlarmGlobal/SoundMD",
    "AlarmGlobal/VideoLoss",
    "AlarmGlobal/SoundVL",
    "AlarmGlobal/BlindDetect",
    "AlarmGlobal/SoundBD",
    "AlarmGlobal/IOAlarm",
    "AlarmGlobal/SoundIOAlarm",
    "AlarmGlobal/VAalarm",
    "AlarmGlobal/SoundVA",
    "AlarmGlobal/DiskFull",
    "AlarmGlobal/FaceDetect",
    "AlarmGlobal/SoundDF",
    "AlarmGlobal/SoundFD",
    "AlarmGlobal/SoundDE",
    "AlarmGlobal/DiskError",
    "AlarmGlobal/HumanDetect",
    "AlarmGlobal/SoundHumanDetect",
};

// Sound files kept only to be written back; emptied when they name no file.
enum SoundFileKey { SoundFileMD, SoundFileVL, SoundFileBD, SoundFileIOAlarm, SoundFileVAalarm, SoundFileCount };

const char *const kSoundFileKeys[SoundFileCount] = {
    "AlarmGlobal/SoundFileMD",
    "AlarmGlobal/SoundFileVL",
    "AlarmGlobal/SoundFileBD",
    "AlarmGlobal/SoundFileIOAlarm",
    "AlarmGlobal/SoundFileVAalarm",
};

// The cache; its initial values are what the store holds before loading.
struct Cache
{
    // Atomic, like the alarm switches: the facade's event callback reads the
    // switches on library threads once the GUI thread has loaded the cache.
    std::atomic<bool> loaded { false };

    bool showTheme = true;
    QString theme = QStringLiteral("default");
    QString font = QStringLiteral("Microsoft YaHei");
    int fontSize = 10;
    bool customZoom = false;
    int zoomMultiple = 0;
    int functionButtonSize = 100;
    int functionButtonIconSize = 40;
    int mainWidgetArcR = 10;
    int boxDialogTitleArcR = 10;
    int boxDialogTitleHeight = 35;
    int boxDialogTitleTextFontSize = 11;
    QSize windowSize { 1080, 720 };
    QSize minimumSize { 1080, 720 };
    bool hasFrame = false;
    int windowStatus = 0;
    bool showWizard = true;
    int wizardWaitTime = 10;
    QString loginLicence;
    bool showBitRate = false;
    bool forbidChange = false;
    bool closeAllTourVideo = true;
    bool autoCapture = false;
    int autoCaptureTime = 60;
    int discardAlarmInfoTime = 300;
    bool showVistrelHelp = true;
    int modifyIpStart = 101;
    int modifyIpEnd = 255;
    LoginInfo login;
    bool autoLogin = false;
    bool savePassword = false;
    QString language = QStringLiteral("en_us");
    bool showAlarmTips = true;
    bool autoRealPlay = false;
    bool autoConnectDevice = true;
    int logsNumType = 0;
    std::atomic<bool> alarm[AlarmKeyCount] = {};
    QString soundFile[SoundFileCount];
    bool alarmRecord = false;
    int preRecordTime = 0;
    QString cloudRegisterUrl;
    QString cloudUrl;
    QString cloudName;
    QString defaultVendor;
    QString defaultPort;
    QString defaultUser;
    QString defaultPwd;
    int maxAlarmInfoNum = kDefaultMaxAlarmInfoNum;
    int oneWndTourTime = 5;
    int searchDeviceTime = 6;

    float screenWidthRatio = 1.0f;
    float screenHeightRatio = 1.0f;
    float scale = 1.0f;
    float zoomFactor = 1.0f;
    QLocale locale { QLocale::English, QLocale::AnyTerritory };

    // Values of the per-call keys, as last read or set.
    QString alarmId;
    QString alarmAddress;
};

Cache &cache()
{
    static Cache c;
    return c;
}

// The cache, loaded first when it is not.
Cache &loaded()
{
    if (!cache().loaded)
        CMainIni::loadData();
    return cache();
}

std::optional<CMainIni::ScreenMetrics> &screenOverride()
{
    static std::optional<CMainIni::ScreenMetrics> s;
    return s;
}

CIniFile appIni()
{
    return CIniFile(CMainIni::appConfigPath());
}

CIniFile userIni()
{
    return CIniFile(CMainIni::userConfigPath());
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// value x 22 / caption height, in integers, as font sizes in the file are
// given for a caption of 22 pixels.
int captionRelative(int value, int captionHeight)
{
    if (captionHeight <= 0)
        captionHeight = kReferenceCaptionHeight;
    return value * kReferenceCaptionHeight / captionHeight;
}

int scaled(int value, float scale)
{
    return static_cast<int>(static_cast<float>(value) * scale);
}

// The automatic scale and level for the smaller screen ratio.
void automaticScale(float ratio, float *scale, int *level)
{
    static const struct
    {
        float from;
        float scale;
        int level;
    } kSteps[] = { { 2.0f, 2.0f, 4 }, { 1.75f, 1.75f, 3 }, { 1.5f, 1.5f, 2 }, { 1.25f, 1.25f, 1 } };
    for (const auto &step : kSteps) {
        if (ratio >= step.from) {
            *scale = step.scale;
            *level = step.level;
            return;
        }
    }
    *scale = 1.0f;
    *level = 0;
}

// A folder below the user's one, created when missing.
QString userSubFolder(const char *name)
{
    const QString folder = CMainIni::userFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(path);
    return path;
}

QString pathOrDefault(const QString &stored, const char *folderName)
{
    if (!stored.isEmpty())
        return stored;
    return userSubFolder(folderName);
}

QString cutToUtf8Bytes(const QString &text, int maxBytes)
{
    QString out = text;
    while (out.toUtf8().size() > maxBytes) {
        out.chop(1);
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void writeBool(const char *name, bool value)
{
    appIni().SetBool(key(name), value);
}

void writeInt(const char *name, int value)
{
    appIni().SetInt(key(name), value);
}

void writeString(const char *name, const QString &value)
{
    appIni().SetString(key(name), value);
}

void writeUserInt(const char *name, int value)
{
    userIni().SetInt(key(name), value);
}

} // namespace

void CMainIni::setScreenOverride(const ScreenMetrics &metrics)
{
    screenOverride() = metrics;
}

void CMainIni::clearScreenOverride()
{
    screenOverride().reset();
}

CMainIni::ScreenMetrics CMainIni::screenMetrics()
{
    if (screenOverride())
        return *screenOverride();
    ScreenMetrics metrics;
    // Logical pixels: the toolkit already applies the desktop's own scaling.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            metrics.width = screen->size().width();
            metrics.height = screen->size().height();
        }
    }
    return metrics;
}

QString CMainIni::appConfigPath()
{
    return CAppFolder::FilePath(QStringLiteral("config.ini"));
}

QString CMainIni::userFolder()
{
    return userFolderPath(cache().login.userName);
}

QString CMainIni::userConfigPath()
{
    const QString folder = userFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

void CMainIni::loadData()
{
    Cache &c = cache();
    const CIniFile ini = appIni();
    const ScreenMetrics screen = screenMetrics();

    c.showTheme = ini.Bool(QStringLiteral("Gui/showtheme"), true);
    c.theme = ini.String(QStringLiteral("GUI/theme"), QStringLiteral("default"));
    c.font = ini.String(QStringLiteral("GUI/Font"), QStringLiteral("Microsoft YaHei"));
    c.fontSize = captionRelative(ini.Int(QStringLiteral("GUI/FontSize"), 10), screen.captionHeight);
    c.customZoom = ini.Bool(QStringLiteral("GUI/CustomZoom"), false);
    c.zoomMultiple = ini.Int(QStringLiteral("GUI/ZoomMultiple"), 0);
    c.functionButtonSize = ini.Int(QStringLiteral("GUI/MainTabBarFunctionButtonSize"), 100);
    c.functionButtonIconSize = ini.Int(QStringLiteral("GUI/MainTabBarFunctionButtonIconSize"), 40);
    c.mainWidgetArcR = ini.Int(QStringLiteral("GUI/VistrelMainWidgetArcR"), 10);
    c.boxDialogTitleArcR = ini.Int(QStringLiteral("GUI/BoxDialogTitleArcR"), 10);
    c.boxDialogTitleHeight = ini.Int(QStringLiteral("GUI/BoxDialogTitleHeight"), 35);
    c.boxDialogTitleTextFontSize
        = captionRelative(ini.Int(QStringLiteral("GUI/BoxDialogTitleTextFontSize"), 11), screen.captionHeight);

    // Screen ratios and scale.
    c.screenWidthRatio = static_cast<float>(screen.width) / kReferenceWidth;
    c.screenHeightRatio = static_cast<float>(screen.height) / kReferenceHeight;
    if (c.customZoom) {
        c.zoomFactor = 1.0f + 0.25f * static_cast<float>(c.zoomMultiple);
    } else {
        const float ratio = std::min(c.screenWidthRatio, c.screenHeightRatio);
        automaticScale(ratio, &c.zoomFactor, &c.zoomMultiple);
    }
    c.scale = c.zoomFactor;

    c.fontSize = scaled(c.fontSize, c.scale);
    c.functionButtonIconSize = scaled(c.functionButtonIconSize, c.scale);
    c.functionButtonSize = scaled(c.functionButtonSize, c.scale);
    c.boxDialogTitleTextFontSize = scaled(c.boxDialogTitleTextFontSize, c.scale);
    c.boxDialogTitleHeight = scaled(c.boxDialogTitleHeight, c.scale);

    // Window and minimum sizes; an unknown screen (no display) clamps nothing.
    c.windowSize = QSize(scaled(ini.Int(QStringLiteral("GUI/width"), 0), c.scale),
        scaled(ini.Int(QStringLiteral("GUI/height"), 0), c.scale));
    c.minimumSize = QSize(scaled(ini.Int(QStringLiteral("GUI/minimizewidth"), 1080), c.scale),
        scaled(ini.Int(QStringLiteral("GUI/minimizeheight"), 720), c.scale));
    if (screen.width > 0 && screen.height > 0) {
        if (c.windowSize.height() > screen.height || c.windowSize.width() > screen.width)
            c.windowSize = QSize(screen.width, screen.height);
        if (c.minimumSize.height() > screen.height || c.minimumSize.width() > screen.width)
            c.minimumSize = QSize(static_cast<int>(screen.width * 0.75), static_cast<int>(screen.height * 0.75));
    }

    c.hasFrame = ini.Bool(QStringLiteral("GUI/hasframe"), false);
    c.windowStatus = ini.Int(QStringLiteral("GUI/windowstatus"), 0);
    c.showWizard = ini.Bool(QStringLiteral("GUI/showwizard"), true);
    c.wizardWaitTime = ini.Int(QStringLiteral("GUI/wizardwaittime"), 10);
    c.loginLicence = ini.String(QStringLiteral("GUI/loginlicence"));
    c.showBitRate = ini.Bool(QStringLiteral("GUI/ShowBitRate"), false);
    c.forbidChange = ini.Bool(QStringLiteral("GUI/ForbidChange"), false);
    c.closeAllTourVideo = ini.Bool(QStringLiteral("GUI/CloseAllTourVideo"), true);
    c.autoCapture = ini.Bool(QStringLiteral("GUI/AutoCapture"), false);
    c.autoCaptureTime = ini.Int(QStringLiteral("GUI/AutoCaptureTime"), 60);
    c.discardAlarmInfoTime = ini.Int(QStringLiteral("GUI/DiscardAlarmInfoTime"), 300);
    c.showVistrelHelp = ini.Bool(QStringLiteral("GUI/ShowVistrelHelp"), true);
    c.modifyIpStart = ini.Int(QStringLiteral("ModifyIp/StartIp"), 101);
    c.modifyIpEnd = ini.Int(QStringLiteral("ModifyIp/EndIp"), 255);
    c.login.userName = ini.String(QStringLiteral("Login/username"), QStringLiteral("admin"));
    c.login.password = ini.String(QStringLiteral("Login/password"));
    c.login.loginType = ini.Int(QStringLiteral("Login/type"), 0);
    c.autoLogin = ini.Bool(QStringLiteral("Login/autologin"), false);
    c.savePassword = ini.Bool(QStringLiteral("Login/savepassword"), false);
    c.language = ini.String(QStringLiteral("Local/language"), QLocale::system().name());
    applyLanguageLocale(c.language);
    c.showAlarmTips = ini.Bool(QStringLiteral("AlarmGlobal/showAlarmTips"), true);
    c.autoRealPlay = ini.Bool(QStringLiteral("Local/autoRealPlay"), false);
    c.autoConnectDevice = ini.Bool(QStringLiteral("Local/autoConnectDevice"), true);
    c.logsNumType = ini.Int(QStringLiteral("AlarmGlobal/LogsNumType"), 0);
    for (int i = 0; i < AlarmKeyCount; ++i)
        c.alarm[i] = ini.Bool(key(kAlarmKeys[i]), false);
    c.alarmRecord = ini.Bool(QStringLiteral("AlarmGlobal/AlarmRecord"), false);
    c.preRecordTime = ini.Int(QStringLiteral("AlarmGlobal/PreRecordTime"), 0);
    c.cloudRegisterUrl
        = ini.String(QStringLiteral("Cloud/RegisterUrl"), QStringLiteral("http://127.0.0.1/login.do?method=register"));
    c.cloudUrl = ini.String(QStringLiteral("Cloud/Url"), QStringLiteral("127.0.0.1"));
    for (int i = 0; i < SoundFileCount; ++i) {
        const QString path = ini.String(key(kSoundFileKeys[i]));
        c.soundFile[i] = QFileInfo(path).isFile() ? path : QString();
    }
    c.cloudName
        = ini.String(QStringLiteral("DefaultDeviceInfo/CloudName"), QCoreApplication::translate("CMainIni", "CloudID"));
    c.defaultVendor = ini.String(QStringLiteral("DefaultDeviceInfo/Vendor"), QStringLiteral("Zelk"));
    c.defaultPort = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultPort"), QStringLiteral("34567"));
    c.defaultUser = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultUser"), QStringLiteral("admin"));
    c.defaultPwd = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultPwd"));
    c.maxAlarmInfoNum = ini.Int(QStringLiteral("System/MaxAlarmInfoNum"), kDefaultMaxAlarmInfoNum);
    c.oneWndTourTime = ini.Int(QStringLiteral("Local/OneWndTourTime"), 5);
    c.searchDeviceTime = ini.Int(QStringLiteral("Local/SearchDeviceTime"), 6);
    if (c.searchDeviceTime < 3 || c.searchDeviceTime > 10)
        c.searchDeviceTime = 6;
    c.loaded = true;
}

bool CMainIni::isLoaded()
{
    return cache().loaded;
}

void CMainIni::saveData()
{
    const Cache &c = cache();
    QList<QPair<QString, QString>> entries;
    auto add = [&entries](const char *name, const QString &value) { entries.append(qMakePair(key(name), value)); };
    add("Gui/showtheme", boolText(c.showTheme));
    add("GUI/theme", CIniFile::FormatString(c.theme));
    // Unscaled whole pixels, so the next start at the same scale restores the size.
    add("GUI/width", QString::number(qRound(c.windowSize.width() / c.scale)));
    add("GUI/height", QString::number(qRound(c.windowSize.height() / c.scale)));
    add("GUI/hasframe", boolText(c.hasFrame));
    add("GUI/windowstatus", QString::number(c.windowStatus));
    add("Local/language", CIniFile::FormatString(c.language));
    add("GUI/showwizard", boolText(c.showWizard));
    add("GUI/wizardwaittime", QString::number(c.wizardWaitTime));
    add("GUI/ShowBitRate", boolText(c.showBitRate));
    add("GUI/ForbidChange", boolText(c.forbidChange));
    add("GUI/CloseAllTourVideo", boolText(c.closeAllTourVideo));
    add("GUI/AutoCapture", boolText(c.autoCapture));
    add("GUI/AutoCaptureTime", QString::number(c.autoCaptureTime));
    add("GUI/DiscardAlarmInfoTime", QString::number(c.discardAlarmInfoTime));
    add("GUI/CustomZoom", boolText(c.customZoom));
    add("GUI/ZoomMultiple", QString::number(c.zoomMultiple));
    for (int i = 0; i < AlarmKeyCount; ++i)
        add(kAlarmKeys[i], boolText(c.alarm[i]));
    for (int i = 0; i < SoundFileCount; ++i)
        add(kSoundFileKeys[i], CIniFile::FormatString(c.soundFile[i]));
    add("AlarmGlobal/AlarmRecord", boolText(c.alarmRecord));
    add("AlarmGlobal/PreRecordTime", QString::number(c.preRecordTime));
    appIni().SetRaw(entries);
}

// ---- Cached keys ----

bool CMainIni::getShowTheme()
{
    return loaded().showTheme;
}

QString CMainIni::getTheme()
{
    return loaded().theme;
}

void CMainIni::setTheme(const QString &theme)
{
    cache().theme = theme;
    writeString("GUI/theme", theme);
}

QString CMainIni::getFont()
{
    // The settings layer reads UTF-8, which is the local 8-bit code on this
    // platform, so the name needs no re-decoding; keep its 255-byte bound.
    Cache &c = loaded();
    c.font = cutToUtf8Bytes(c.font, kMaxFontNameBytes);
    return c.font;
}

int CMainIni::getFontSize()
{
    return loaded().fontSize;
}

bool CMainIni::getCustomZoom()
{
    return loaded().customZoom;
}

void CMainIni::setCustomZoom(bool on)
{
    cache().customZoom = on;
    writeBool("GUI/CustomZoom", on);
}

int CMainIni::getZoomMultiple()
{
    return loaded().zoomMultiple;
}

void CMainIni::setZoomMultiple(int level)
{
    cache().zoomMultiple = level;
    writeInt("GUI/ZoomMultiple", level);
}

int CMainIni::getMainTabBarFunctionButtonSize()
{
    return loaded().functionButtonSize;
}

int CMainIni::getMainTabBarFunctionButtonIconSize()
{
    return loaded().functionButtonIconSize;
}

int CMainIni::getVistrelMainWidgetArcR()
{
    return loaded().mainWidgetArcR;
}

int CMainIni::getBoxDialogTitleArcR()
{
    return loaded().boxDialogTitleArcR;
}

int CMainIni::getBoxDialogTitleHeight()
{
    return loaded().boxDialogTitleHeight;
}

int CMainIni::getBoxDialogTitleTextFontSize()
{
    return loaded().boxDialogTitleTextFontSize;
}

QSize CMainIni::getWindowSize()
{
    return loaded().windowSize;
}

void CMainIni::setWindowSize(const QSize &size)
{
    Cache &c = cache();
    // Whole pixels: the loader reads the keys as integers, so a fraction
    // would come back as 0.
    appIni().SetRaw({ qMakePair(QStringLiteral("GUI/width"), QString::number(qRound(size.width() / c.scale))),
        qMakePair(QStringLiteral("GUI/height"), QString::number(qRound(size.height() / c.scale))) });
    c.windowSize = size;
}

QSize CMainIni::getMinimumSize()
{
    return loaded().minimumSize;
}

void CMainIni::setMinimumSize(const QSize &size)
{
    appIni().SetRaw({ qMakePair(QStringLiteral("GUI/minimizewidth"), QString::number(size.width())),
        qMakePair(QStringLiteral("GUI/minimizeheight"), QString::number(size.height())) });
    cache().minimumSize = size;
}

bool CMainIni::getHasFrame()
{
    return loaded().hasFrame;
}

void CMainIni::setHasFrame(bool on)
{
    cache().hasFrame = on;
    writeBool("GUI/hasframe", on);
}

int CMainIni::getWindowStatus()
{
    return loaded().windowStatus;
}

void CMainIni::setWindowStatus(int status)
{
    cache().windowStatus = status;
    writeInt("GUI/windowstatus", status);
}

bool CMainIni::getShowWizard()
{
    return loaded().showWizard;
}

void CMainIni::setShowWizard(bool on)
{
    cache().showWizard = on;
    writeBool("GUI/showwizard", on);
}

int CMainIni::getWizardWaitTime()
{
    return loaded().wizardWaitTime;
}

void CMainIni::setWizardWaitTime(int seconds)
{
    cache().wizardWaitTime = seconds;
    writeInt("GUI/wizardwaittime", seconds);
}

QString CMainIni::getLoginLicence()
{
    return loaded().loginLicence;
}

bool CMainIni::getShowBitRate()
{
    return loaded().showBitRate;
}

void CMainIni::setShowBitRate(bool on)
{
    cache().showBitRate = on;
    writeBool("GUI/ShowBitRate", on);
}

bool CMainIni::getForbidChange()
{
    return loaded().forbidChange;
}

void CMainIni::setForbidChange(bool on)
{
    cache().forbidChange = on;
    writeBool("GUI/ForbidChange", on);
}

bool CMainIni::getCloseAllTourVideo()
{
    return loaded().closeAllTourVideo;
}

void CMainIni::setCloseAllTourVideo(bool on)
{
    cache().closeAllTourVideo = on;
    writeBool("GUI/CloseAllTourVideo", on);
}

bool CMainIni::getAutoCapture()
{
    return loaded().autoCapture;
}

void CMainIni::setAutoCapture(bool on)
{
    cache().autoCapture = on;
    writeBool("GUI/AutoCapture", on);
}

int CMainIni::getAutoCaptureTime()
{
    return loaded().autoCaptureTime;
}

void CMainIni::setAutoCaptureTime(int seconds)
{
    cache().autoCaptureTime = seconds;
    writeInt("GUI/AutoCaptureTime", seconds);
}

int CMainIni::getDiscardAlarmInfoTime()
{
    return loaded().discardAlarmInfoTime;
}

void CMainIni::setDiscardAlarmInfoTime(int seconds)
{
    cache().discardAlarmInfoTime = seconds;
    writeInt("GUI/DiscardAlarmInfoTime", seconds);
}

bool CMainIni::getShowVistrelHelp()
{
    return loaded().showVistrelHelp;
}

int CMainIni::getModifyIpStart()
{
    return loaded().modifyIpStart;
}

void CMainIni::setModifyIpStart(int value)
{
    cache().modifyIpStart = value;
    writeInt("ModifyIp/StartIp", value);
}

int CMainIni::getModifyIpEnd()
{
    return loaded().modifyIpEnd;
}

void CMainIni::setModifyIpEnd(int value)
{
    cache().modifyIpEnd = value;
    writeInt("ModifyIp/EndIp", value);
}

LoginInfo CMainIni::getLoginInfo()
{
    return loaded().login;
}

void CMainIni::setLoginInfo(const QString &userName, const QString &password, int loginType)
{
    appIni().SetRaw({ qMakePair(QStringLiteral("Login/username"), CIniFile::FormatString(userName)),
        qMakePair(QStringLiteral("Login/password"), CIniFile::FormatString(password)),
        qMakePair(QStringLiteral("Login/type"), QString::number(loginType)) });
    LoginInfo &login = cache().login;
    login.userName = userName;
    login.password = password;
    login.loginType = loginType;
}

bool CMainIni::getAutoLogin()
{
    return loaded().autoLogin;
}

void CMainIni::setAutoLogin(bool on)
{
    cache().autoLogin = on;
    writeBool("Login/autologin", on);
}

bool CMainIni::getSavePassword()
{
    return loaded().savePassword;
}

void CMainIni::setSavePassword(bool on)
{
    cache().savePassword = on;
    writeBool("Login/savepassword", on);
}

QString CMainIni::getLanguage()
{
    return loaded().language;
}

void CMainIni::setLanguage(const QString &language)
{
    cache().language = language;
    writeString("Local/language", language);
}

bool CMainIni::getShowAlarmTips()
{
    return loaded().showAlarmTips;
}

void CMainIni::setShowAlarmTips(bool on)
{
    cache().showAlarmTips = on;
    writeBool("AlarmGlobal/showAlarmTips", on);
}

bool CMainIni::getAutoRealPlay()
{
    return loaded().autoRealPlay;
}

void CMainIni::setAutoRealPlay(bool on)
{
    cache().autoRealPlay = on;
    writeBool("Local/autoRealPlay", on);
}

bool CMainIni::getAutoConnectDevice()
{
    return loaded().autoConnectDevice;
}

void CMainIni::setAutoConnectDevice(bool on)
{
    cache().autoConnectDevice = on;
    writeBool("Local/autoConnectDevice", on);
}

int CMainIni::getLogsNumType()
{
    return loaded().logsNumType;
}

void CMainIni::setLogsNumType(int index)
{
    cache().logsNumType = index;
    writeInt("AlarmGlobal/LogsNumType", index);
}

namespace {

bool getAlarm(AlarmKey which)
{
    return loaded().alarm[which];
}

void setAlarm(AlarmKey which, bool on)
{
    cache().alarm[which] = on;
    writeBool(kAlarmKeys[which], on);
}

} // namespace

bool CMainIni::getVideoLoss()
{
    return getAlarm(VideoLoss);
}

void CMainIni::setVideoLoss(bool on)
{
    setAlarm(VideoLoss, on);
}

bool CMainIni::getSoundVL()
{
    return getAlarm(SoundVL);
}

void CMainIni::setSoundVL(bool on)
{
    setAlarm(SoundVL, on);
}

bool CMainIni::getIOAlarm()
{
    return getAlarm(IOAlarm);
}

void CMainIni::setIOAlarm(bool on)
{
    setAlarm(IOAlarm, on);
}

bool CMainIni::getSoundIOAlarm()
{
    return getAlarm(SoundIOAlarm);
}

void CMainIni::setSoundIOAlarm(bool on)
{
    setAlarm(SoundIOAlarm, on);
}

bool CMainIni::getMotionDetect()
{
    return getAlarm(MotionDetect);
}

void CMainIni::setMotionDetect(bool on)
{
    setAlarm(MotionDetect, on);
}

bool CMainIni::getSoundMD()
{
    return getAlarm(SoundMD);
}

void CMainIni::setSoundMD(bool on)
{
    setAlarm(SoundMD, on);
}

bool CMainIni::getVAalarm()
{
    return getAlarm(VAalarm);
}

void CMainIni::setVAalarm(bool on)
{
    setAlarm(VAalarm, on);
}

bool CMainIni::getSoundVA()
{
    return getAlarm(SoundVA);
}

void CMainIni::setSoundVA(bool on)
{
    setAlarm(SoundVA, on);
}

bool CMainIni::getBlindDetect()
{
    return getAlarm(BlindDetect);
}

void CMainIni::setBlindDetect(bool on)
{
    setAlarm(BlindDetect, on);
}

bool CMainIni::getSoundBD()
{
    return getAlarm(SoundBD);
}

void CMainIni::setSoundBD(bool on)
{
    setAlarm(SoundBD, on);
}

bool CMainIni::getDiskFull()
{
    return getAlarm(DiskFull);
}

void CMainIni::setDiskFull(bool on)
{
    setAlarm(DiskFull, on);
}

bool CMainIni::getSoundDF()
{
    return getAlarm(SoundDF);
}

void CMainIni::setSoundDF(bool on)
{
    setAlarm(SoundDF, on);
}

bool CMainIni::getDiskError()
{
    return getAlarm(DiskError);
}

void CMainIni::setDiskError(bool on)
{
    setAlarm(DiskError, on);
}

bool CMainIni::getSoundDE()
{
    return getAlarm(SoundDE);
}

void CMainIni::setSoundDE(bool on)
{
    setAlarm(SoundDE, on);
}

bool CMainIni::getHumanDetect()
{
    return getAlarm(HumanDetect);
}

void CMainIni::setHumanDetect(bool on)
{
    setAlarm(HumanDetect, on);
}

bool CMainIni::getSoundHumanDetect()
{
    return getAlarm(SoundHumanDetect);
}

void CMainIni::setSoundHumanDetect(bool on)
{
    setAlarm(SoundHumanDetect, on);
}

bool CMainIni::getFaceDetect()
{
    return getAlarm(FaceDetect);
}

void CMainIni::setFaceDetect(bool on)
{
    setAlarm(FaceDetect, on);
}

bool CMainIni::getSoundFD()
{
    return getAlarm(SoundFD);
}

void CMainIni::setSoundFD(bool on)
{
    setAlarm(SoundFD, on);
}

bool CMainIni::getAlarmRecord()
{
    return loaded().alarmRecord;
}

void CMainIni::setAlarmRecord(bool on)
{
    cache().alarmRecord = on;
    writeBool("AlarmGlobal/AlarmRecord", on);
}

int CMainIni::getPreRecordTime()
{
    return loaded().preRecordTime;
}

void CMainIni::setPreRecordTime(int seconds)
{
    cache().preRecordTime = seconds;
    writeInt("AlarmGlobal/PreRecordTime", seconds);
}

QString CMainIni::getCloudRegisterUrl()
{
    return loaded().cloudRegisterUrl;
}

QString CMainIni::getCloudUrl()
{
    return loaded().cloudUrl;
}

QString CMainIni::getCloudName()
{
    return loaded().cloudName;
}

QString CMainIni::getDefaultVendor()
{
    return loaded().defaultVendor;
}

QString CMainIni::getDefaultPort()
{
    return loaded().defaultPort;
}

QString CMainIni::getDefaultUser()
{
    return loaded().defaultUser;
}

QString CMainIni::getDefaultPwd()
{
    return loaded().defaultPwd;
}

int CMainIni::getCachedMaxAlarmInfoNum()
{
    return cache().maxAlarmInfoNum;
}

int CMainIni::getOneWndTourTime()
{
    return loaded().oneWndTourTime;
}

int CMainIni::getSearchDeviceTime()
{
    return loaded().searchDeviceTime;
}

// ---- Derived interface values ----

float CMainIni::getScale()
{
    return loaded().scale;
}

float CMainIni::getZoomFactor()
{
    return loaded().zoomFactor;
}

float CMainIni::getScreenWidthRatio()
{
    return loaded().screenWidthRatio;
}

float CMainIni::getScreenHeightRatio()
{
    return loaded().screenHeightRatio;
}

QLocale CMainIni::getLocale()
{
    return loaded().locale;
}

void CMainIni::applyLanguageLocale(const QString &language)
{
    cache().locale = localeForLanguage(language);
}

QLocale CMainIni::localeForLanguage(const QString &language)
{
    static const struct
    {
        const char *name;
        QLocale::Language language;
    } kLanguages[] = {
        { "English", QLocale::English },
        { "SimpChinese", QLocale::Chinese },
        { "TradChinese", QLocale::Chinese },
        { "Italian", QLocale::Italian },
        { "Spanish", QLocale::Spanish },
        { "Japanese", QLocale::Japanese },
        { "Russian", QLocale::Russian },
        { "French", QLocale::French },
        { "German", QLocale::German },
        { "Portugal", QLocale::Portuguese },
        { "Turkey", QLocale::Turkish },
        { "Poland", QLocale::Polish },
        { "Romanian", QLocale::Romanian },
        { "Hungarian", QLocale::Hungarian },
        { "Korean", QLocale::Korean },
        { "Thai", QLocale::Thai },
        { "Greek", QLocale::Greek },
        { "Brazilian", QLocale::English },
        { "Portugues(Br)", QLocale::English },
        { "Arabic", QLocale::Arabic },
        { "Czech", QLocale::Czech },
        { "Bulgarian", QLocale::Bulgarian },
        { "Suomi", QLocale::English },
        { "Farsi", QLocale::English },
        { "Hebrew", QLocale::Hebrew },
    };
    QLocale::Language chosen = QLocale::English;
    for (const auto &entry : kLanguages) {
        if (language == QLatin1String(entry.name)) {
            chosen = entry.language;
            break;
        }
    }
    return QLocale(chosen, QLocale::AnyTerritory);
}

// ---- Program-wide keys read on every call ----

int CMainIni::getFluencyLevel()
{
    const int level = appIni().Int(QStringLiteral("Local/FluencyLevel"), 4);
    return std::clamp(level, 1, 7);
}

void CMainIni::setFluencyLevel(int level)
{
    writeInt("Local/FluencyLevel", level);
}

int CMainIni::getPlaybackDownFormat()
{
    return appIni().Int(QStringLiteral("Local/PlaybackDownFormat"), 0);
}

void CMainIni::setPlaybackDownFormat(int format)
{
    writeInt("Local/PlaybackDownFormat", format);
}

int CMainIni::getRecordFormat()
{
    return appIni().Int(QStringLiteral("Local/RecordFormat"), 0);
}

void CMainIni::setRecordFormat(int format)
{
    writeInt("Local/RecordFormat", format);
}

bool CMainIni::getAutoSyncSystemTime()
{
    return appIni().Bool(QStringLiteral("Local/AutoSyncSystemTime"), true);
}

void CMainIni::setAutoSyncSystemTime(bool on)
{
    writeBool("Local/AutoSyncSystemTime", on);
}

QString CMainIni::getAlarmSet()
{
    return appIni().String(QStringLiteral("AlarmGlobal/AlarmSet"));
}

QString CMainIni::getAlarmID()
{
    return cache().alarmId;
}

void CMainIni::setAlarmID(const QString &id)
{
    cache().alarmId = id;
    writeString("AlarmGlobal/AlarmID", id);
}

QString CMainIni::getAlarmAddress()
{
    return cache().alarmAddress;
}

void CMainIni::setAlarmAddress(const QString &address)
{
    cache().alarmAddress = address;
    writeString("AlarmGlobal/AlarmAddress", address);
}

QByteArray CMainIni::getPasswordKey()
{
    return CPasswordCipher::KeyFromSetting(
        appIni().String(QStringLiteral("Security/LoginPasswordKey")), QByteArray(kDefaultPasswordKey));
}

// ---- Per-user keys read on every call ----

int CMainIni::getMaxAlarmInfoNum()
{
    int count = userIni().Int(QStringLiteral("System/MaxAlarmInfoNum"), kDefaultMaxAlarmInfoNum);
    if (count <= 0)
        count = kDefaultMaxAlarmInfoNum;
    cache().maxAlarmInfoNum = count;
    return count;
}

void CMainIni::setMaxAlarmInfoNum(int count)
{
    cache().maxAlarmInfoNum = count;
    writeUserInt("System/MaxAlarmInfoNum", count);
}

QString CMainIni::getPlatePicturePath()
{
    return pathOrDefault(userIni().String(QStringLiteral("Local/PlatePicturePath")), "platePicture");
}

void CMainIni::setPlatePicturePath(const QString &path)
{
    userIni().SetString(QStringLiteral("Local/PlatePicturePath"), path);
}

QString CMainIni::getLogExportPath()
{
    return pathOrDefault(userIni().String(QStringLiteral("Local/LogExportPath")), "log");
}

void CMainIni::setLogExportPath(const QString &path)
{
    userIni().SetString(QStringLiteral("Local/LogExportPath"), path);
}

int CMainIni::getDiskReserveSpace()
{
    return userIni().Int(QStringLiteral("Skedra/DiskReserveSpace"), 5);
}

void CMainIni::setDiskReserveSpace(int value)
{
    writeUserInt("Skedra/DiskReserveSpace", value);
}

int CMainIni::getFilePacketTime()
{
    return userIni().Int(QStringLiteral("Skedra/FilePacketTime"), 60);
}

void CMainIni::setFilePacketTime(int minutes)
{
    writeUserInt("Skedra/FilePacketTime", minutes);
}

bool CMainIni::getOverWrite()
{
    return userIni().Bool(QStringLiteral("Skedra/OverWrite"), true);
}

void CMainIni::setOverWrite(bool on)
{
    userIni().SetBool(QStringLiteral("Skedra/OverWrite"), on);
}

int CMainIni::getAlarmRecordDelayTime()
{
    return userIni().Int(QStringLiteral("Skedra/AlarmRecordDelayTime"), 10);
}

void CMainIni::setAlarmRecordDelayTime(int seconds)
{
    writeUserInt("Skedra/AlarmRecordDelayTime", seconds);
}

QString CMainIni::getDiskNo()
{
    return userIni().String(QStringLiteral("Skedra/DiskNo"));
}

void CMainIni::setDiskNo(const QString &disks)
{
    userIni().SetString(QStringLiteral("Skedra/DiskNo"), disks);
}

QString CMainIni::getIncConfigPath()
{
    return userSubFolder("incConfig");
}
