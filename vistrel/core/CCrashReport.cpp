/*
 * Prepares crash reporting in advance and finishes it inside the crash. install builds the
 * reporter's argument vector in static storage; reportCrash then copies the text into a fixed
 * buffer, writes a line to standard error and starts the reporter. g_argv holds bare pointers into
 * g_reporter, g_arguments and g_reportText, so changing those byte arrays after install would
 * leave it dangling.
 */
#include "CCrashReport.h"

#include "core/AppVersionRecord.h"
#include "platform/CAppFolder.h"
#include "platform/CCrashHandler.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <unistd.h>

namespace {

// Counts the arguments after the reporter's path; g_argv has two more slots, for that path and the
// closing null.
constexpr int kArgumentCount = 7;
constexpr std::size_t kReportSize = 128;

// Stable storage for the reporter's argv: filled at install, read in the handler.
QList<QByteArray> g_arguments;
QByteArray g_reporter;
char *g_argv[kArgumentCount + 2] = {};
char g_reportText[kReportSize];

void writeDebug(const char *text)
{
    const std::size_t length = std::strlen(text);
    // write may be called from a signal handler, which the buffered stdio functions may not.
    if (::write(STDERR_FILENO, text, length) < 0)
        return;
}

} // namespace

QString CCrashReport::reporterPath()
{
    return CAppFolder::FilePath(QStringLiteral("Fallwick"));
}

bool CCrashReport::install(const QString &programPath, const QString &applicationName, const AppVersionRecord &record)
{
    g_arguments = { programPath.toLocal8Bit(), applicationName.toLocal8Bit(), QByteArrayLiteral("20"),
        record.versionText.toLocal8Bit(), QByteArray::number(record.version[4]),
        record.releaseDate.isValid() ? record.releaseDate.toString(QStringLiteral("yyyyMMdd")).toLatin1()
                                     : QByteArray() };
    g_reporter = reporterPath().toLocal8Bit();
    g_argv[0] = g_reporter.data();
    // Fills slots 1 to 6; slot 7 is the report text. The pointers are taken once the list is
    // complete, since a later change could move the bytes.
    for (int i = 0; i < g_arguments.size(); ++i)
        g_argv[i + 1] = g_arguments[i].data();
    g_reportText[0] = '\0';
    g_argv[kArgumentCount] = g_reportText;
    g_argv[kArgumentCount + 1] = nullptr;

    const QByteArray dump = CAppFolder::FilePath(QStringLiteral("CrashDumpFile.dmp")).toLocal8Bit();
    return CCrashHandler::install(dump.constData(), &CCrashReport::reportCrash);
}

void CCrashReport::reportCrash(const char *text)
{
    if (!g_argv[0])
        return;
    // A null text counts as empty, and one of 200 characters is cut to 127 so that the terminator
    // fits.
    std::size_t length = text ? std::strlen(text) : 0;
    if (length >= kReportSize)
        length = kReportSize - 1;
    if (length)
        std::memcpy(g_reportText, text, length);
    g_reportText[length] = '\0';

    writeDebug("App ");
    writeDebug(g_argv[2]);
    writeDebug(" Crashed, Report Error ");
    writeDebug(g_reportText);
    writeDebug("\n");
    CCrashHandler::spawnDetached(g_argv[0], g_argv);
}
