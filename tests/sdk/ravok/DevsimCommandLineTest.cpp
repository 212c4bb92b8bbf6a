// devsim as a person uses it from a shell.
#include "CDevsimFixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs a shell command; its standard output and exit status.
std::pair<std::string, int> Shell(const std::string &command)
{
    std::string output;
    // Only standard output goes through the pipe; a command that wants its error text captured has
    // to redirect it.
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return { output, -1 };
    }
    std::array<char, 4096> chunk;
    size_t n;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe or being cut off.
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output.append(chunk.data(), n);
    }
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and gives -1, the same as a pipe that could
    // not be opened.
    return { output, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

} // namespace

TEST(DevsimCommandLineTest, HelpDescribesOptionsAndControl)
{
    const auto [output, status] = Shell("'" + CDevsimFixture::DevsimPath() + "' --help");
    EXPECT_EQ(status, 0);
    EXPECT_NE(output.find("Usage: devsim"), std::string::npos);
    EXPECT_NE(output.find("devsim ctl"), std::string::npos);
    EXPECT_NE(output.find("--free-ports"), std::string::npos);

    // The path is in single quotes so that spaces in it survive the shell. A bad option must give
    // 2, which also tells it apart from a crash, reported as -1.
    EXPECT_EQ(Shell("'" + CDevsimFixture::DevsimPath() + "' --no-such-option 2>/dev/null").second, 2);
}

TEST(DevsimCommandLineTest, CtlTalksToARunningSimulator)
{
    CDevsimFixture sim;
    std::string error;
    ASSERT_TRUE(sim.StartDefault(2, &error)) << error;
    const std::string ctl = "'" + CDevsimFixture::DevsimPath() + "' ctl --port " + std::to_string(sim.ControlPort());

    auto [list, status] = Shell(ctl + " list");
    EXPECT_EQ(status, 0);
    EXPECT_NE(list.find(sim.Devices()[1].serial), std::string::npos);

    auto [alarm, alarmStatus] = Shell(ctl + " alarm device=" + sim.Devices()[1].serial + " channel=2 event=4");
    EXPECT_EQ(alarmStatus, 0);
    // No client has logged in to this simulator, so the alarm is accepted yet reaches nobody.
    EXPECT_NE(alarm.find("\"delivered\": 0"), std::string::npos);

    // Status 1 stands for a request that the running simulator turns down, here an unknown device
    // and an unknown command. The last check expects 2 for the same tool once the simulator has
    // stopped.
    EXPECT_EQ(Shell(ctl + " alarm device=99 2>/dev/null").second, 1);
    EXPECT_EQ(Shell(ctl + " frobnicate device=0").second, 1);
    EXPECT_EQ(Shell(ctl + " drop device=0").second, 0);
    EXPECT_NE(Shell(ctl + " list").first.find("\"online\": false"), std::string::npos);

    // Stop comes before the look at the output, because the closing message is written only as the
    // simulator ends.
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_NE(sim.Output().find("devsim stopped"), std::string::npos);
    EXPECT_EQ(Shell(ctl + " list 2>/dev/null").second, 2);
}

// --record-days moves the first recording of every channel to midnight that
// many days before the last day; 0 records nothing.
TEST(DevsimCommandLineTest, RecordDaysSetsHowFarBackRecordingsReach)
{
    // The fixed end date makes the results independent of today's date. With 5 March 2024 as the
    // last day, one day back begins on 4 March, and the run without the option begins on 3 March,
    // two days back.
    const QJsonObject device { { "channelDefaults",
        QJsonObject { { "recordings", QJsonObject { { "until", "2024-03-05 12:00:00" } } } } } };
    const QJsonObject config { { "devices", QJsonArray { device } } };
    auto firstRecording = [&](const std::vector<std::string> &args) {
        CDevsimFixture sim;
        std::string error;
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a
        // QString cannot do. Each call starts its own simulator, since the option is read from the
        // command line.
        EXPECT_TRUE(sim.Start(config, &error, args)) << error;
        const QJsonObject answer
            = sim.Control(QJsonObject { { "cmd", "recordings" }, { "device", 0 }, { "channel", 1 }, { "most", 1 } });
        const QJsonArray files = answer.value("files").toArray();
        // No files gives a null string, which the case of 0 days compares against.
        return files.isEmpty() ? QString() : files.at(0).toObject().value("begin").toString();
    };
    EXPECT_EQ(firstRecording({}), QStringLiteral("2024-03-03 00:00:00"));
    EXPECT_EQ(firstRecording({ "--record-days", "1" }), QStringLiteral("2024-03-04 00:00:00"));
    EXPECT_EQ(firstRecording({ "--record-days", "0" }), QString());
}
