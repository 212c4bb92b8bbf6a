// Version facts of Vistrel and Skedra from version.txt in the application
// folder, and the update check: about one second after start and then every
// ten minutes the update service is asked (by the library) whether a
// newer version exists; the updater Rilmor is started when the operator
// accepts the update.
//
// Threads: the checks run on the object's own thread; their answers reach the
// object on the GUI thread through a queued signal, and only the GUI thread
// writes the update record and the update flag. Read them on the GUI thread.
#pragma once

#include "AppVersionRecord.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CAppVersionInfo : public QThread
{
    Q_OBJECT

public:
    // Created on first use (reads the version file and starts the checks).
    static CAppVersionInfo *Instance();
    static void UnInstance();

    // Reads the version file; the checks start with start().
    CAppVersionInfo();
    ~CAppVersionInfo() override;

    const AppVersionRecord &versionInfo() const;
    const AppVersionRecord &skedraVersionInfo() const;
    const AppVersionRecord &updateInfo() const;
    bool hasVersionFile() const;
    bool isUpdateAvailable() const;

    // One update check on the calling thread (the GUI thread); returns
    // whether an update is available.
    bool checkUpdate();
    // Starts the updater when an update is available; true when it started.
    bool startUpdate();

    // The five numbers of a version text "V1.2.3.4.5" (0s with fewer than five parts).
    static void parseVersion(const QString &text, quint32 numbers[5]);
    // The text the update service is asked with.
    static QByteArray requestText(const quint32 numbers[5]);
    // One periodic check as the checking thread runs it: asks the service and
    // hands the answer to the object's thread.
    void pollOnce();

Q_SIGNALS:
    void rilmord(bool found);
    // Internal: a periodic check's answer, delivered queued to the object's thread.
    void updateChecked(AppVersionRecord update, bool found);

protected:
    void run() override;

private:
    void onUpdateChecked(const AppVersionRecord &update, bool found);
    // Asks the service; fills *update from the answer.
    bool queryUpdate(AppVersionRecord *update) const;
    void stopPolling();

    static CAppVersionInfo *s_instance;

    AppVersionRecord m_program;
    AppVersionRecord m_update;
    AppVersionRecord m_skedra;
    bool m_hasVersionFile = false;
    bool m_updateAvailable = false;

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = true;
};
