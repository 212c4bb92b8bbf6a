// The user's and the application's config.ini as a link to a file elsewhere
// or as a named pipe: the library starts, logs in and shuts down without
// blocking, reads neither, and never writes through the link.
#include "CTestHost.h"
#include "TesraLink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as empty, so a target that has vanished fails the comparison
// with its text.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Uses lstat, which looks at the path itself without opening it; opening a pipe to read could
// block for want of a writer.
bool IsFifo(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

TEST(SettingsFiles, ALinkOrAPipeIsNeitherReadNorWrittenByTheLibrary)
{
    EnsureTestApplication();
    struct Case
    {
        const char *name;
        bool userFile;
        bool pipe;
    } cases[] = {
        { "user_link", true, false },
        { "user_pipe", true, true },
        { "application_link", false, false },
        { "application_pipe", false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTempHome home;
        QTemporaryDir outside;
        const QString target = outside.filePath("passwd");
        const QByteArray targetText = "root:x:0:0:root:/root:/bin/bash\n";
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(targetText);
        }
        // The user's folder is made by hand because the file must be in place before the library
        // first starts.
        const QString path
            = home.FilePath(c.userFile ? QStringLiteral("data/users/admin/config.ini") : QStringLiteral("config.ini"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        // Neither mkfifo nor link replaces an existing entry, so any file at the path has to go
        // first.
        QFile::remove(path);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(target, path));

        CEventRecorder events;
        // A library that opened the pipe and blocked would never return. The event wait of 30 s is
        // shorter than the watchdog's 60 s, so a missing event is reported as an ordinary failure.
        RunWithWatchdog(c.name, 60s, [&] {
            ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
            EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), 1);
            EXPECT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 30s));
            // The shut-down saves the user's paths.
            EXPECT_EQ(Tesra_Client_UnInit(), 0);
        });
        if (c.pipe) {
            EXPECT_TRUE(IsFifo(path));
        } else {
            // Saving by renaming a new file over the path would leave the target intact but
            // replace the link, so the link is checked as well.
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
        }
        EXPECT_EQ(ReadAll(target).toStdString(), targetText.toStdString());
        // Finds a temporary or lock file left beside the target, which comparing the target's text
        // would miss.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "passwd" });
    }
}
