// A host that returns from main without shutting the library down: the
// program ends cleanly, whatever the library still holds (threads, stores,
// logged-in devices, a live stream).
#include "CDevsimFixture.h"
#include "CSilentDiscovery.h"
#include "CTestHost.h"
#include "TestPaths.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr const char *kPassword = "cam-pw";

struct ExitWithoutUnInit : ::testing::TestWithParam<bool>
{
    CTempHome home;
    CSilentDiscovery silent;
    CDevsimFixture sim;

    void SetUp() override
    {
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[Local]\nautoConnectDevice=false\n[LanSearch]\nDiscoveryAddresses=%1\n")
                         .arg(silent.List())
                         .toUtf8());
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 1 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
    }
};

} // namespace

TEST_P(ExitWithoutUnInit, TheHostEndsCleanly)
{
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    QStringList arguments { QString::fromStdString(d.address), QString::number(d.port), kPassword };
    if (GetParam())
        arguments << QStringLiteral("live");
    QProcess host;
    host.start(TestPaths::BuildFile(EXIT_HOST_PATH), arguments);
    ASSERT_TRUE(host.waitForFinished(60000)) << "the host did not end";
    const QByteArray output = host.readAllStandardOutput();
    const QByteArray errors = host.readAllStandardError();
    EXPECT_TRUE(output.contains("online")) << output.constData() << errors.constData();
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(host.exitCode(), 0) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExitWithoutUnInit, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "WithLiveView" : "LoggedIn"; });
