// The "More" page of the device configuration window (function 38): the
// bound recorder's automatic maintenance (reboot day and hour, automatic
// deletion, automatic upgrade; config id 68, 3084 bytes), its firmware
// upgrade from a local file or with the newer version it found online, the
// export and import of its configuration file (config 69 with the file's
// bytes, or 359 and 360 where the device reads and writes a path itself) and
// the export of its channels' logs (config 355, one zip per channel).
//
// Every buffer handed to the library for an export, import or log request is
// a fresh one from the page's request book and stays there until its answer
// has been read: the library fills or reads it on its own thread, and the
// configuration window reads an answer after the page does.
//
// Files the page writes are named from the device's texts reduced to safe
// file names and replace an older file of the same name. The file and
// folder choosers can be replaced for tests (setFileDialogs).
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

struct AUTOMAINTAIN_UPGRADE_RECORD;
class CCheckGroupWidget;
class CLiveRequestBook;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

class COtherToolFunctionConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit COtherToolFunctionConfig(QWidget *parent = nullptr);
    ~COtherToolFunctionConfig() override;

    static constexpr int kConfigId = tesraconfig::kAutoMaintain;
    static constexpr int kLength = tesraconfig::kAutoMaintainLength;
    static constexpr int kExchangeLength = tesraconfig::kExportConfigLength;
    static constexpr int kMaxUpgradePath = 256;
    static constexpr int kMaskChannels = 128;

    // The choosers: an open-file dialog (caption, filter) and a folder dialog
    // (caption), each returning the empty text when cancelled. Empty
    // functions bring back the toolkit's dialogs.
    using OpenFileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
    using FolderDialog = std::function<QString(QWidget *parent, const QString &caption)>;
    static void setFileDialogs(OpenFileDialog openFile, FolderDialog folder);

    // A device's text made into one safe file name.
    static QString safeFileName(const QString &name);

    AUTOMAINTAIN_UPGRADE_RECORD *record() const { return m_record; }
    QString exportFolder() const { return m_exportFolder; }
    QString importPath() const { return m_importPath; }
    int pendingLogs() const { return m_pendingCount; }
    int failedLogs() const { return m_failedCount; }
    // Buffers the library has not answered yet.
    int requestsOut() const;

    QGroupBox *upgradeGroup() const { return m_groupBoxUpgrade; }
    QGroupBox *maintenanceGroup() const { return m_groupBoxAutoMaintenance; }
    QGroupBox *importExportGroup() const { return m_groupBoxImportAndExport; }
    QGroupBox *ipcLogGroup() const { return m_groupBoxExportIpcLog; }
    QLabel *localUpgradeLabel() const { return m_labelLocalUpgrade; }
    QLineEdit *filePathEdit() const { return m_lineEditFilePath; }
    QToolButton *browseButton() const { return m_toolButtonBrowse; }
    QToolButton *localUpgradeButton() const { return m_toolButtonLocalUpgrade; }
    QLabel *onlineUpgradeLabel() const { return m_labelUpgradeOnlineUpgrade; }
    QLabel *onlineVersionLabel() const { return m_labelOnlineUpgradeVersion; }
    QToolButton *onlineUpgradeButton() const { return m_toolButtonOnlineUpgrade; }
    QComboBox *rebootDayBox() const { return m_comboBoxAutoReboot; }
    QComboBox *rebootHourBox() const { return m_comboBoxAtTime; }
    QLabel *atLabel() const { return m_labelAt; }
    QComboBox *autoDeleteBox() const { return m_comboBoxAutoDelete; }
    QLineEdit *daysAgoEdit() const { return m_lineEditDaysAgo; }
    QLabel *daysAgoLabel() const { return m_labelDaysAgo; }
    QLabel *autoUpgradeLabel() const { return m_labelOnlineUpgrade; }
    QCheckBox *autoUpgradeBox() const { return m_checkBoxAutoUpgrade; }
    QToolButton *importButton() const { return m_toolButtonImportConfig; }
    QToolButton *exportButton() const { return m_toolButtonExportConfig; }
    CCheckGroupWidget *channelFrame() const { return m_channelFrame; }
    QLineEdit *logFileNameEdit() const { return m_lineEditFileName; }
    QToolButton *exportLogButton() const { return m_btnExportIpcLog; }
    QToolButton *okButton() const { return m_toolButtonOK; }
    QToolButton *applyButton() const { return m_toolButtonApply; }
    QToolButton *cancelButton() const { return m_toolButtonCancel; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onAutoRebootDayChanged(int index);
    void onAutoDeleteChanged(int index);
    void onDaysAgoChanged(const QString &text);
    void onBtnLocalUpgradeBrowse();
    void onBtnLocalUpgradeUpgrade();
    void onBtnOnlineUpgradeUpgrade();
    void onBtnImportConfig();
    void onBtnExportConfig();
    void onUpdateExportDeviceConfig(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onUpdateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    void onBtnExportIpcLog();
    void onUpdateExportIpcLog(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult);
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();
    void startUpgrade(char *data, int length, int kind);

private:
    void buildForm();
    void setChildWidgetsEnabled(bool enabled);
    void fillOnlineRow(bool *onlineFlag);
    // Hands a finished request's buffer back after the current event, when
    // every receiver of its answer has read it.
    void releaseLater(const void *buffer);
    void onLibraryAnswer(long device, int channel, int command, const char *data, int result);
    // Writes bytes to folder/name, replacing an older file; false on failure.
    static bool writeFile(const QString &folder, const QString &name, const char *data, qint64 length);

    AUTOMAINTAIN_UPGRADE_RECORD *m_record = nullptr;
    std::array<char, 144> m_upgradeBuffer {};
    CLiveRequestBook *m_book = nullptr;
    std::vector<const void *> m_pathExports; // 359 requests: their answers carry no buffer
    QString m_pathExportFile; // the file the device writes for the last 359 request
    struct PendingImport
    {
        long device;
        int channel;
        int command;
    };
    std::vector<PendingImport> m_imports;
    QString m_exportFolder;
    QString m_importPath;
    int m_pendingCount = 0;
    int m_failedCount = 0;
    std::array<unsigned char, kMaskChannels> m_channelMask {};
    bool m_localUpgradeBarred = false; // the board test, for the page's life

    QGroupBox *m_groupBoxUpgrade = nullptr;
    QLabel *m_labelLocalUpgrade = nullptr;
    QLabel *m_labelFileName = nullptr;
    QLineEdit *m_lineEditFilePath = nullptr;
    QToolButton *m_toolButtonBrowse = nullptr;
    QToolButton *m_toolButtonLocalUpgrade = nullptr;
    QLabel *m_labelUpgradeOnlineUpgrade = nullptr;
    QLabel *m_labelOnlineUpgradeVersion = nullptr;
    QToolButton *m_toolButtonOnlineUpgrade = nullptr;
    QGroupBox *m_groupBoxAutoMaintenance = nullptr;
    QLabel *m_labelAutoReboot = nullptr;
    QComboBox *m_comboBoxAutoReboot = nullptr;
    QLabel *m_labelAt = nullptr;
    QComboBox *m_comboBoxAtTime = nullptr;
    QLabel *m_labelAutoDelete = nullptr;
    QComboBox *m_comboBoxAutoDelete = nullptr;
    QLabel *m_labelDaysAgo = nullptr;
    QLineEdit *m_lineEditDaysAgo = nullptr;
    QLabel *m_labelOnlineUpgrade = nullptr;
    QCheckBox *m_checkBoxAutoUpgrade = nullptr;
    QGroupBox *m_groupBoxImportAndExport = nullptr;
    QToolButton *m_toolButtonImportConfig = nullptr;
    QToolButton *m_toolButtonExportConfig = nullptr;
    QToolButton *m_toolButtonImportLog = nullptr;
    QToolButton *m_toolButtonExportLog = nullptr;
    QGroupBox *m_groupBoxExportIpcLog = nullptr;
    CCheckGroupWidget *m_channelFrame = nullptr;
    QLineEdit *m_lineEditFileName = nullptr;
    QToolButton *m_btnExportIpcLog = nullptr;
    QToolButton *m_toolButtonApply = nullptr;
    QToolButton *m_toolButtonOK = nullptr;
    QToolButton *m_toolButtonCancel = nullptr;
};
