// No password reaches a log line: with every category's debug lines switched
// on, the log of a user's log-in, of adding a device with its password and
// logging it in, and of changing the user's password holds none of them.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

// Qt calls a message handler on whichever thread logs, so lines can arrive from several threads
// while the test reads them; each access to g_lines takes this mutex.
QMutex g_linesMutex;
QStringList g_lines;

// qInstallMessageHandler takes a plain function pointer, which cannot carry an object, so the
// lines go to a global list.
void CaptureLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_linesMutex);
    g_lines.append(text);
}

// Every debug line of every category, for the life of the object.
struct LogCapture
{
    QtMessageHandler previous = nullptr;
    LogCapture()
    {
        {
            QMutexLocker lock(&g_linesMutex);
            g_lines.clear();
        }
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        previous = qInstallMessageHandler(&CaptureLine);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList Lines() const
    {
        QMutexLocker lock(&g_linesMutex);
        // The copy is made under the lock, so the caller can walk it while other threads go on
        // logging.
        return g_lines;
    }
};

// Given both to the simulator's account and to the added device, so that the log-in with it
// succeeds.
const char *const kDevicePassword = "Dev!Secret9";

struct LogSecrets : CExportsFixture
{
    CDevsimFixture sim;
    std::unique_ptr<LogCapture> capture;

    void SetUp() override
    {
        const QJsonObject device { { "users",
            QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } } };
        std::string error;
        // A failure here returns before the base SetUp, which is why TearDown asks whether the
        // simulator runs.
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        // Installed before the base SetUp, so lines logged during that are captured too.
        capture = std::make_unique<LogCapture>();
        CExportsFixture::SetUp();
    }
    void TearDown() override
    {
        // The base fixture is torn down while the simulator still runs.
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
        capture.reset();
    }
};

} // namespace

TEST_F(LogSecrets, LogInDeviceAddAndPasswordChangeLogNoPassword)
{
    WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
    LogIn("admin", "quast");
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    const int id
        = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kDevicePassword, 0, "Sim0", 0, 0, 2, 2);
    ASSERT_GT(id, 0);
    // Waiting for a state of 1 or more ensures the device password was used before the lines are
    // read.
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id && e.v[2] >= 1;
        },
        10s));
    EXPECT_EQ(Tesra_Client_EditUser("admin", "admin", "N3w!Secret", -1), 1);

    const QStringList lines = capture->Lines();
    // With no lines the loop below would pass without checking anything.
    EXPECT_FALSE(lines.isEmpty()) << "no debug line was captured";
    for (const QString &line : lines) {
        for (const char *secret : { "quast", kDevicePassword, "N3w!Secret" })
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}
