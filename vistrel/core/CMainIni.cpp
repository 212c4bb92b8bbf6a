/*
 * Loads the program-wide INI file into one process-wide cache, derives the scale, sizes and locale
 * from it, and writes a chosen part back. Cached values are read through loaded(), which runs
 * loadData on first use, while loadData itself works on cache(), which does not trigger a load.
 * The screen figures are taken first, because font sizes, scale and window limits depend on them.
 * The cached log-in then decides the folder of the per-user file. saveData goes the other way and
 * undoes the scale on the window size.
 */
#include "CMainIni.h"

#include "CMainIniPrivate.h"
#include "UserFolder.h"

#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace MainIniPrivate {

// Position i holds the INI key of the switch with AlarmKey value i; loading, saving and the alarm
// accessors all index it that way. Entries must keep the order of the AlarmKey enumeration, or a
// switch would be stored under another one's name.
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

// Does not load: callers get whatever the cache holds at that moment, which is what loadData needs
// while filling it.
Cache &cache()
{
    static Cache c;
    return c;
}

// Loads on the first read and afterwards only tests the flag. Nothing loadData calls may come
// through here: the flag is still false then, so it would start loadData again without end.
Cache &loaded()
{
    if (!cache().loaded)
        CMainIni::loadData();
    return cache();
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

} // namespace MainIniPrivate

using namespace MainIniPrivate;

namespace {

// The screen and caption height the sizes of the configuration refer to.
const float kReferenceWidth = 1440.0f;
const float kReferenceHeight = 900.0f;
const int kReferenceCaptionHeight = 22;

const char *const kSoundFileKeys[SoundFileCount] = {
    "AlarmGlobal/SoundFileMD",
    "AlarmGlobal/SoundFileVL",
    "AlarmGlobal/SoundFileBD",
    "AlarmGlobal/SoundFileIOAlarm",
    "AlarmGlobal/SoundFileVAalarm",
};

std::optional<CMainIni::ScreenMetrics> &screenOverride()
{
    static std::optional<CMainIni::ScreenMetrics> s;
    return s;
}

// value x 22 / caption height, in integers, as font sizes in the file are
// given for a caption of 22 pixels.
int captionRelative(int value, int captionHeight)
{
    if (captionHeight <= 0)
        captionHeight = kReferenceCaptionHeight;
    // Multiplying before dividing keeps the precision of the integers: 10 at a caption of 30 gives
    // 220 / 30 = 7, whereas 22 / 30 first would give 0.
    return value * kReferenceCaptionHeight / captionHeight;
}

// Cuts toward zero: 35 at 1.25 is 43.75 and becomes 43.
int scaled(int value, float scale)
{
    return static_cast<int>(static_cast<float>(value) * scale);
}

// The automatic scale and level for the smaller screen ratio.
void automaticScale(float ratio, float *scale, int *level)
{
    // The steps run from the largest down because the first one reached wins. Each scale equals 1
    // + 0.25 x level, so the level means the same as a custom one.
    static const struct
    {
        float from;
        float scale;
        int level;
    } kSteps[] = { { 2.0f, 2.0f, 4 }, { 1.75f, 1.75f, 3 }, { 1.5f, 1.5f, 2 }, { 1.25f, 1.25f, 1 } };
    for (const auto &step : kSteps) {
        // A 2560 x 1440 screen has ratios 1.78 and 1.6; the smaller passes over 2 and 1.75 and
        // stops at 1.5, level 2. A 1920 x 1080 screen gives 1.2, reaches no step and stays at 1,
        // level 0.
        if (ratio >= step.from) {
            *scale = step.scale;
            *level = step.level;
            return;
        }
    }
    *scale = 1.0f;
    *level = 0;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// Affects the scale and sizes only when loadData runs afterwards; values already derived stay as
// they are.
void CMainIni::setScreenOverride(const ScreenMetrics &metrics)
{
    screenOverride() = metrics;
}

void CMainIni::clearScreenOverride()
{
    screenOverride().reset();
}

// An override wins over the real screen. Without a GUI application or a primary screen, width and
// height stay 0, which loadData takes as unknown: the ratios become 0, the automatic scale 1, and
// no size is clamped.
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

// Reads cache() without loading, so the result names the stored user only after the log-in has
// been loaded or set.
QString CMainIni::userFolder()
{
    // A cloud account keeps its files apart from a local user of the same name.
    const LoginInfo &login = cache().login;
    return userFolderPath(login.userName, login.loginType == 1);
}

QString CMainIni::userConfigPath()
{
    const QString folder = userFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

// Does not look at the loaded flag, so calling it again rereads the file and replaces the cached
// values. The scale must be known before the sizes multiplied by it are worked out.
void CMainIni::loadData()
{
    Cache &c = cache();
    const CIniFile ini = appIni();
    const ScreenMetrics screen = screenMetrics();

    c.showTheme = ini.Bool(QStringLiteral("Gui/showtheme"), true);
    c.theme = ini.String(QStringLiteral("GUI/theme"), QStringLiteral("default"));
    c.font = ini.String(QStringLiteral("GUI/Font"), QStringLiteral("Microsoft YaHei"));
    // First of two steps: the caption correction is applied here, the scale further down. With a
    // caption of 22 and a scale of 1.5, the default 10 stays 10 and then becomes 15.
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
        // Also replaces the cached level read from the file, so saveData writes the automatic one
        // back; the next start ignores it while CustomZoom is off.
        automaticScale(ratio, &c.zoomFactor, &c.zoomMultiple);
    }
    c.scale = c.zoomFactor;

    // The raw values are overwritten in place, so each must be scaled exactly once per load.
    // saveData leaves these keys out; writing the scaled figures back would have them scaled again
    // at the next start.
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
        // One side too large replaces both: a 1200 x 900 window on a 1920 x 800 screen becomes
        // 1920 x 800.
        if (c.windowSize.height() > screen.height || c.windowSize.width() > screen.width)
            c.windowSize = QSize(screen.width, screen.height);
        // On a 1024 x 768 screen the automatic scale is 1 and the default 1080 x 720 is too wide,
        // so the minimum becomes 768 x 576.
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
    // Without a stored language this is a system name such as de_DE, which is not in the table of
    // localeForLanguage, so the program locale is English.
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
        // Only a path to an existing file is kept; otherwise the slot is emptied, and saveData
        // writes that empty value back unless a new one was set.
        c.soundFile[i] = QFileInfo(path).isFile() ? path : QString();
    }
    c.cloudName
        = ini.String(QStringLiteral("DefaultDeviceInfo/CloudName"), QCoreApplication::translate("CMainIni", "CloudID"));
    c.defaultVendor = ini.String(QStringLiteral("DefaultDeviceInfo/Vendor"), QStringLiteral("Zelk"));
    c.defaultPort = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultPort"), QStringLiteral("34567"));
    c.defaultUser = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultUser"), QStringLiteral("admin"));
    c.defaultPwd = ini.String(QStringLiteral("DefaultDeviceInfo/DefaultPwd"));
    // Only a starting value: getMaxAlarmInfoNum replaces it with the limit from the per-user file.
    c.maxAlarmInfoNum = ini.Int(QStringLiteral("System/MaxAlarmInfoNum"), kDefaultMaxAlarmInfoNum);
    c.oneWndTourTime = ini.Int(QStringLiteral("Local/OneWndTourTime"), 5);
    c.searchDeviceTime = ini.Int(QStringLiteral("Local/SearchDeviceTime"), 6);
    // Out-of-range values go to the default, not to the nearest limit: 2 and 11 both become 6.
    if (c.searchDeviceTime < 3 || c.searchDeviceTime > 10)
        c.searchDeviceTime = 6;
    // Set last, so isLoaded() does not report a half-filled cache as complete.
    c.loaded = true;
}

bool CMainIni::isLoaded()
{
    return cache().loaded;
}

// Writes the cache as it is and does not load it, so loadData must have run before. The entries go
// to SetRaw in one call instead of one write per key.
bool CMainIni::saveData()
{
    const Cache &c = cache();
    QList<QPair<QString, QString>> entries;
    auto add = [&entries](const char *name, const QString &value) { entries.append(qMakePair(key(name), value)); };
    add("Gui/showtheme", boolText(c.showTheme));
    add("GUI/theme", CIniFile::FormatString(c.theme));
    // Unscaled whole pixels, so the next start at the same scale restores the size.
    add("GUI/width", QString::number(qRound(c.windowSize.width() / c.scale)));
    // At a scale of 1.5 a height of 1000 is stored as 667, which loads as 1000.5 and is cut to
    // 1000. Cutting here to 666 instead would bring back 999.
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
    return appIni().SetRaw(entries);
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

// Goes through cache() rather than loaded() because loadData calls it before the flag is set.
void CMainIni::applyLanguageLocale(const QString &language)
{
    cache().locale = localeForLanguage(language);
}

// Both Chinese names give the same locale, as the table holds only the language, not the script or
// territory.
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
    // Stays in force for a name without an entry, the empty one included.
    QLocale::Language chosen = QLocale::English;
    for (const auto &entry : kLanguages) {
        if (language == QLatin1String(entry.name)) {
            chosen = entry.language;
            break;
        }
    }
    return QLocale(chosen, QLocale::AnyTerritory);
}
