// The device list file "<yyyyMMdd_hhmmss>_Device.xml": every device of the
// client with its group, address, account and enciphered password, to carry
// the list to another installation. The device manager page's "BackUp" and
// "Import" buttons call exportDevices and importDevices.
//
// Both run on the GUI thread, show their outcome as a toast and let the event
// loop run once per device, so the page stays live during a long list (a
// caller must not delete itself from an event handled meanwhile).
//
// The file dialogs go through a seam: tests set a function that answers with
// a path (empty: the operator cancelled); a null function restores the
// toolkit's dialogs, which start in the home folder.
#pragma once

#include <QString>

#include <functional>

class QDateTime;
class QWidget;

class CDeviceListFile
{
public:
    enum Result {
        Cancelled = 0, // a dialog was cancelled: nothing done, no message
        Succeeded = 1, // exported, or every device of the file added
        Partial = 2, // imported, but some devices were refused
        Failed = -1, // export: the file could not be written
        NotAList = -2, // import: no DeviceManager root (missing, unreadable or foreign file); no message
        LimitReached = -3, // import: the client holds 1000 devices; the rest of the file was not read
    };

    struct Report
    {
        int result = Cancelled;
        QString path; // the file chosen
        int devices = 0; // Device elements read (import)
        int added = 0; // devices the import added
        QString message; // the toast shown; empty when none
    };

    // (parent, caption, initial path, filter) -> the chosen path, empty when cancelled.
    using FileDialog = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    static void setSaveFileDialog(FileDialog dialog);
    static void setOpenFileDialog(FileDialog dialog);

    // Asks for a file and writes the list to it; returns a Result.
    static int exportDevices(QWidget *parent = nullptr, Report *report = nullptr);
    // Asks for a file and adds its devices; returns a Result.
    static int importDevices(QWidget *parent = nullptr, Report *report = nullptr);

    // The same without the dialogs.
    static int exportToFile(const QString &path, Report *report = nullptr);
    static int importFromFile(const QString &path, Report *report = nullptr);

    // "yyyyMMdd_hhmmss_Device.xml" for that local time.
    static QString proposedFileName(const QDateTime &now);
};
