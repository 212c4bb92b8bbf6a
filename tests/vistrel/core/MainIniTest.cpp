/*
 * Drives the static settings store CMainIni against real files in a temporary home and a faked
 * screen. A test writes config.ini, calls loadData and compares the getters with expected values;
 * after a setter or saveData it reads the file again through a separate CIniFile, so memory and
 * disk are checked apart. The store is static and outlives a single test, so loadData has to
 * follow a change of the screen or of a cached key before the getters are asked. Other keys are
 * read from their file at each call, and the tests of those change the file without a reload.
 */
#include "CTestHost.h"
#include "core/CMainIni.h"
#include "platform/CIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <functional>

namespace {

// Makes missing parent folders first, which the per-user files below data/ need, and replaces any
// earlier content. The text is complete on disk when the function returns, because the QFile
// closes as it leaves scope. A failed ASSERT_TRUE leaves only this function: the calling test runs
// on, marked as failed.
void WriteFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Each case: a fresh application folder, a 1440 x 900 screen unless the case
// says otherwise, and the store loaded from whatever the case writes.
class MainIniTest : public ::testing::Test
{
protected:
    // This size gives scale 1.0, so a test that sets no other screen and no custom zoom sees
    // unscaled sizes.
    void SetUp() override { SetScreen(1440, 900); }
    // The override is static state of CMainIni and would otherwise stay in force for whichever
    // test runs next in the same program.
    void TearDown() override { CMainIni::clearScreenOverride(); }

    // The caption height acts on the font sizes: at 22 they come out as configured, at 26 smaller,
    // as ScaledSizesAndFonts shows.
    static void SetScreen(int w, int h, int caption = 22)
    {
        CMainIni::ScreenMetrics m;
        m.width = w;
        m.height = h;
        m.captionHeight = caption;
        CMainIni::setScreenOverride(m);
    }
    void WriteConfig(const QByteArray &text) { WriteFile(home.FilePath("config.ini"), text); }
    // Builds a new object at each call, so a check made after a setter does not depend on an
    // object created before the write.
    CIniFile Config() const { return CIniFile(home.FilePath("config.ini")); }

    // As a fixture member it is built before SetUp and destroyed after TearDown, once for each
    // test, so no file passes from one test to the next.
    CTempHome home;
};

} // namespace

TEST_F(MainIniTest, DefaultsWithoutAnyFile)
{
    // The temporary home comes with a config.ini, as this assertion requires. It has to go before
    // loadData, so that the values below come from the code's defaults and not from a file.
    ASSERT_TRUE(QFile::remove(home.FilePath("config.ini")));
    CMainIni::loadData();
    const struct
    {
        const char *name;
        // Wrapping the result in a QVariant lets one table hold bool, int, float, string and size
        // getters. The lambda delays the call until the loop runs, after the whole table has been
        // built.
        std::function<QVariant()> get;
        QVariant expected;
    } cases[] = {
        { "showTheme", [] { return QVariant(CMainIni::getShowTheme()); }, true },
        { "theme", [] { return QVariant(CMainIni::getTheme()); }, QStringLiteral("default") },
        { "font", [] { return QVariant(CMainIni::getFont()); }, QStringLiteral("Microsoft YaHei") },
        { "fontSize", [] { return QVariant(CMainIni::getFontSize()); }, 10 },
        { "customZoom", [] { return QVariant(CMainIni::getCustomZoom()); }, false },
        { "zoomMultiple", [] { return QVariant(CMainIni::getZoomMultiple()); }, 0 },
        { "fnButton", [] { return QVariant(CMainIni::getMainTabBarFunctionButtonSize()); }, 100 },
        { "fnIcon", [] { return QVariant(CMainIni::getMainTabBarFunctionButtonIconSize()); }, 40 },
        { "mainArc", [] { return QVariant(CMainIni::getVistrelMainWidgetArcR()); }, 10 },
        { "titleArc", [] { return QVariant(CMainIni::getBoxDialogTitleArcR()); }, 10 },
        { "titleHeight", [] { return QVariant(CMainIni::getBoxDialogTitleHeight()); }, 35 },
        { "titleFont", [] { return QVariant(CMainIni::getBoxDialogTitleTextFontSize()); }, 11 },
        { "windowSize", [] { return QVariant(CMainIni::getWindowSize()); }, QSize(0, 0) },
        { "minimumSize", [] { return QVariant(CMainIni::getMinimumSize()); }, QSize(1080, 720) },
        { "hasFrame", [] { return QVariant(CMainIni::getHasFrame()); }, false },
        { "windowStatus", [] { return QVariant(CMainIni::getWindowStatus()); }, 0 },
        { "showWizard", [] { return QVariant(CMainIni::getShowWizard()); }, true },
        { "wizardWait", [] { return QVariant(CMainIni::getWizardWaitTime()); }, 10 },
        { "licence", [] { return QVariant(CMainIni::getLoginLicence()); }, QString() },
        { "bitRate", [] { return QVariant(CMainIni::getShowBitRate()); }, false },
        { "forbidChange", [] { return QVariant(CMainIni::getForbidChange()); }, false },
        { "closeTour", [] { return QVariant(CMainIni::getCloseAllTourVideo()); }, true },
        { "autoCapture", [] { return QVariant(CMainIni::getAutoCapture()); }, false },
        { "captureTime", [] { return QVariant(CMainIni::getAutoCaptureTime()); }, 60 },
        { "discard", [] { return QVariant(CMainIni::getDiscardAlarmInfoTime()); }, 300 },
        { "help", [] { return QVariant(CMainIni::getShowVistrelHelp()); }, true },
        { "ipStart", [] { return QVariant(CMainIni::getModifyIpStart()); }, 101 },
        { "ipEnd", [] { return QVariant(CMainIni::getModifyIpEnd()); }, 255 },
        { "user", [] { return QVariant(CMainIni::getLoginInfo().userName); }, QStringLiteral("admin") },
        { "password", [] { return QVariant(CMainIni::getLoginInfo().password); }, QString() },
        { "loginType", [] { return QVariant(CMainIni::getLoginInfo().loginType); }, 0 },
        { "autoLogin", [] { return QVariant(CMainIni::getAutoLogin()); }, false },
        { "savePassword", [] { return QVariant(CMainIni::getSavePassword()); }, false },
        { "language", [] { return QVariant(CMainIni::getLanguage()); }, QLocale::system().name() },
        { "alarmTips", [] { return QVariant(CMainIni::getShowAlarmTips()); }, true },
        { "autoRealPlay", [] { return QVariant(CMainIni::getAutoRealPlay()); }, false },
        { "autoConnect", [] { return QVariant(CMainIni::getAutoConnectDevice()); }, true },
        { "logsNum", [] { return QVariant(CMainIni::getLogsNumType()); }, 0 },
        { "videoLoss", [] { return QVariant(CMainIni::getVideoLoss()); }, false },
        { "soundFD", [] { return QVariant(CMainIni::getSoundFD()); }, false },
        { "alarmRecord", [] { return QVariant(CMainIni::getAlarmRecord()); }, false },
        { "preRecord", [] { return QVariant(CMainIni::getPreRecordTime()); }, 0 },
        { "cloudName", [] { return QVariant(CMainIni::getCloudName()); }, QStringLiteral("CloudID") },
        { "vendor", [] { return QVariant(CMainIni::getDefaultVendor()); }, QStringLiteral("Zelk") },
        { "port", [] { return QVariant(CMainIni::getDefaultPort()); }, QStringLiteral("34567") },
        { "defUser", [] { return QVariant(CMainIni::getDefaultUser()); }, QStringLiteral("admin") },
        { "defPwd", [] { return QVariant(CMainIni::getDefaultPwd()); }, QString() },
        { "alarmLimit", [] { return QVariant(CMainIni::getCachedMaxAlarmInfoNum()); }, 30000 },
        { "tourTime", [] { return QVariant(CMainIni::getOneWndTourTime()); }, 5 },
        { "searchTime", [] { return QVariant(CMainIni::getSearchDeviceTime()); }, 6 },
        { "scale", [] { return QVariant(CMainIni::getScale()); }, 1.0f },
        { "fluency", [] { return QVariant(CMainIni::getFluencyLevel()); }, 4 },
        { "downFormat", [] { return QVariant(CMainIni::getPlaybackDownFormat()); }, 0 },
        { "recordFormat", [] { return QVariant(CMainIni::getRecordFormat()); }, 0 },
        { "syncTime", [] { return QVariant(CMainIni::getAutoSyncSystemTime()); }, true },
        { "alarmSet", [] { return QVariant(CMainIni::getAlarmSet()); }, QString() },
        { "maxAlarm", [] { return QVariant(CMainIni::getMaxAlarmInfoNum()); }, 30000 },
        { "reserve", [] { return QVariant(CMainIni::getDiskReserveSpace()); }, 5 },
        { "packet", [] { return QVariant(CMainIni::getFilePacketTime()); }, 60 },
        { "overWrite", [] { return QVariant(CMainIni::getOverWrite()); }, true },
        { "delay", [] { return QVariant(CMainIni::getAlarmRecordDelayTime()); }, 10 },
        { "diskNo", [] { return QVariant(CMainIni::getDiskNo()); }, QString() },
    };
    // Row order matters for one pair: getMaxAlarmInfoNum replaces the cached alarm limit, so the
    // alarmLimit row stands before maxAlarm and still sees the value that loadData left. EXPECT
    // instead of ASSERT lets the loop report all wrong defaults in one run.
    for (const auto &c : cases)
        EXPECT_EQ(c.get(), c.expected) << c.name;
    // Checked after the whole table has run, so it covers the load and each getter called in the
    // loop.
    EXPECT_FALSE(QFile::exists(home.FilePath("config.ini"))) << "reading must not create the file";
    // Only a non-empty default is required, so the address itself can change without touching this
    // test.
    EXPECT_TRUE(CMainIni::getCloudUrl().size() > 0);

    // The per-user folders default below data/users/admin and are created.
    const QString user = home.FilePath("data/users/admin");
    // The folder is named after the default login, user admin with login type 0. Another name or
    // type moves these paths, as the two login tests further down show.
    EXPECT_EQ(CMainIni::getPlatePicturePath(), user + "/platePicture");
    EXPECT_EQ(CMainIni::getLogExportPath(), user + "/log");
    EXPECT_EQ(CMainIni::getIncConfigPath(), user + "/incConfig");
    for (const char *folder : { "platePicture", "log", "incConfig" })
        EXPECT_TRUE(QFileInfo(user + "/" + folder).isDir()) << folder;
}

// Shows that numbers out of range are not all treated alike: the search time and the per-user
// alarm limit fall back to their default, the fluency level moves to the nearest bound, and the
// program-wide alarm limit is taken as it stands.
TEST_F(MainIniTest, BoundsOfReadValues)
{
    const struct
    {
        const char *text;
        // 3 to 10 is accepted, both ends included. Anything else gives the default 6 and not the
        // nearest bound: 2 reads as 6, not 3, and 11 as 6, not 10. Text that is no number is
        // handled the same way.
        int expected;
    } searchTimes[] = { { "2", 6 }, { "3", 3 }, { "10", 10 }, { "11", 6 }, { "x", 6 } };
    for (const auto &c : searchTimes) {
        // Written as raw text, since SetInt could not store the row with "x".
        WriteConfig(QByteArray("[Local]\nSearchDeviceTime=") + c.text + "\n");
        CMainIni::loadData();
        EXPECT_EQ(CMainIni::getSearchDeviceTime(), c.expected) << c.text;
    }

    const struct
    {
        int stored;
        // The level is held within 1 to 7: -5 and 0 read as 1, 9 reads as 7, and the bounds
        // themselves pass unchanged.
        int expected;
    } fluency[] = { { 0, 1 }, { -5, 1 }, { 7, 7 }, { 9, 7 }, { 4, 4 }, { 1, 1 } };
    for (const auto &c : fluency) {
        // No loadData follows, because the getter reads this key from the file each time it is
        // called.
        ASSERT_TRUE(Config().SetInt("Local/FluencyLevel", c.stored));
        EXPECT_EQ(CMainIni::getFluencyLevel(), c.expected) << c.stored;
    }

    // Per-user alarm limit: 0 or less reads as 30000 and becomes the cached limit.
    WriteConfig("[System]\nMaxAlarmInfoNum=0\n");
    CMainIni::loadData();
    EXPECT_EQ(CMainIni::getCachedMaxAlarmInfoNum(), 0) << "the program-wide value is taken unbounded";
    // The config.ini just written has no Login section, so the per-user file is that of the
    // default user admin.
    const QString userConfig = home.FilePath("data/users/admin/config.ini");
    const struct
    {
        const char *text;
        int expected;
    } perUser[] = { { "0", 30000 }, { "-1", 30000 }, { "500", 500 } };
    for (const auto &c : perUser) {
        WriteFile(userConfig, QByteArray("[System]\nMaxAlarmInfoNum=") + c.text + "\n");
        // This call must come before the next line, since it is the getter that reads the per-user
        // file and replaces the cached limit. In the first row the cached value goes from 0 to
        // 30000, in the last from 30000 to 500, without a loadData in between.
        EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), c.expected) << c.text;
        EXPECT_EQ(CMainIni::getCachedMaxAlarmInfoNum(), c.expected) << c.text;
    }
}

// Separates the two kinds of key. Theme is held from loadData on and ignores later changes of the
// file, while FluencyLevel follows the file at once. A setter changes memory and file in the same
// call.
TEST_F(MainIniTest, CacheIsReadOnceAndSettersWriteAtOnce)
{
    WriteConfig("[gui]\nTHEME=dark\nForbidChange=true\n[Local]\nFluencyLevel=2\n");
    CMainIni::loadData();
    EXPECT_EQ(CMainIni::getTheme(), "dark") << "section and key names are case-insensitive";
    EXPECT_TRUE(CMainIni::getForbidChange());

    // Another program changes the file: cached keys keep the loaded value,
    // per-call keys see the change.
    ASSERT_TRUE(Config().SetString("GUI/theme", "blue"));
    ASSERT_TRUE(Config().SetInt("Local/FluencyLevel", 5));
    EXPECT_EQ(CMainIni::getTheme(), "dark");
    EXPECT_EQ(CMainIni::getFluencyLevel(), 5);

    CMainIni::setShowWizard(false);
    CMainIni::setModifyIpEnd(200);
    EXPECT_FALSE(CMainIni::getShowWizard());
    // The default passed here is the opposite of the expected value, so a key that was never
    // written would fail the check instead of passing by chance.
    EXPECT_FALSE(Config().Bool("GUI/showwizard", true));
    EXPECT_EQ(Config().Int("ModifyIp/EndIp"), 200);
    // Memory still holds "dark" at this point. A setter that wrote the whole cache back would have
    // overwritten the other program's "blue".
    EXPECT_EQ(Config().String("GUI/theme"), "blue") << "a setter touches only its own key";

    // AlarmID and AlarmAddress are never read from the file.
    ASSERT_TRUE(Config().SetString("AlarmGlobal/AlarmID", "7"));
    // The file says 7, yet the getter answers with the empty text: these two values come from
    // their setters. The address is nevertheless written to the file, as the last check shows.
    EXPECT_EQ(CMainIni::getAlarmID(), QString());
    CMainIni::setAlarmID("9");
    CMainIni::setAlarmAddress("10.0.0.9");
    EXPECT_EQ(CMainIni::getAlarmID(), "9");
    EXPECT_EQ(CMainIni::getAlarmAddress(), "10.0.0.9");
    EXPECT_EQ(Config().String("AlarmGlobal/AlarmAddress"), "10.0.0.9");
}

// Follows one configuration through load, save and a second load. saveData writes the cached keys
// back with what loading made of them, so the file may differ from what was read: the zoom level
// is replaced and the path of a missing sound file emptied.
TEST_F(MainIniTest, SaveWritesCachedKeysBackAndKeepsOthers)
{
    const QString sound = home.FilePath("motion.wav");
    // The file has to exist, or saveData would clear its key as it does for SoundFileVL. Four
    // bytes of content are enough for the path to be kept.
    WriteFile(sound, "RIFF");
    // True and false alternate over the four sound flags, so a save that mixed up neighbouring
    // keys would show.
    WriteConfig("[GUI]\nDiscardAlarmInfoTime=120\nAutoCaptureTime=45\nZoomMultiple=4\n"
                "[AlarmGlobal]\nSoundMD=true\nSoundBD=false\nSoundFD=true\nSoundDF=false\n"
                "SoundFileMD="
        + sound.toUtf8()
        + "\nSoundFileVL=/no/such/file.wav\n"
          "[Skedra]\nRunStatus=5\n");
    // Without CustomZoom the level follows the screen: 2560 x 1440 gives level 2, which replaces
    // the stored 4 in memory and, after saveData, in the file.
    SetScreen(2560, 1440);
    CMainIni::loadData();
    EXPECT_EQ(CMainIni::getZoomMultiple(), 2) << "the computed level replaces the stored one";
    CMainIni::saveData();

    const CIniFile ini = Config();
    EXPECT_EQ(ini.Int("GUI/DiscardAlarmInfoTime"), 120);
    EXPECT_EQ(ini.Int("GUI/AutoCaptureTime"), 45);
    EXPECT_TRUE(ini.Bool("AlarmGlobal/SoundMD"));
    EXPECT_TRUE(ini.Bool("AlarmGlobal/SoundFD"));
    // With true as the default, these two checks also prove that a false flag is written out and
    // not left away.
    EXPECT_FALSE(ini.Bool("AlarmGlobal/SoundBD", true));
    EXPECT_FALSE(ini.Bool("AlarmGlobal/SoundDF", true));
    EXPECT_EQ(ini.Int("GUI/ZoomMultiple"), 2);
    EXPECT_EQ(ini.String("AlarmGlobal/SoundFileMD"), sound);
    // The default "x" would come back if the key were gone, so the key stays in the file with an
    // empty value.
    EXPECT_EQ(ini.String("AlarmGlobal/SoundFileVL", "x"), QString()) << "a missing sound file is cleared";
    EXPECT_EQ(ini.Int("Skedra/RunStatus"), 5) << "keys of other programs survive";

    // The next start reads the same values.
    CMainIni::loadData();
    // These values now come from the file that saveData wrote, which closes the circle.
    EXPECT_EQ(CMainIni::getDiscardAlarmInfoTime(), 120);
    EXPECT_TRUE(CMainIni::getSoundMD());
    EXPECT_TRUE(CMainIni::getSoundFD());
}

// The per-user keys live in the config.ini of whoever is logged in. setLoginInfo changes that file
// for the accessors at once, with no loadData in between, and writes the name and password to the
// program-wide file.
TEST_F(MainIniTest, LoginMovesThePerUserFile)
{
    CMainIni::loadData();
    // The folder and file of the default user need not exist beforehand: the setter creates both.
    CMainIni::setDiskReserveSpace(9);
    EXPECT_TRUE(QFile::exists(home.FilePath("data/users/admin/config.ini")));

    // The password text is stored exactly as passed in. The last argument is the login type, where
    // 0 selects data/users and 1 selects data/cloudusers.
    CMainIni::setLoginInfo("alice", "ABCDEF0123456789", 0);
    EXPECT_EQ(Config().String("Login/username"), "alice");
    EXPECT_EQ(Config().String("Login/password"), "ABCDEF0123456789");
    EXPECT_EQ(CMainIni::getLoginInfo().userName, "alice");
    EXPECT_EQ(CMainIni::getDiskReserveSpace(), 5) << "alice's own file, still without the key";
    // The value holds a comma and has to come back as one string, through the file as well as
    // through the accessor.
    CMainIni::setDiskNo("/mnt/rec1,/mnt/rec2");
    EXPECT_EQ(CIniFile(home.FilePath("data/users/alice/config.ini")).String("Skedra/DiskNo"), "/mnt/rec1,/mnt/rec2");
    EXPECT_EQ(CMainIni::getDiskNo(), "/mnt/rec1,/mnt/rec2");
}

TEST_F(MainIniTest, ACloudAccountKeepsItsKeysInTheCloudUsersFolder)
{
    // A local and a cloud account of one name: each has its own file.
    WriteFile(home.FilePath("data/users/carol/config.ini"), "[System]\nMaxAlarmInfoNum=500\n");
    // The two limits differ so that the number read tells which file was used. 60000 also lies
    // above the default of 30000, which shows that the default is no upper bound.
    WriteFile(home.FilePath("data/cloudusers/carol/config.ini"), "[System]\nMaxAlarmInfoNum=60000\n");

    // Remembered from the last run.
    WriteConfig("[Login]\nusername=carol\ntype=1\n");
    // Here the name and type come from config.ini and not from setLoginInfo, so loading alone must
    // already select the cloud folder.
    CMainIni::loadData();
    EXPECT_EQ(CMainIni::userFolder(), home.FilePath("data/cloudusers/carol"));
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 60000);
    EXPECT_EQ(CMainIni::getLogExportPath(), home.FilePath("data/cloudusers/carol/log"));
    CMainIni::setDiskReserveSpace(9);
    EXPECT_EQ(CIniFile(home.FilePath("data/cloudusers/carol/config.ini")).Int("Skedra/DiskReserveSpace"), 9);
    // The local account of the same name must not receive the key as well.
    EXPECT_FALSE(CIniFile(home.FilePath("data/users/carol/config.ini")).Contains("Skedra/DiskReserveSpace"));

    // A log-in moves the accessors at once, both ways.
    CMainIni::setLoginInfo("carol", QString(), 0);
    // Name and password are the same in both log-ins, so the type alone decides between 500 and
    // 60000.
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 500);
    CMainIni::setLoginInfo("carol", QString(), 1);
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 60000);
    EXPECT_EQ(CMainIni::getIncConfigPath(), home.FilePath("data/cloudusers/carol/incConfig"));
}

// A level stands for a quarter step: scale = 1 + level x 0.25, so level 3 gives 1.75 and level 10
// gives 3.5. With CustomZoom=true the stored level counts, otherwise the screen decides and a
// stored level is ignored, as in the second row.
TEST_F(MainIniTest, ScaleTable)
{
    const struct
    {
        int width, height;
        const char *config;
        float scale;
        // The screen rows fit the smaller of width / 1440 and height / 900, rounded down to a
        // quarter. For 2880 x 1799 that is 1.9989, hence 1.75; for 1920 x 1080 it is 1.2, hence
        // 1.0. 3840 x 2160 has 2.4 but gives 2.0, and screens smaller than 1440 x 900, even 0 x 0,
        // stay at 1.0. A custom level can go beyond 2.0.
        int level;
    } cases[] = {
        { 1920, 1080, "", 1.0f, 0 },
        { 2560, 1440, "[GUI]\nZoomMultiple=4\n", 1.5f, 2 },
        { 3840, 2160, "", 2.0f, 4 },
        { 1800, 1125, "", 1.25f, 1 },
        { 3200, 1600, "", 1.75f, 3 },
        { 2880, 1799, "", 1.75f, 3 },
        { 1280, 720, "", 1.0f, 0 },
        { 0, 0, "", 1.0f, 0 },
        { 1920, 1080, "[GUI]\nCustomZoom=true\nZoomMultiple=3\n", 1.75f, 3 },
        { 800, 600, "[GUI]\nCustomZoom=true\nZoomMultiple=10\n", 3.5f, 10 },
    };
    for (const auto &c : cases) {
        SetScreen(c.width, c.height);
        WriteConfig(c.config);
        CMainIni::loadData();
        EXPECT_FLOAT_EQ(CMainIni::getScale(), c.scale) << c.width << "x" << c.height << " " << c.config;
        EXPECT_FLOAT_EQ(CMainIni::getZoomFactor(), c.scale);
        EXPECT_EQ(CMainIni::getZoomMultiple(), c.level) << c.width << "x" << c.height;
    }
    SetScreen(1920, 1080);
    WriteConfig("");
    CMainIni::loadData();
    // The ratios are not rounded to quarter steps: 1920 / 1440 = 1.3333 and 1080 / 900 = 1.2,
    // although the scale on this screen is 1.0. The tolerance allows for the shortened literal.
    EXPECT_NEAR(CMainIni::getScreenWidthRatio(), 1.3333f, 1e-4);
    EXPECT_NEAR(CMainIni::getScreenHeightRatio(), 1.2f, 1e-4);
}

TEST_F(MainIniTest, ScaledSizesAndFonts)
{
    const struct
    {
        int caption;
        const char *config;
        // Scaled values lose their fraction. At level 2 (1.5) the title height 35 becomes 52.5,
        // hence 52, and the title font 11 becomes 16; at level 1 (1.25) the default font size 10
        // becomes 12. A caption of 26 lowers the fonts to 8 and 9 but leaves heights and buttons
        // alone, and a caption of 0 changes nothing.
        int fontSize, titleFont, titleHeight, fnButton, fnIcon;
    } cases[] = {
        { 22, "[GUI]\nFontSize=10\n", 10, 11, 35, 100, 40 },
        { 22, "[GUI]\nCustomZoom=true\nZoomMultiple=2\nFontSize=10\n", 15, 16, 52, 150, 60 },
        { 26, "[GUI]\nFontSize=10\n", 8, 9, 35, 100, 40 },
        { 22, "[GUI]\nCustomZoom=true\nZoomMultiple=1\n", 12, 13, 43, 125, 50 },
        { 0, "[GUI]\nFontSize=10\n", 10, 11, 35, 100, 40 },
    };
    for (const auto &c : cases) {
        // This screen computes to level 0, so any scaling in the table comes from CustomZoom.
        SetScreen(1440, 900, c.caption);
        WriteConfig(c.config);
        CMainIni::loadData();
        EXPECT_EQ(CMainIni::getFontSize(), c.fontSize) << c.config << " caption " << c.caption;
        EXPECT_EQ(CMainIni::getBoxDialogTitleTextFontSize(), c.titleFont) << c.config;
        EXPECT_EQ(CMainIni::getBoxDialogTitleHeight(), c.titleHeight) << c.config;
        EXPECT_EQ(CMainIni::getMainTabBarFunctionButtonSize(), c.fnButton) << c.config;
        EXPECT_EQ(CMainIni::getMainTabBarFunctionButtonIconSize(), c.fnIcon) << c.config;
        EXPECT_EQ(CMainIni::getBoxDialogTitleArcR(), 10) << "radii are not scaled";
    }
}

// Sizes in the file are unscaled and are multiplied by the scale when read, then fitted to the
// screen.
TEST_F(MainIniTest, WindowAndMinimumSizes)
{
    const struct
    {
        int width, height;
        const char *config;
        // In the first row 1600 x 1000 at 1.25 would be 2000 x 1250 and is cut to the screen,
        // while the minimum 1080 x 720 grows to 1350 x 900. On 1024 x 768 the minimum width does
        // not fit, and both sides become three quarters of the screen. A fractional width such as
        // 1280.5 reads as 0 without affecting the height.
        QSize window, minimum;
    } cases[] = {
        { 1920, 1080, "[GUI]\nCustomZoom=true\nZoomMultiple=1\nwidth=1600\nheight=1000\n", QSize(1920, 1080),
            QSize(1350, 900) },
        { 2400, 1500, "[GUI]\nCustomZoom=true\nZoomMultiple=1\n", QSize(0, 0), QSize(1350, 900) },
        { 1280, 720, "", QSize(0, 0), QSize(1080, 720) },
        { 1024, 768, "", QSize(0, 0), QSize(768, 576) },
        { 1920, 1080, "[GUI]\nwidth=1280.5\nheight=800\n", QSize(0, 800), QSize(1080, 720) },
    };
    for (const auto &c : cases) {
        SetScreen(c.width, c.height);
        WriteConfig(c.config);
        CMainIni::loadData();
        EXPECT_EQ(CMainIni::getWindowSize(), c.window) << c.width << "x" << c.height << " " << c.config;
        EXPECT_EQ(CMainIni::getMinimumSize(), c.minimum) << c.width << "x" << c.height << " " << c.config;
    }
}

TEST_F(MainIniTest, SavedWindowSizeComesBackAtTheSameScale)
{
    // Large enough that 1600 x 1000 is not cut to the screen, which would hide the rounding tested
    // here.
    SetScreen(2560, 1600);
    WriteConfig("[GUI]\nCustomZoom=true\nZoomMultiple=1\n");
    const struct
    {
        QSize saved;
        // At scale 1.25 a width of 1600 is stored as 1280 and returns as 1600. 1599 / 1.25 is
        // 1279.2, stored as 1279; read back that is 1598.75, hence 1598.
        int storedWidth;
        QSize restored;
    } cases[] = {
        { QSize(1600, 1000), 1280, QSize(1600, 1000) },
        // A width that is no whole number of unscaled pixels is rounded, not
        // stored as a fraction that would read back as 0.
        { QSize(1599, 1000), 1279, QSize(1598, 1000) },
    };
    for (const auto &c : cases) {
        CMainIni::loadData();
        CMainIni::setWindowSize(c.saved);
        // Until the next load the getter returns the exact size that was set; only the reload
        // below shows the rounding.
        EXPECT_EQ(CMainIni::getWindowSize(), c.saved);
        EXPECT_EQ(Config().Int("GUI/width"), c.storedWidth);
        EXPECT_EQ(Config().Int("GUI/height"), 800);
        CMainIni::loadData();
        EXPECT_EQ(CMainIni::getWindowSize(), c.restored);
        CMainIni::saveData();
        // A fraction in the file would read as 0, so a value above 0 is enough to show that a
        // whole number was written.
        EXPECT_EQ(Config().Int("GUI/width") > 0, true) << "saveData keeps whole pixels too";
    }

    CMainIni::setMinimumSize(QSize(900, 600));
    // Unlike the window size, the minimum is not divided by the scale, which would have stored
    // 720.
    EXPECT_EQ(Config().Int("GUI/minimizewidth"), 900) << "the minimum is stored as given";
    EXPECT_EQ(CMainIni::getMinimumSize(), QSize(900, 600));
}

// The names must match exactly, including case: "German" gives German, "german" falls back to
// English, as do the empty text and a locale code such as en_US.
TEST_F(MainIniTest, LanguageTable)
{
    const struct
    {
        const char *name;
        // Only the language is compared, so the two Chinese rows do not tell the scripts apart.
        QLocale::Language language;
    } cases[] = {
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
        { "english", QLocale::English },
        { "german", QLocale::English },
        { "en_US", QLocale::English },
        { "", QLocale::English },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMainIni::localeForLanguage(QString::fromUtf8(c.name)).language(), c.language) << c.name;

    // Loading sets the program locale; setLanguage only writes the key.
    WriteConfig("[Local]\nlanguage=German\n");
    CMainIni::loadData();
    EXPECT_EQ(CMainIni::getLocale().language(), QLocale::German);
    CMainIni::setLanguage("French");
    // The locale in force was chosen at the last load, so the new name takes effect with the next
    // loadData.
    EXPECT_EQ(CMainIni::getLocale().language(), QLocale::German);
    EXPECT_EQ(Config().String("Local/language"), "French");
}

// The bound is 255 bytes of UTF-8, not 255 characters. 300 one-byte letters are cut to 255, and 86
// letters of three bytes to 85, which is 85 x 3 = 255 bytes.
TEST_F(MainIniTest, FontNameKeepsItsTextWithinTheByteBound)
{
    const QString cjk = QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91"); // 4 CJK letters
    const struct
    {
        QString stored;
        QString expected;
    } cases[] = {
        { QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans") },
        { cjk, cjk },
        { QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a')) },
        // 86 three-byte letters are 258 bytes: cut whole letters, never a half.
        { cjk.left(1).repeated(86), cjk.left(1).repeated(85) },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Config().SetString("GUI/Font", c.stored));
        CMainIni::loadData();
        EXPECT_EQ(CMainIni::getFont(), c.expected) << c.stored.size();
    }
}
