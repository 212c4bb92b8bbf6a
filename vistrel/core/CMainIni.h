// The settings of Vistrel in two INI files, read and written through the shared
// case-insensitive INI layer (CIniFile):
//  - the program-wide config.ini in the application folder, shared with Skedra
//    and TesraLink;
//  - the per-user config.ini in data/users/<user of the last log-in>/, or
//    data/cloudusers/<name>/ when that log-in was a cloud account.
//
// Most program-wide keys are read once, on the first call of any cached
// getter (or loadData), into a cache; the cache is never read from the file
// again, so a change made by another program is not seen until the next
// start. The per-call getters read their file on every call. Every setter
// writes its key at once and updates the cached value; it does not recompute
// derived values (scale, sizes, locale), which take effect at the next start.
// saveData writes the cached interface and alarm keys back at exit.
//
// While loading, the store derives the interface scale (1 + 0.25 x level when
// GUI/CustomZoom is set, else the step of min(screen width / 1440, screen
// height / 900) cut to 1, 1.25, 1.5, 1.75 or 2), the scaled sizes and font
// sizes, the main window's size and minimum size, and the program locale.
// Widgets multiply their fixed pixel sizes by getScale() and truncate.
//
// GUI thread only; nothing here is locked. The one exception: once the GUI
// thread has loaded the cache, the alarm switches (getVideoLoss ... getSoundFD)
// may be read from any thread, as the facade's event callback does.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QSize>
#include <QString>

// The last log-in as the login dialog stored it (the password enciphered).
struct LoginInfo
{
    QString userName = QStringLiteral("admin");
    QString password;
    int loginType = 0;
};

class CMainIni
{
public:
    // The screen the scale is computed from. Tests inject one with
    // setScreenOverride; otherwise the primary screen (logical pixels) and a
    // caption height of 22 (the reference that font sizes are relative to).
    struct ScreenMetrics
    {
        int width = 0;
        int height = 0;
        int captionHeight = 22;
    };
    static void setScreenOverride(const ScreenMetrics &metrics);
    static void clearScreenOverride();
    static ScreenMetrics screenMetrics();

    // Program-wide and per-user file paths.
    static QString appConfigPath();
    static QString userFolder();
    static QString userConfigPath();

    // Reads the program-wide file into the cache (and derives the scale,
    // sizes and locale). Creates and writes nothing.
    static void loadData();
    static bool isLoaded();
    // Writes the cached interface and alarm keys into the program-wide file;
    // false when the file could not take them (it keeps what it held).
    static bool saveData();

    // ---- Cached keys (program-wide file, read once) ----
    static bool getShowTheme();
    static QString getTheme();
    static void setTheme(const QString &theme);
    // The font family as configured (UTF-8 config text, at most 255 bytes).
    static QString getFont();
    static int getFontSize();
    static bool getCustomZoom();
    static void setCustomZoom(bool on);
    static int getZoomMultiple();
    static void setZoomMultiple(int level);
    static int getMainTabBarFunctionButtonSize();
    static int getMainTabBarFunctionButtonIconSize();
    static int getVistrelMainWidgetArcR();
    static int getBoxDialogTitleArcR();
    static int getBoxDialogTitleHeight();
    static int getBoxDialogTitleTextFontSize();
    static QSize getWindowSize();
    // Stores the size as whole unscaled pixels (rounded), so the next start
    // at the same scale gives the size back.
    static void setWindowSize(const QSize &size);
    static QSize getMinimumSize();
    static void setMinimumSize(const QSize &size);
    static bool getHasFrame();
    static void setHasFrame(bool on);
    static int getWindowStatus();
    static void setWindowStatus(int status);
    static bool getShowWizard();
    static void setShowWizard(bool on);
    static int getWizardWaitTime();
    static void setWizardWaitTime(int seconds);
    static QString getLoginLicence();
    static bool getShowBitRate();
    static void setShowBitRate(bool on);
    static bool getForbidChange();
    static void setForbidChange(bool on);
    static bool getCloseAllTourVideo();
    static void setCloseAllTourVideo(bool on);
    static bool getAutoCapture();
    static void setAutoCapture(bool on);
    static int getAutoCaptureTime();
    static void setAutoCaptureTime(int seconds);
    static int getDiscardAlarmInfoTime();
    static void setDiscardAlarmInfoTime(int seconds);
    static bool getShowVistrelHelp();
    static int getModifyIpStart();
    static void setModifyIpStart(int value);
    static int getModifyIpEnd();
    static void setModifyIpEnd(int value);
    static LoginInfo getLoginInfo();
    // Writes Login/username, Login/password and Login/type; the per-user
    // accessors move to the new user's folder at once.
    static void setLoginInfo(const QString &userName, const QString &password, int loginType);
    static bool getAutoLogin();
    static void setAutoLogin(bool on);
    static bool getSavePassword();
    static void setSavePassword(bool on);
    static QString getLanguage();
    // Writes the key only; the program locale stays until the next start.
    static void setLanguage(const QString &language);
    static bool getShowAlarmTips();
    static void setShowAlarmTips(bool on);
    static bool getAutoRealPlay();
    static void setAutoRealPlay(bool on);
    static bool getAutoConnectDevice();
    static void setAutoConnectDevice(bool on);
    static int getLogsNumType();
    static void setLogsNumType(int index);

    // Alarm switches (does the event callback pass the alarm type on) and
    // alarm sound switches, by alarm type.
    static bool getVideoLoss();
    static void setVideoLoss(bool on);
    static bool getSoundVL();
    static void setSoundVL(bool on);
    static bool getIOAlarm();
    static void setIOAlarm(bool on);
    static bool getSoundIOAlarm();
    static void setSoundIOAlarm(bool on);
    static bool getMotionDetect();
    static void setMotionDetect(bool on);
    static bool getSoundMD();
    static void setSoundMD(bool on);
    static bool getVAalarm();
    static void setVAalarm(bool on);
    static bool getSoundVA();
    static void setSoundVA(bool on);
    static bool getBlindDetect();
    static void setBlindDetect(bool on);
    static bool getSoundBD();
    static void setSoundBD(bool on);
    static bool getDiskFull();
    static void setDiskFull(bool on);
    static bool getSoundDF();
    static void setSoundDF(bool on);
    static bool getDiskError();
    static void setDiskError(bool on);
    static bool getSoundDE();
    static void setSoundDE(bool on);
    static bool getHumanDetect();
    static void setHumanDetect(bool on);
    static bool getSoundHumanDetect();
    static void setSoundHumanDetect(bool on);
    static bool getFaceDetect();
    static void setFaceDetect(bool on);
    static bool getSoundFD();
    static void setSoundFD(bool on);

    static bool getAlarmRecord();
    static void setAlarmRecord(bool on);
    static int getPreRecordTime();
    static void setPreRecordTime(int seconds);
    static QString getCloudRegisterUrl();
    static QString getCloudUrl();
    static QString getCloudName();
    static QString getDefaultVendor();
    static QString getDefaultPort();
    static QString getDefaultUser();
    static QString getDefaultPwd();
    // The alarm list limit: set by loading (program-wide System/MaxAlarmInfoNum,
    // unbounded), by getMaxAlarmInfoNum and by setMaxAlarmInfoNum. Reads no file.
    static int getCachedMaxAlarmInfoNum();
    static int getOneWndTourTime();
    // 3 to 10 seconds; other stored values read as 6.
    static int getSearchDeviceTime();

    // ---- Derived interface values ----
    static float getScale();
    static float getZoomFactor();
    static float getScreenWidthRatio();
    static float getScreenHeightRatio();
    static QLocale getLocale();
    // Sets the program locale from a language name ("English", "SimpChinese",
    // "Portugal", ...; any other name gives English). Case-sensitive.
    static void applyLanguageLocale(const QString &language);
    // The locale a language name stands for (no side effect).
    static QLocale localeForLanguage(const QString &language);

    // ---- Program-wide keys read on every call ----
    // 1 to 7; 0 or less reads as 1, 7 or more as 7.
    static int getFluencyLevel();
    static void setFluencyLevel(int level);
    static int getPlaybackDownFormat();
    static void setPlaybackDownFormat(int format);
    static int getRecordFormat();
    static void setRecordFormat(int format);
    static bool getAutoSyncSystemTime();
    static void setAutoSyncSystemTime(bool on);
    static QString getAlarmSet();
    // Never read from the file: empty until the setter ran in this run.
    static QString getAlarmID();
    static void setAlarmID(const QString &id);
    static QString getAlarmAddress();
    static void setAlarmAddress(const QString &address);
    // The key that enciphers remembered passwords (Security/LoginPasswordKey,
    // hexadecimal); never logged.
    static QByteArray getPasswordKey();

    // ---- Per-user keys read on every call ----
    // 0 or less reads as 30000; also updates the cached alarm list limit.
    static int getMaxAlarmInfoNum();
    static void setMaxAlarmInfoNum(int count);
    // Empty means the user's folder + "/platePicture" (created when missing).
    static QString getPlatePicturePath();
    static void setPlatePicturePath(const QString &path);
    // Empty means the user's folder + "/log" (created when missing).
    static QString getLogExportPath();
    static void setLogExportPath(const QString &path);
    static int getDiskReserveSpace();
    static void setDiskReserveSpace(int value);
    static int getFilePacketTime();
    static void setFilePacketTime(int minutes);
    static bool getOverWrite();
    static void setOverWrite(bool on);
    static int getAlarmRecordDelayTime();
    static void setAlarmRecordDelayTime(int seconds);
    static QString getDiskNo();
    static void setDiskNo(const QString &disks);

    // The user's incConfig folder, created (with parents) when missing.
    static QString getIncConfigPath();
};
