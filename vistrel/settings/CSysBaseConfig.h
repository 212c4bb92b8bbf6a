// The "Basic Config" tab of the system configuration page: log retention,
// alarm list size, language, fluency, recording and download formats, zoom,
// automatic capture, start-up and log-in switches, start with the session and
// the picture, download and log export folders.
//
// Every show reloads the controls from their stores (program-wide config.ini
// through CMainIni, the user's own config.ini, the library's folders, the
// autostart entry); "Apply" writes them, "Default" resets the controls and
// writes four keys at once. A change of language, alarm tips or zoom asks for
// a restart, which is handed to the watchdog through Process/ExitCode = -2.
//
// Controls keep their form names as object names. GUI thread only.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

class CSysBaseConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CSysBaseConfig(QWidget *parent = nullptr);

    // The longest download folder that can be chosen, in characters.
    static constexpr int kMaxDownloadPathLength = 170;

    // The folder dialog of the "Browse" buttons: gets the start folder and
    // returns the chosen folder, empty when cancelled. Tests replace it.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    void setFolderChooser(FolderChooser chooser);

public Q_SLOTS:
    void onApply();
    void onSettingDefault();
    void onOpenFilePath();
    void onOpenDownloadFilePath();
    void onOpenLogFilePath();
    void onAlarmRecordFilePath();
    void onCheckRememberPswStateChanged(int state);
    void onCheckAutoLoginStateChanged(int state);
    void onCheckAutoConnectStateChanged(int state);
    void onCheckResumeLastPreviewStatusStateChanged(int state);
    void onCheckAutoStartAppStateChanged(int state);
    void onAutoCaptureStateChanged(int state);
    void onCustomZoomStateChanged(int state);

Q_SIGNALS:
    void sig_autoCapture(bool enabled, int seconds);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void fillLists();
    void loadSettings();
    // The language the interface shows: the stored one when it is listed,
    // else "English" (the untranslated texts).
    QString languageInEffect() const;
    void restart(const QString &userConfig);
    // The folder the dialog chose for an edit (empty when cancelled).
    QString chooseFolder(QLineEdit *edit);

    FolderChooser m_chooseFolder;

    QComboBox *comboBoxLogRetentionTime = nullptr;
    QComboBox *comboBoxAlarmInfoNum = nullptr;
    QComboBox *comboBoxLanguage = nullptr;
    QComboBox *comboBoxFluencyLevel = nullptr;
    QComboBox *comboBoxRecordFormat = nullptr;
    QComboBox *comboBoxPlaybackDownFormat = nullptr;
    QComboBox *comboBoxCustomZoom = nullptr;
    QSpinBox *lineEditDiscardAlarmInfo = nullptr;
    QSpinBox *lineEditAutoCapture = nullptr;
    QCheckBox *checkBoxCustomZoom = nullptr;
    QCheckBox *checkBoxAutoCapture = nullptr;
    QCheckBox *checkBoxBitRate = nullptr;
    QCheckBox *checkBoxAutoConnect = nullptr;
    QCheckBox *checkBoxStartRealplay = nullptr;
    QCheckBox *checkBoxAutoLogin = nullptr;
    QCheckBox *checkBoxRememberPassword = nullptr;
    QCheckBox *checkBoxAutoStartApp = nullptr;
    QCheckBox *checkBoxAutoSelectStream = nullptr;
    QCheckBox *checkBoxShowAlarmTips = nullptr;
    QCheckBox *checkBoxForbidChange = nullptr;
    QCheckBox *checkBoxCloseAllTourVideo = nullptr;
    QCheckBox *checkBoxResumeLastPreviewStatus = nullptr;
    QCheckBox *checkBoxAutoSyncSystemTime = nullptr;
    QCheckBox *checkBoxShowWizard = nullptr;
    QToolButton *toolButtonShowWizard = nullptr;
    QLineEdit *lineEditPicturePath = nullptr;
    QLineEdit *lineEditDownloadPath = nullptr;
    QLineEdit *lineEditLogPath = nullptr;
    QLineEdit *lineEditAlarmRecordPath = nullptr;
    QLineEdit *lineEditPlatePicturePath = nullptr;
    QLineEdit *lineEditStartIp = nullptr;
    QLineEdit *lineEditEndIp = nullptr;
    QToolButton *toolButtonApply = nullptr;
    QToolButton *toolButtonDefault = nullptr;
};
