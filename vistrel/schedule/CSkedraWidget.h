// The record-plan page (function 49): a status row that starts and stops the
// schedule program Skedra and shows its state, and the tabs "Device Set",
// "Disk Set", "Time Set" and "Version" that edit what it records.
//
// Vistrel and Skedra meet only through Skedra/RunStatus of the program-wide
// config.ini (2 started, 3 log-in failed, 4 no record right, 5 running,
// 7 stop asked, 0 ended). Start runs Skedra for the logged-in user through
// CSkedraLauncher (the password on its standard input); stop writes 7 before
// the slot returns. A poll thread reads the key every 50 ms with a fresh read
// of the file and sends the state to the page, queued: every value but 0 and
// 7 shows the running look, which disables the tabs. A value that no running
// Skedra holds to (one killed before it could write 0) shows as 0. While it
// runs (5), Skedra/NoRecordReason, which Skedra writes next to it, says why
// it records nothing (1 no disk chosen in "Disk Set", 2 only the system disk
// offered there, 3 the chosen disks below their reserve; 0 it records), and
// the run text says so after "is running".
//
// The destructor wakes the poll and waits for its thread before deleting it.
#pragma once

#include "ui/CDropWidget.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

class CSkedraDeviceSetWidget;
class CSkedraDiskSetWidget;
class CSkedraTimeSetWidget;
class CSkedraVersionWidget;
class CVistrelThread;
class QLabel;
class QTabWidget;
class QToolButton;

class CSkedraWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CSkedraWidget(QWidget *parent = nullptr);
    ~CSkedraWidget() override;

    // The state texts of a run status: the record text (for record status
    // 0) and the run text.
    static QString recordText(int status);
    static QString runText(int status);
    // The run text with why a running Skedra records nothing.
    static QString runText(int status, int noRecordReason);

    bool isRunningLook() const { return m_running; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    CSkedraDeviceSetWidget *devicePage() const { return m_devicePage; }
    CSkedraDiskSetWidget *diskPage() const { return m_diskPage; }
    CSkedraTimeSetWidget *timePage() const { return m_timePage; }
    CSkedraVersionWidget *versionPage() const { return m_versionPage; }
    QToolButton *runButton() const { return m_runButton; }
    QLabel *runStatusLabel() const { return m_runLabel; }
    QLabel *recordStatusLabel() const { return m_recordLabel; }

Q_SIGNALS:
    void setRecordText(const QString &text);
    void setRunText(const QString &text);
    void setRunStatusStyle(bool running);
    void setRecordStatus(int recordStatus, int runStatus);
    // Skedra/NoRecordReason, before each setRecordStatus of the poll.
    void setNoRecordReason(int reason);

public Q_SLOTS:
    void onSetRunStatus();
    void onSetRunStatusStyle(bool running);
    void onSetWidgetEnableAndVisible(bool running);
    void onSetRecordStatus(int recordStatus, int runStatus);

private:
    static int pollRunStatus(void *page);
    void pollLoop();
    QString configPath() const;
    // The program name Skedra's single-instance lock carries.
    static QString skedraName();

    CVistrelThread *m_pollThread = nullptr;
    std::atomic<bool> m_stopPoll { false };
    QMutex m_pollLock;
    QWaitCondition m_pollWake;
    QTabWidget *m_tabWidget = nullptr;
    CSkedraDeviceSetWidget *m_devicePage = nullptr;
    CSkedraDiskSetWidget *m_diskPage = nullptr;
    CSkedraTimeSetWidget *m_timePage = nullptr;
    CSkedraVersionWidget *m_versionPage = nullptr;
    QToolButton *m_runButton = nullptr;
    QLabel *m_recordLabel = nullptr;
    QLabel *m_runLabel = nullptr;
    bool m_running = false;
    int m_noRecordReason = 0;
};
