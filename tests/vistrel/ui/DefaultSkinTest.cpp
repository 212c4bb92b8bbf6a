// The default skin, sounds, translations and version file the build writes
// next to the programs: complete, loadable, consistent with the code.
#include "SkinTestHome.h"
#include "TestPaths.h"
#include "platform/CIniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMovie>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <iterator>

namespace {

// Set during static initialisation, before a test has made the application object, so AppDir()
// must work without one.
const QString kAppDir = TestPaths::AppDir();

// The order matters: the image test pairs each folder with the scale at the same index.
const char *const kFolders[] = { "default", "default_1.25", "default_1.5", "default_1.75", "default_2.0" };

// Paths start with a slash because they are appended directly to a folder name.
const char *const kImages[] = {
    "/icons/vistrel.png",
    "/icons/information.png",
    "/icons/warning.png",
    "/icons/question.png",
    "/icons/NormalFalseEye.png",
    "/icons/NormalTrueEye.png",
    "/icons/sys_cls.png",
    "/buttons/sys_cls.png",
    "/buttons/sys_min.png",
    "/buttons/sys_max.png",
    "/buttons/sys_normal.png",
    "/buttons/skin.png",
    "/buttons/sys_help.png",
    "/buttons/tab_close.png",
    "/buttons/update.png",
    "/buttons/arrowdown.png",
    "/buttons/Home.png",
    "/buttons/Monitor.png",
    "/buttons/PlayBack.png",
    "/buttons/DeviceManager.png",
    "/buttons/RecordSettings.png",
    "/buttons/Log.png",
    "/buttons/TourConfig.png",
    "/buttons/SystemConfig.png",
    "/buttons/AlarmInfo.png",
    "/buttons/DeviceConfig.png",
    "/buttons/AlarmConfig.png",
    "/buttons/UserManager.png",
    "/buttons/Backup.png",
    "/buttons/decoder.png",
    "/buttons/BatchUpgrade.png",
    "/buttons/Skedra.png",
    "/buttons/Map.png",
    "/logos/logo.png",
    "/logos/logoout.png",
    "/logos/logo_top_login.png",
    "/logos/logo_top_main.png",
    "/icons/Group.png",
    "/icons/DVR_Disconnected.png",
    "/icons/DVR_Connected.png",
    "/icons/IPC_Disconnected.png",
    "/icons/IPC_Connected.png",
    "/icons/IPC_RealPlayed.png",
    "/icons/Channel_Disconnected.png",
    "/icons/Channel_Connected.png",
    "/icons/Channel_NoSource.png",
    "/icons/View.png",
};

} // namespace

TEST(DefaultSkin, EveryImageInEveryScaleFolder)
{
    EnsureTestApplication();
    // Must run parallel to kFolders, and the loop's 5 must match the length of both.
    const qreal scales[] = { 1.0, 1.25, 1.5, 1.75, 2.0 };
    for (int f = 0; f < 5; ++f) {
        const QString folder = kAppDir + "/skin/" + kFolders[f];
        for (const char *image : kImages) {
            // QImage is null for a missing file as well as for one it cannot decode, so one check
            // covers both. The checks do not stop the test, so a single run lists every bad
            // picture.
            const QImage picture(folder + image);
            EXPECT_FALSE(picture.isNull()) << qPrintable(folder) << image;
            EXPECT_TRUE(picture.hasAlphaChannel()) << image;
        }
        // The message box icon is drawn for its shown size at this scale.
        EXPECT_EQ(QImage(folder + "/icons/warning.png").width(), qRound(32 * scales[f])) << kFolders[f];
        for (const char *gif : { "/image/loading_124_124.gif", "/image/loading_64_64.gif", "/image/loading_32_32.gif",
                 "/image/alarmtip.gif" }) {
            QMovie movie(folder + gif);
            EXPECT_TRUE(movie.isValid()) << qPrintable(folder) << gif;
            // More than one frame is required, since a still picture would load as a valid movie
            // but not animate.
            EXPECT_GT(movie.frameCount(), 1) << gif;
            ASSERT_TRUE(movie.jumpToFrame(0)) << gif;
            EXPECT_FALSE(movie.currentImage().isNull()) << gif;
        }
        QMovie loading(folder + "/image/loading_124_124.gif");
        // A movie has no current picture until a frame is decoded, so the jump must come before
        // the width is read.
        loading.jumpToFrame(0);
        // For example, 124 x 1.25 = 155 and 124 x 1.75 = 217.
        EXPECT_EQ(loading.currentImage().width(), qRound(124 * scales[f])) << kFolders[f];
        // The home page's tiles: the button takes the normal picture's size.
        for (const char *tile : { "Monitor", "DeviceManager", "PlayBack", "RecordSettings", "Log", "AlarmInfo",
                 "DeviceConfig", "AlarmConfig", "TourConfig", "UserManager", "SystemConfig", "Map", "decoder", "Backup",
                 "BatchUpgrade", "Skedra" }) {
            for (const char *state : { "_normal.png", "_press.png", "_dis.png" }) {
                const QImage picture(folder + "/buttons/" + tile + state);
                // A missing file also fails here, as a null image is 0 x 0. At 1.25 the expected
                // size is 175 x 125.
                EXPECT_EQ(picture.size(), QSize(qRound(140 * scales[f]), qRound(100 * scales[f])))
                    << kFolders[f] << " " << tile << state;
            }
        }
    }
}

// The device configuration window's function buttons: the icon file and the
// three state pictures whose normal one sets the button's size. Two of them
// share the home page's tiles; the others are drawn 100 x 100 at scale 1.
TEST(DefaultSkin, DeviceConfigButtonPictures)
{
    EnsureTestApplication();
    // Sizes are for scale 1 and are multiplied by the level's scale below. They apply to the state
    // pictures only; the icon file's own size is not checked.
    const struct
    {
        const char *icon;
        const char *name;
        QSize size;
    } buttons[] = {
        { "SystemConfig.png", "SystemConfig", { 140, 100 } },
        { "Network.png", "Network", { 100, 100 } },
        { "EncodeConfig.png", "EncodeConfig", { 100, 100 } },
        { "CameraParam.png", "CameraParam", { 100, 100 } },
        { "OutputMode.png", "OutputMode", { 100, 100 } },
        { "PTZConfig.png", "PTZConfig", { 100, 100 } },
        { "VersionInfo.png", "VersionInfo", { 100, 100 } },
        { "VideoDetect.png", "VideoDetect", { 100, 100 } },
        { "ExceptionHandling.png", "ExceptionHandling", { 100, 100 } },
        { "AlarmInfoVideoAnalyse.png", "AlarmInfoVideoAnalyse", { 100, 100 } },
        { "HumanMotionDetect.png", "HumanMotionDetect", { 100, 100 } },
        { "CarShapeDetect.png", "CarShapeDetect", { 100, 100 } },
        { "FaceMotionDetect.png", "FaceMotionDetect", { 100, 100 } },
        { "LicensePlateDetect.png", "LicensePlateDetect", { 100, 100 } },
        { "AlarmIn.png", "AlarmIn", { 100, 100 } },
        { "AlarmOut.png", "AlarmOut", { 100, 100 } },
        { "DiskManager.png", "DiskManager", { 100, 100 } },
        { "RecordSettings.png", "RecordSettings", { 140, 100 } },
        { "Pictures.png", "Pictures", { 100, 100 } },
        { "DigitalChannel.png", "DigitalChannel", { 100, 100 } },
        { "ChannelMode.png", "ChannelMode", { 100, 100 } },
        { "ChannelStatus.png", "ChannelStatus", { 100, 100 } },
        { "DeviceUserManager.png", "DeviceUserManager", { 100, 100 } },
        { "Default.png", "Default", { 100, 100 } },
        { "MoreFunction.png", "MoreFunction", { 100, 100 } },
        { "AIBOX.png", "AIBOX", { 100, 100 } },
    };
    // Only the smallest and the largest scale are checked here.
    const struct
    {
        const char *folder;
        qreal scale;
    } levels[] = { { "default", 1.0 }, { "default_2.0", 2.0 } };
    for (const auto &level : levels) {
        const QString folder = kAppDir + "/skin/" + level.folder + "/buttons/";
        // Made anew for each level, so pictures are compared only within one folder.
        QSet<QByteArray> looks;
        for (const auto &button : buttons) {
            const QImage icon(folder + button.icon);
            // Stops the test, because the pixels of a null image cannot be read below.
            ASSERT_FALSE(icon.isNull()) << level.folder << " " << button.icon;
            EXPECT_TRUE(icon.hasAlphaChannel()) << button.icon;
            // Every function has its own picture, not a copy of another's.
            const QImage flat = icon.convertToFormat(QImage::Format_ARGB32);
            // The key is the raw pixels, copied into the byte array. Converting to one format
            // first lets two equal pictures match even if their files store colours differently,
            // and at 4 bytes a pixel the rows have no padding to disturb the comparison.
            looks.insert(QByteArray(reinterpret_cast<const char *>(flat.constBits()), flat.sizeInBytes()));
            for (const char *state : { "_normal.png", "_press.png", "_dis.png" }) {
                const QImage picture(folder + button.name + state);
                // QSize times a factor rounds to whole pixels, so 140 x 100 at scale 2 must be 280
                // x 200.
                EXPECT_EQ(picture.size(), button.size * level.scale) << level.folder << " " << button.name << state;
            }
        }
        // The set drops repeats, so two equal icons among the 26 would leave 25. A new row in the
        // table needs a picture of its own.
        EXPECT_EQ(looks.size(), static_cast<qsizetype>(std::size(buttons))) << level.folder;
    }
}

TEST(DefaultSkin, ColoursAndStyleSheetResolve)
{
    CSkinTestHome home(true);
    // The skin has to be loaded before the colours and the style sheet are asked for below.
    loadSkin();
    // Dark blue is taken as the answer for an index without a colour of its own, so a skin colour
    // of exactly this value would fail too.
    const QColor fallback(0, 0, 128);
    for (int index = 0; index <= 39; ++index) {
        // Indexes 1, 6, 7 and 8 are exempt, which leaves 36 of the 40 to check.
        if (index == 1 || (index >= 6 && index <= 8))
            continue;
        EXPECT_NE(skinColor(index), fallback) << "index " << index << " has its own colour";
    }

    for (const char *folder : kFolders) {
        QFile file(kAppDir + "/skin/" + folder + "/style.ss");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << folder;
        QString sheet = QString::fromLatin1(file.readAll());
        // Checked on the file as written, before any replacement, so pixel sizes must already be
        // plain numbers in each scale's sheet.
        EXPECT_FALSE(sheet.contains("$px(")) << folder;
        // Replaces the path marks in the string itself, so the checks below see the changed sheet.
        applySkinPath(sheet);
        EXPECT_FALSE(sheet.contains("@skinpath")) << folder;
        // Every "#Name" left is an object-name selector (after a type name),
        // never a colour name the skin lacks.
        static const QRegularExpression colour(QStringLiteral("[:\\s]#(?![0-9A-Fa-f]{6}\\b)([A-Za-z]\\w*)"));
        // The pattern wants a colon or white space before the #, then a name starting with a
        // letter that is not six hex digits. "color: #Title" is reported, while "QLabel#Title" and
        // "#A0B1C2" are not. A short "#fff" would be reported too, so colours must be written with
        // six digits.
        for (auto it = colour.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Adds a failure without stopping, so one run names each unresolved colour in every
            // folder.
            ADD_FAILURE() << folder << ": unresolved colour #" << qPrintable(m.captured(1));
        }
    }
    EXPECT_TRUE(skinStyleSheet().contains("CommonToolButton"));
}

TEST(DefaultSkin, AlarmSoundsAreWaveFiles)
{
    // Eleven sounds in three languages make 33 files; a new sound needs a file in each language
    // folder.
    for (const char *name : { "lost", "outAlarm", "motion", "analyze", "cover", "diskfull", "diskerror", "humanDetect",
             "facedetect", "videoAnalyse", "blurCheck" }) {
        for (const char *language : { "English", "SimpChinese", "Portugues(Br)" }) {
            QFile file(kAppDir + "/sound/" + language + "/" + name + ".wav");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language << "/" << name;
            const QByteArray head = file.read(44);
            // Bytes 4 to 7 hold the RIFF size and are skipped. "WAVE" sits at 8 and "fmt " at 12,
            // and the blank after "fmt" belongs to the tag, so the format block must come first in
            // the file.
            EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ") << name;
            EXPECT_GT(file.size(), 16000) << name << " lasts well over half a second";
        }
    }
}

TEST(DefaultSkin, TranslationsAndVersionFile)
{
    EnsureTestApplication();
    for (const char *language : { "SimpChinese", "German", "French", "Spanish" }) {
        // A new translator for each language, so each result rests on its own file.
        QTranslator translator;
        EXPECT_TRUE(translator.load(QStringLiteral("%1.qm").arg(language), kAppDir + "/translations")) << language;
    }
    const CIniFile version(kAppDir + "/version.txt");
    EXPECT_TRUE(version.String("info/version").startsWith("V"));
    // Five parts mean exactly four dots, as in V1.2.3.4.5. The V counts as part of the first one.
    EXPECT_EQ(version.String("info/version").split('.').size(), 5);
    // Only the length is checked, so a date with separators added would fail.
    EXPECT_EQ(version.String("info/releasedate").size(), 8);
    EXPECT_EQ(version.String("SkedraInfo/appname"), "Skedra");
}
