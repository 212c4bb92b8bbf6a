// Vistrel's start-up timeline as the start-up benchmark reads it: with
// --quit-at-login the program ends once the login dialog has painted and the
// set-up behind it is done, on the offscreen platform and on an X server
// alike, and the file holds the milestones in the order the program passes
// them.
#include "CXvfbDisplay.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Mark
{
    QByteArray name;
    qint64 bootNs = 0;
};

std::vector<Mark> readTimeline(const QString &path)
{
    std::vector<Mark> marks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return marks;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() == 3)
            marks.push_back({ fields[0], fields[1].toLongLong() });
    }
    return marks;
}

// Runs Vistrel --quit-at-login on a fresh application folder on `platform`;
// the timeline's marks, empty when the program failed. `users` receives the
// users database the first run left.
std::vector<Mark> runToLogin(const QString &platform, QByteArray *users)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    if (!home.isValid() || !runtime.isValid())
        return {};
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = TestPaths::AppDir() + QLatin1Char('/') + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, home.filePath(QLatin1String(item)));
    }
    const QString timeline = runtime.filePath(QStringLiteral("timeline.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("TESRA_STARTUP_TIMELINE"), timeline);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess vistrel;
    vistrel.setProcessEnvironment(environment);
    vistrel.start(TestPaths::AppDir() + QStringLiteral("/Vistrel"), { QStringLiteral("--quit-at-login") });
    if (!vistrel.waitForFinished(120000) || vistrel.exitStatus() != QProcess::NormalExit || vistrel.exitCode() != 0)
        return {};
    QFile database(home.filePath(QStringLiteral("data/users/users.db")));
    if (database.open(QIODevice::ReadOnly))
        *users = database.readAll();
    return readTimeline(timeline);
}

void expectMilestonesInOrder(const std::vector<Mark> &marks)
{
    ASSERT_FALSE(marks.empty()) << "Vistrel failed or wrote no timeline";
    EXPECT_EQ(marks.front().name, "process-start");
    std::vector<QByteArray> names;
    for (size_t i = 1; i < marks.size(); ++i) {
        names.push_back(marks[i].name);
        EXPECT_GE(marks[i].bootNs, marks[i - 1].bootNs) << marks[i].name.constData();
    }
    // The facade and the client library are made behind the painted dialog.
    const std::vector<QByteArray> expected = { "libraries-loaded", "main", "application", "crash-report", "settings",
        "translations", "skin", "fonts", "single-instance", "login-built", "login-painted", "client-init-begin",
        "client-init", "models", "library", "exit-begin", "facade-closed", "exit-end" };
    EXPECT_EQ(names, expected);
}

} // namespace

// The set-up made behind the dialog still happens when the operator leaves at
// the log-in: the first run's users database holds the administrator.
TEST(StartupTimeline, OffscreenTheProgramEndsAtTheDialogsFirstPaint)
{
    QByteArray users;
    expectMilestonesInOrder(runToLogin(QStringLiteral("offscreen"), &users));
    EXPECT_TRUE(users.contains("admin")) << "no administrator in the first run's users database";
    EXPECT_TRUE(users.contains("pbkdf2-sha256$"));
}

TEST(StartupTimeline, OnAnXServerTheProgramEndsAtTheDialogsFirstPaint)
{
    QString why;
    if (!CXvfbDisplay::Ensure(why))
        GTEST_SKIP() << why.toStdString();
    QByteArray users;
    expectMilestonesInOrder(runToLogin(QStringLiteral("xcb"), &users));
}
