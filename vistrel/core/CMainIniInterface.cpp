// The settings store's cached keys of the interface, the log-in, local
// behaviour, the cloud and the default device (program-wide file, read once).
#include "CMainIni.h"

#include "CMainIniPrivate.h"

using namespace MainIniPrivate;

namespace {

// The bound counts UTF-8 bytes, not characters: a name of 100 three-byte characters is 300 bytes
// long and gets cut to 85 characters, which make exactly 255 bytes.
const int kMaxFontNameBytes = 255;

// Shortens from the end and measures the UTF-8 form again after each step. Cutting the QString
// rather than its bytes means the result cannot end in half a UTF-8 sequence. Text already within
// the bound comes back unchanged, and with a bound of 0 or more the loop ends at the latest when
// the text is empty.
QString cutToUtf8Bytes(const QString &text, int maxBytes)
{
    QString out = text;
    while (out.toUtf8().size() > maxBytes) {
        out.chop(1);
        // A character outside the basic plane takes two QChars. The chop above removed its low
        // half, so the high half left at the end must go too, or it would be encoded as a
        // replacement character.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

} // namespace

// Reading through loaded() lets this be the first call into the store: the cache is filled then if
// it is not yet, and later calls read memory. The other getters here that use loaded() work the
// same way.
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
    // cache() does not load, unlike loaded(), so a setter can run before the first read. The value
    // goes to memory and to the INI in the same call; there is no separate save step to remember.
    cache().theme = theme;
    writeString("GUI/theme", theme);
}

QString CMainIni::getFont()
{
    // The settings layer reads UTF-8, which is the local 8-bit code on this
    // platform, so the name needs no re-decoding; keep its 255-byte bound.
    Cache &c = loaded();
    // The shortened name is put back into the cache, so later calls find nothing left to cut. This
    // makes the getter a writer of the cache, unlike the plain getters around it.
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

// Records the level and nothing more. The cached scale, by which setWindowSize divides, is not
// recomputed here.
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
    // The size arrives in scaled pixels and the file gets it with the scale divided out, so that
    // it does not depend on the zoom in use. With a scale of 1.5, a window of 1620 x 1080 is
    // written as 1080 x 720.
    Cache &c = cache();
    // Whole pixels: the loader reads the keys as integers, so a fraction
    // would come back as 0.
    appIni().SetRaw({ qMakePair(QStringLiteral("GUI/width"), QString::number(qRound(size.width() / c.scale))),
        qMakePair(QStringLiteral("GUI/height"), QString::number(qRound(size.height() / c.scale))) });
    // The cache keeps the size as it was passed, still scaled, so getWindowSize returns what was
    // set here and not the numbers in the file.
    c.windowSize = size;
}

QSize CMainIni::getMinimumSize()
{
    return loaded().minimumSize;
}

void CMainIni::setMinimumSize(const QSize &size)
{
    // Width and height go out in one SetRaw call. They are written as given, without the division
    // by the scale that setWindowSize makes.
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

// The number is stored unchecked, so a zero or negative wait reaches whoever calls
// getWizardWaitTime.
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

// Start and end are stored separately and not compared. Moving the range from 101-200 to 210-250
// start first passes through 210-200, so read the pair after both calls.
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

// Returns a copy: changing it alters neither the cache nor the file, which is what setLoginInfo is
// for.
LoginInfo CMainIni::getLoginInfo()
{
    return loaded().login;
}

void CMainIni::setLoginInfo(const QString &userName, const QString &password, int loginType)
{
    // The two texts pass through FormatString because SetRaw is handed ready-made values; the
    // number needs no such step. The three keys go out together in one call.
    appIni().SetRaw({ qMakePair(QStringLiteral("Login/username"), CIniFile::FormatString(userName)),
        qMakePair(QStringLiteral("Login/password"), CIniFile::FormatString(password)),
        qMakePair(QStringLiteral("Login/type"), QString::number(loginType)) });
    // Taken by reference so that the assignments reach the cache itself. It gets the plain texts,
    // not the formatted ones, so getLoginInfo returns exactly what was passed in.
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

// Stores the flag alone: the password already held is neither cleared nor rewritten, and
// setLoginInfo does not consult the flag.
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
    // The key lives in the AlarmGlobal section, not in Local like the neighbouring ones. Renaming
    // it would leave values in existing files unread.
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

// The port is kept as text, so a caller that needs a number converts it and must handle text that
// is not one.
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

// Uses cache() on purpose of not loading: the call never starts a file read, and before the load
// it returns the initial 30000.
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
