// The page host builds a registered root by class name, bound to a device,
// channel and window, and saves its screenshot at the interface scale: over
// the recording stand-in, and over the real library with a simulated device.
#include "CDevsimFixture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The status keeps its -1 when the host never finishes, a value the host itself does not return,
// so no expected status (0, 1 or 2) can match by accident.
struct HostRun
{
    int status = -1;
    QString output;
};

// Runs one host process to its end and blocks meanwhile. Entries of `extra` go in last, so they
// replace inherited variables and even the offscreen platform set here. Giving secrets this way
// keeps them out of the argument list.
HostRun RunHost(const char *program, const QStringList &args, const QProcessEnvironment &extra = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    // The host reports its errors on stderr; merged, they reach `output` and so the message of a
    // failing assertion.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TestPaths::BuildFile(program), args);
    HostRun run;
    // False after a minute, and also when the program could not be started. The second wait lets
    // the killed process end before the QProcess is destroyed; the output stays empty in this
    // case.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    // After a crash the exit code means nothing, so the exit status is looked at first.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Each test gets a fixture object of its own and with it an empty folder, removed with its shots
// when the test ends. File names therefore need to differ only within one test.
class PagehostTest : public ::testing::Test
{
protected:
    QTemporaryDir shots;
};

} // namespace

// No --size is given, so the picture has the probe's own fixed size, 320x180 times the scale:
// 640x360 at 2.0.
TEST_F(PagehostTest, TheStandInHostSavesTheRootAtBothScales)
{
    QSize sizes[2];
    const char *scales[] = { "1.0", "2.0" };
    for (int i = 0; i < 2; ++i) {
        const QString out = shots.filePath(QStringLiteral("probe_%1.png").arg(scales[i]));
        const HostRun run = RunHost(PAGEHOST_STANDIN_PATH,
            { "--root", "CPagehostProbe", "--device", "7", "--channel", "3", "--window", "330", "--scale", scales[i],
                "--out", out });
        ASSERT_EQ(run.status, 0) << run.output.toStdString();
        const QImage shot(out);
        ASSERT_FALSE(shot.isNull()) << scales[i];
        sizes[i] = shot.size();
    }
    EXPECT_EQ(sizes[0], QSize(320, 180));
    EXPECT_EQ(sizes[1], QSize(640, 360));
}

// Status 2 comes from parsing the arguments, before any window exists; status 1 comes later, when
// the device cannot be bound or the root is not registered.
TEST_F(PagehostTest, WrongRequestsSaveNothing)
{
    const QString out = shots.filePath(QStringLiteral("none.png"));
    struct Case
    {
        QStringList args;
        int status;
    };
    // Scales must be quarters from 1 to 2: 1.1 * 4 = 4.4 is not whole, and 3 is out of range. The
    // fourth case lacks --out, and --password is no option of the host.
    const Case cases[] = {
        { { "--root", "CNoSuchRoot", "--out", out }, 1 },
        { { "--root", "CPagehostProbe", "--scale", "1.1", "--out", out }, 2 },
        { { "--root", "CPagehostProbe", "--scale", "3", "--out", out }, 2 },
        { { "--root", "CPagehostProbe" }, 2 },
        { { "--root", "CPagehostProbe", "--out", out, "--password", "x" }, 2 },
        // The stand-in has no devices to reach.
        { { "--root", "CPagehostProbe", "--out", out, "--devsim", "127.0.0.2:34567" }, 1 },
    };
    for (const Case &c : cases) {
        const HostRun run = RunHost(PAGEHOST_STANDIN_PATH, c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n" << run.output.toStdString();
        // All cases share one path, so a picture saved by one would fail the later ones too.
        EXPECT_FALSE(QFile::exists(out)) << c.args.join(' ').toStdString();
    }
    // --list needs neither --root nor --out and returns before a device is bound.
    const HostRun list = RunHost(PAGEHOST_STANDIN_PATH, { "--list" });
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(list.output.contains(QStringLiteral("CPagehostProbe")));
}

// No --device is passed: the host adds the simulated device, waits up to 15 seconds for its login
// and binds the ID it was given. The size shows a quarter step: 320 * 1.25 = 400 and 180 * 1.25 =
// 225.
TEST_F(PagehostTest, TheRealHostBindsTheSimulatedDevice)
{
    CDevsimFixture sim;
    std::string error;
    ASSERT_TRUE(sim.StartDefault(1, &error)) << error;
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    // Only the client user's password is set; the user names and the device password fall back to
    // the host's defaults.
    QProcessEnvironment credentials;
    credentials.insert(QStringLiteral("PAGEHOST_PASSWORD"), QStringLiteral("quast"));
    const QString out = shots.filePath(QStringLiteral("real.png"));
    const HostRun run = RunHost(PAGEHOST_REAL_PATH,
        { "--root", "CPagehostProbe", "--channel", "1", "--scale", "1.25", "--out", out, "--devsim",
            QStringLiteral("%1:%2").arg(QString::fromStdString(d.address)).arg(d.port) },
        credentials);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(400, 225));
    // The picture alone would not prove a connection, so the simulator must have seen a login as
    // well.
    EXPECT_EQ(sim.Received(0, "login").size() >= 1, true);
    sim.Stop();
}

// The TV wall in edit mode with three decoders (one offline, one selected),
// the function bar and the decoder channel dialogs, at both scales.
TEST_F(PagehostTest, TheTvWallRootsShootAtBothScales)
{
    // `size` goes to the host as it stands, since --size is in final pixels and is not multiplied
    // by the scale; `expected` is the same size for the comparison.
    struct Case
    {
        const char *root;
        const char *scale;
        const char *size;
        QSize expected;
    };
    const Case cases[] = {
        { "QTVWallScene", "1.0", "900x450", QSize(900, 450) },
        { "QTVWallScene", "2.0", "1800x900", QSize(1800, 900) },
        { "CDecoderFuncBar", "1.0", "300x52", QSize(300, 52) },
        { "CDecoderFuncBar", "2.0", "600x104", QSize(600, 104) },
        { "CDigiChannelCfgPanel", "1.0", "361x401", QSize(361, 401) },
        { "CDigiChannelCfgPanel", "2.0", "722x802", QSize(722, 802) },
        { "CRemoteChannelCfgPanel", "1.0", "420x300", QSize(420, 300) },
        { "CRemoteChannelCfgPanel", "2.0", "840x600", QSize(840, 600) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.scale);
        const QString out
            = shots.filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(c.root), QLatin1String(c.scale)));
        const HostRun run
            = RunHost(PAGEHOST_STANDIN_PATH, { "--root", c.root, "--scale", c.scale, "--size", c.size, "--out", out });
        ASSERT_EQ(run.status, 0) << run.output.toStdString();
        // RGB32 makes every pixel opaque, so values compare equal to qRgb(), whose alpha is 255.
        const QImage shot = QImage(out).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), c.expected);
        QSet<QRgb> colours;
        // Every second pixel each way is enough for filled areas, but a line one pixel wide on an
        // odd row or column would be missed.
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        }
        // The wall is checked for exact colours, so a changed tile colour must be changed here
        // too; the other roots only need variety.
        if (QLatin1String(c.root) == QLatin1String("QTVWallScene")) {
            EXPECT_TRUE(colours.contains(qRgb(49, 135, 194))); // online tiles
            EXPECT_TRUE(colours.contains(qRgb(127, 127, 127))); // the offline tile
            EXPECT_TRUE(colours.contains(qRgb(0, 0, 0))); // the selected tile's handles
        } else {
            EXPECT_GT(colours.size(), 20); // background, outline and three pictures
        }
    }
}

// The lighting page with four channel panels and the light control dialog,
// at both scales.
TEST_F(PagehostTest, TheLightingRootsShootAtBothScales)
{
    struct Case
    {
        const char *root;
        const char *scale;
        const char *size;
        QSize expected;
    };
    // The page's second size is not twice its first (2600x1500, not 3200x1520), so each row states
    // its own size instead of deriving it from the scale.
    const Case cases[] = {
        { "CBallastConfigWidget", "1.0", "1600x760", QSize(1600, 760) },
        { "CBallastConfigWidget", "2.0", "2600x1500", QSize(2600, 1500) },
        { "CLightControlDialog", "1.0", "629x429", QSize(629, 429) },
        { "CLightControlDialog", "2.0", "1258x858", QSize(1258, 858) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.scale);
        const QString out
            = shots.filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(c.root), QLatin1String(c.scale)));
        const HostRun run
            = RunHost(PAGEHOST_STANDIN_PATH, { "--root", c.root, "--scale", c.scale, "--size", c.size, "--out", out });
        ASSERT_EQ(run.status, 0) << run.output.toStdString();
        const QImage shot = QImage(out).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), c.expected);
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        }
        // The exact background colour shows that the page's own style was applied; the count below
        // rules out a bare background.
        EXPECT_TRUE(colours.contains(qRgb(50, 68, 65))); // the lighting background
        EXPECT_GT(colours.size(), 20); // texts, buttons and fields on it
    }
}
