// What the settings store's source files share: the cache, the alarm keys
// and the INI access helpers. Nothing outside the store includes this.
#pragma once

#include "CMainIni.h"

#include "platform/CIniFile.h"

#include <QLocale>
#include <QSize>
#include <QString>

#include <atomic>

namespace MainIniPrivate {

const int kDefaultMaxAlarmInfoNum = 30000;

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

extern const char *const kAlarmKeys[AlarmKeyCount];

// Sound files kept only to be written back; emptied when they name no file.
enum SoundFileKey { SoundFileMD, SoundFileVL, SoundFileBD, SoundFileIOAlarm, SoundFileVAalarm, SoundFileCount };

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

Cache &cache();
// The cache, loaded first when it is not.
Cache &loaded();

CIniFile appIni();
CIniFile userIni();
QString key(const char *name);
void writeBool(const char *name, bool value);
void writeInt(const char *name, int value);
void writeString(const char *name, const QString &value);
void writeUserInt(const char *name, int value);

} // namespace MainIniPrivate
