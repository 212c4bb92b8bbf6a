// The running device log exports. Each export gets its own context (file and
// line counter) under a token that the library hands back to callback() on
// its own thread; callback() looks the token up in a locked registry, so a
// late call for a finished or unknown token is dropped and one export never
// writes into another's file. Lines are UTF-8 CSV with quoted, guarded fields
// and end in "\r\n".
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

struct Tesra_LogInfo;

class CDeviceLogExport : public QObject
{
    Q_OBJECT

public:
    // The one registry; create it on the GUI thread before any export starts.
    static CDeviceLogExport *instance();

    // Creates a new file for an export in folder, named "Device_Log_<stamp>"
    // (with "_2", "_3", ... when that name is taken), writes the header line
    // and registers the export. Returns its token (never 0) and the file's
    // path; 0 when the file cannot be created (the export then writes nothing).
    intptr_t start(const QString &folder, const QString &stamp, QString *path);
    // Forgets an export: later calls for its token are dropped.
    void finish(intptr_t token);
    bool isRunning(intptr_t token) const;

    // What exportResult reports in place of -200 when the file did not take
    // every line (a full disk).
    static constexpr int kWriteFailed = -300;

    // The library's export callback: one entry per call with a count of 1 or
    // more; -100 (no entry in the span) and -200 (complete, or kWriteFailed)
    // are reported through exportResult.
    static void callback(const Tesra_LogInfo *entry, int result, intptr_t token);

    // One CSV line of the given fields, "\r\n" at the end.
    static QByteArray csvLine(const QStringList &fields);

Q_SIGNALS:
    // Emitted on the library's thread; connect queued.
    void exportResult(intptr_t token, int result);

private:
    CDeviceLogExport() = default;
    void write(intptr_t token, const Tesra_LogInfo &entry);
};
