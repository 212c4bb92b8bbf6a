// The record settings page (function id 8): the local recorder's reserve
// space, file length, overwrite rule and disks, and the recording plan of
// each of the 256 live-view windows ("All" sets them all).
//
// "Apply" and "Restore Default" take the form's values on the GUI thread and
// run the library calls on the page's worker thread while the page is
// disabled; results come back through queued signals. Apply writes the plan
// of the shown window (all 256 for "All"); Restore Default turns off the
// plans of every window. The destructor waits for a running worker.
//
// Besides the mounted volumes the page offers the default disk (see
// defaultDisk), which a first start chooses. A volume mounted while the page
// is hidden is offered when it is shown again. A refused Apply leaves the
// page showing the settings in force.
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CDropWidget.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>

class CVistrelThread;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

class CRecordSettings : public CDropWidget
{
    Q_OBJECT

public:
    explicit CRecordSettings(QWidget *parent = nullptr);
    ~CRecordSettings() override;

    static constexpr int kWindowCount = 256;
    // The key of the "All" entry.
    static constexpr int kAllWindows = -1;

    QComboBox *windowList() const { return comboBoxWindow; }
    QCheckBox *enableBox() const { return m_ckbEnable; }
    QTimeEdit *startEdit() const { return m_teStart; }
    QTimeEdit *endEdit() const { return m_teEnd; }
    QSpinBox *reserveSpace() const { return m_sbLeaveSpace; }
    QSpinBox *packageTime() const { return m_sbPackageTime; }
    QLabel *reserveSpaceLabel() const { return labelReseveSpace; }
    QLabel *packetTimeLabel() const { return labelPacketTime; }
    QRadioButton *stopRecording() const { return m_rbStopRec; }
    QRadioButton *overwrite() const { return m_rbRecover; }
    const std::map<QString, QCheckBox *> &diskBoxes() const { return m_diskBoxes; }
    QToolButton *applyButton() const { return m_btnApply; }
    QToolButton *defaultButton() const { return m_btnDefault; }
    // The folder recordings go below when the user has chosen no disk: the
    // application folder when he can write in it, else his videos folder;
    // never "/". Ends in "/"; empty when neither can take a folder.
    static QString defaultDisk(const QString &appFolder);
    static QString defaultDisk();
    // At the first start of the logged-in user (his config.ini holds no disk
    // list yet) the library's disk list becomes the default disk.
    static void offerDefaultDisk();
    // What "Restore Default" does once the operator said "Yes".
    void startRestoreDefault();

public Q_SLOTS:
    void onCurrentWindow(int index);
    void onApply();
    void onDefault();
    void onCheckEveryDay(int state);
    void onSaveSucess();
    void onSaveError(QString strError);
    void onEnableAllWindow(bool bEnable);

Q_SIGNALS:
    void SaveSucess();
    void SaveError(QString strError);
    void enableAllWindows(bool enable);
    // Restore Default has written; the GUI thread shows the result.
    void defaultsRestored();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the buttons take from the form for the worker.
    struct FormValues
    {
        int begin = 0;
        int end = 0;
        bool enable = false;
        bool everyDay = true;
        bool days[7] = { true, true, true, true, true, true, true }; // Monday first
        int leaveSpace = 0;
        int packageTime = 0;
        bool cover = true;
        QStringList disks;
    };

    void buildForm();
    void buildDiskBoxes();
    void loadStorageSettings();
    void startWorker(bool restoreDefault);
    void onDefaultsRestored();
    Tesra_WndRecordSchedule &plan(int key);

    static int workerProc(void *page);
    void applySettings();
    void restoreDefaults();
    // What the page tells when the library answers `result` for a save.
    static QString notSavedText(int result);
    // A disk's free MiB beyond the reserve and the margin the library wants
    // beyond it before it starts a recording there; short when it has no more.
    struct ShortRoom
    {
        qint64 marginMiB = 0;
        int floorMiB = 0;
        bool isShort = false;
    };
    static ShortRoom shortRoom(const QString &disk, int reserveMiB);

    std::map<QString, QCheckBox *> m_diskBoxes;
    std::map<int, Tesra_WndRecordSchedule> m_plans;
    int m_currentWindow = 0;
    bool m_isDefault = false;
    FormValues m_values;
    // Set by the GUI thread before the worker starts, cleared by the worker
    // once it no longer touches the plans.
    std::atomic<bool> m_working { false };
    // Written by the worker before it signals the defaults restored.
    QString m_defaultsError;
    CVistrelThread *m_saveThread = nullptr;

    QComboBox *comboBoxWindow = nullptr;
    QCheckBox *m_ckbEnable = nullptr;
    QCheckBox *m_ckbEveryDay = nullptr;
    QCheckBox *m_dayBoxes[7] = {}; // Monday first
    QFrame *m_weekFrame = nullptr;
    QTimeEdit *m_teStart = nullptr;
    QTimeEdit *m_teEnd = nullptr;
    QSpinBox *m_sbLeaveSpace = nullptr;
    QSpinBox *m_sbPackageTime = nullptr;
    QLabel *labelReseveSpace = nullptr;
    QLabel *labelPacketTime = nullptr;
    QRadioButton *m_rbStopRec = nullptr;
    QRadioButton *m_rbRecover = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_diskGroup = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnDefault = nullptr;
};
