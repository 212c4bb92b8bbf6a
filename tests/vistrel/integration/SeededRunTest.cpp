// What scripts/run does after building: vistrel_seed prepares a fresh
// application folder through the C interface, and Vistrel started on it logs
// the operator in by itself and logs in to the simulated device.
#include "CDevsimFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

QProcessEnvironment environmentFor(const QString &home, const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

} // namespace

TEST(SeededRun, VistrelStartsLoggedInAndLogsInToTheSeededDevice)
{
    CDevsimFixture sim;
    std::string error;
    const QJsonObject device { { "address", "127.0.0.2" }, { "serial", "SEED-1" }, { "analogChannels", 2 } };
    ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
    const CDevsimFixture::Device &simDevice = sim.Devices().at(0);
    ASSERT_EQ(simDevice.address, "127.0.0.2");

    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    QProcess seed;
    seed.setProcessEnvironment(environmentFor(home.path(), runtime.path()));
    seed.start(QStringLiteral(TESRA_SEED),
        { QStringLiteral("--home"), home.path(), QStringLiteral("--devices"), QStringLiteral("1"),
            QStringLiteral("--first"), QStringLiteral("2"), QStringLiteral("--port"), QString::number(simDevice.port),
            QStringLiteral("--channels"), QStringLiteral("2") });
    ASSERT_TRUE(seed.waitForFinished(60000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().constData();
    EXPECT_TRUE(seed.readAllStandardOutput().contains("ready (2 windows)"));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/users/admin/preview.xml"))));

    // As scripts/run links them: the skin, sounds and translations.
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = QStringLiteral(TESRA_TEST_APP_DIR "/") + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, home.filePath(QLatin1String(item)));
    }
    QProcess vistrel;
    vistrel.setProcessEnvironment(environmentFor(home.path(), runtime.path()));
    vistrel.start(QStringLiteral(TESRA_TEST_APP_DIR "/Vistrel"), {});
    ASSERT_TRUE(vistrel.waitForStarted());
    // Devices are logged in to only after the operator's automatic log-in.
    QJsonArray logins;
    QElapsedTimer clock;
    clock.start();
    while (logins.isEmpty() && clock.elapsed() < 60000 && vistrel.state() == QProcess::Running) {
        QThread::msleep(100); // another process: only its effects can be watched
        logins = sim.Received(0, "login");
    }
    EXPECT_EQ(vistrel.state(), QProcess::Running) << vistrel.readAllStandardError().constData();
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(logins.at(0).toObject().value("user").toString(), QStringLiteral("admin"));
    vistrel.kill();
    vistrel.waitForFinished();
}
