// A host that returns from main without shutting the library down: the
// program ends cleanly, whatever the library still holds (threads, stores,
// logged-in devices, a live stream).
#include "CDevsimFixture.h"
#include "CSilentDiscovery.h"
#include "CTestHost.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Given both to the simulated device and to the host's command line; the log-in needs them to be
// equal.
constexpr const char *kPassword = "cam-pw";

// The host's live view, and whether it leaks its application object.
struct ExitHostKind
{
    bool live;
    bool leak;
};

struct ExitWithoutUnInit : ::testing::TestWithParam<ExitHostKind>
{
    CTempHome home;
    CSilentDiscovery silent;
    CDevsimFixture sim;

    void SetUp() override
    {
        // Written before the host program starts. Automatic connection is off, so the device
        // log-in is the one the host asks for itself.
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
    // The address and port are known only once the simulator has started.
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    // The order is the one exit-host reads: address, port, password, then the optional words.
    QStringList arguments { QString::fromStdString(d.address), QString::number(d.port), kPassword };
    if (GetParam().live)
        arguments << QStringLiteral("live");
    if (GetParam().leak)
        arguments << QStringLiteral("leak");
    std::string output;
    const int status = RunProgram(TestPaths::BuildFile(EXIT_HOST_PATH), arguments, std::chrono::seconds(60), &output);
    // Checked first, since -1 is no wait status that the macros below could take apart.
    ASSERT_NE(status, -1) << "the host did not end";
    // The host prints this just before it returns from main, so a failure with the word present
    // lies in the ending, not in the start.
    EXPECT_NE(output.find("online"), std::string::npos) << output;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExitWithoutUnInit,
    ::testing::Values(ExitHostKind { false, false }, ExitHostKind { true, false }, ExitHostKind { true, true }),
    [](const ::testing::TestParamInfo<ExitHostKind> &info) {
        // The leak is tested first, because the leaking case has a live view too and would
        // otherwise get the same name as the second case.
        return std::string(info.param.leak ? "LeakedWithLiveView" : info.param.live ? "WithLiveView" : "LoggedIn");
    });
