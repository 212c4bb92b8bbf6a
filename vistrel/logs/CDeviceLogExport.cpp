/*
 * Writes device log entries to CSV files, one line at a time, for exports that may overlap.
 * start() creates a file with its header and registers a context under a new token; callback()
 * gets that token with each entry, which write() appends, or with a negative result, which goes
 * out as exportResult. One lock guards the token map, and each context has its own for its counter
 * and failure flag. Result -200 ends an export and removes its context before the signal is sent.
 */
#include "CDeviceLogExport.h"

#include "CLogInfoClient.h"
#include "CLogInfoDevice.h"
#include "LogPageKit.h"
#include "core/RecordText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <map>
#include <memory>

namespace {

struct ExportContext
{
    QMutex lock;
    QString path;
    int count = 0;
    // A line the file did not take (a full disk): the export failed.
    bool failed = false;
};

QMutex g_registryLock;
std::map<intptr_t, std::shared_ptr<ExportContext>> g_exports;
intptr_t g_lastToken = 0;

// Returns a shared pointer, so a context stays alive for its user even if finish() takes it out of
// the map meanwhile. An unknown or finished token gives null.
std::shared_ptr<ExportContext> contextOf(intptr_t token)
{
    QMutexLocker locker(&g_registryLock);
    const auto found = g_exports.find(token);
    return found == g_exports.end() ? nullptr : found->second;
}

} // namespace

CDeviceLogExport *CDeviceLogExport::instance()
{
    static CDeviceLogExport registry;
    return &registry;
}

QByteArray CDeviceLogExport::csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << CLogInfoClient::csvField(field);
    return (quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8();
}

intptr_t CDeviceLogExport::start(const QString &folder, const QString &stamp, QString *path)
{
    const QString base = QStringLiteral("%1/Device_Log_%2").arg(folder, stamp);
    // A new file for every export: two exports within one second must not
    // share a file.
    QFile file;
    for (int n = 1; n < 1000; ++n) {
        file.setFileName(n == 1 ? base + QLatin1String(".csv") : QStringLiteral("%1_%2.csv").arg(base).arg(n));
        // NewOnly fails when the name is taken, which makes test and creation one step; the next
        // try then adds _2, _3 and so on up to _999. If the open fails and no such file exists, as
        // with a missing folder, another number would not help and the search ends.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.exists())
            break;
    }
    // Filled in before the failure checks, so the caller also learns which file could not be
    // created.
    if (path)
        *path = file.fileName();
    if (!file.isOpen())
        return 0;
    const QByteArray header = csvLine(
        { QCoreApplication::translate("CLogInfoDevice", "No."), QCoreApplication::translate("CLogInfoDevice", "Time"),
            QCoreApplication::translate("CLogInfoDevice", "UserName"), QStringLiteral("Type"),
            QCoreApplication::translate("CLogInfoDevice", "Remark") });
    // Written through at once: a disk that cannot take it says so here.
    const bool written = file.write(header) == header.size() && file.flush();
    file.close();
    if (!written)
        return 0;

    auto context = std::make_shared<ExportContext>();
    context->path = file.fileName();
    QMutexLocker locker(&g_registryLock);
    // Counting from 1 keeps 0 free to mean failure. Tokens are not reused, so a late callback
    // cannot reach a newer export.
    const intptr_t token = ++g_lastToken;
    g_exports.emplace(token, std::move(context));
    return token;
}

void CDeviceLogExport::finish(intptr_t token)
{
    std::shared_ptr<ExportContext> context;
    {
        QMutexLocker locker(&g_registryLock);
        const auto found = g_exports.find(token);
        if (found == g_exports.end())
            return;
        // Moved out before the erase, so the mutex locked below still exists. `wait` is declared
        // after `context` and therefore unlocks before the context can be destroyed.
        context = std::move(found->second);
        g_exports.erase(found);
    }
    // A line being written by the library's thread ends before the context goes.
    QMutexLocker wait(&context->lock);
}

bool CDeviceLogExport::isRunning(intptr_t token) const
{
    return contextOf(token) != nullptr;
}

void CDeviceLogExport::callback(const Tesra_LogInfo *entry, int result, intptr_t token)
{
    if (!token)
        return;
    if (result < 0) {
        if (!contextOf(token))
            return;
        const std::shared_ptr<ExportContext> context = contextOf(token);
        bool failed = false;
        // The flag has to be read before finish() drops the context. A line lost earlier turns the
        // final result into kWriteFailed; other negative results are passed on unchanged and leave
        // the export registered.
        if (result == -200 && context) {
            QMutexLocker locker(&context->lock);
            failed = context->failed;
        }
        if (result == -200)
            instance()->finish(token);
        Q_EMIT instance()->exportResult(token, failed ? kWriteFailed : result);
        return;
    }
    if (entry)
        instance()->write(token, *entry);
}

void CDeviceLogExport::write(intptr_t token, const Tesra_LogInfo &entry)
{
    const std::shared_ptr<ExportContext> context = contextOf(token);
    if (!context)
        return;
    const CLogInfoDevice::LogText text
        = CLogInfoDevice::parseLogInfo(entry.SubType, entry.Extra, RecordText::text(entry.Text, sizeof entry.Text));
    // Held over both numbering and writing, so the numbers rise in the order of the lines even if
    // callbacks come from several threads.
    QMutexLocker locker(&context->lock);
    const int number = ++context->count;
    QFile file(context->path);
    // A file that cannot be opened or take the line loses it (its number
    // stays used), and the export is told failed at its end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        context->failed = true;
        return;
    }
    const QByteArray line = csvLine({ QString::number(number), LogPageKit::recordTime(entry),
        RecordText::text(entry.DeviceName, sizeof entry.DeviceName), text.type, text.remark });
    if (file.write(line) != line.size() || !file.flush())
        context->failed = true;
}
