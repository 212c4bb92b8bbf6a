// The "System Config" page (function 33): a recorder's time zone, clock with
// daylight saving, date and time formats, menu language, disk-full action,
// video standard and screen standby, all in the general record (config id 39).
// The shown clock runs on by itself once a second from the last reading or
// the operator's entry; it is not read from the device again.
//
// A time zone, language or video standard the page cannot show goes back as
// the device gave it, unless the operator picks an item.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QMutex>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QTimer;
class QToolButton;

class CSystemConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kGeneralConfig;
    static constexpr int kLength = tesraconfig::kGeneralConfigLength;

    explicit CSystemConfig(QWidget *parent = nullptr);
    ~CSystemConfig() override;

    GENERAL_CONFIG_INFO *record() const { return reinterpret_cast<GENERAL_CONFIG_INFO *>(configBuffer()); }
    // The one-second tick that advances the shown time (the clock's seam:
    // tests stop it and drive onUpdateDateTime themselves).
    QTimer *clockTimer() const { return m_timer; }

    QComboBox *timeZoneCombo() const { return m_comboTimeZone; }
    QLabel *timeZoneLabel() const { return m_labelTimeZone; }
    QDateEdit *dateEdit() const { return m_dateEdit; }
    QTimeEdit *timeEdit() const { return m_timeEdit; }
    QCheckBox *dstCheck() const { return m_checkDst; }
    QToolButton *dstSettingButton() const { return m_btnDstSetting; }
    QComboBox *dateFormatCombo() const { return m_comboDateFormat; }
    QComboBox *dateSeparatorCombo() const { return m_comboDateSeparator; }
    QComboBox *timeFormatCombo() const { return m_comboTimeFormat; }
    QComboBox *languageCombo() const { return m_comboLanguage; }
    QComboBox *diskFullCombo() const { return m_comboDiskFull; }
    QComboBox *videoStandardCombo() const { return m_comboVideoStandard; }
    QLineEdit *standbyEdit() const { return m_lineStandby; }
    QToolButton *applyButton() const { return m_btnApply; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }

    // The page's language table: the name stored as value i.
    static QStringList languageNames();

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onSaveConfig() override;
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onBtnDstSetting();
    void onEnableDst(int state);
    void onOK();
    void onApply();
    void onUpdateDateTime();

private:
    void buildForm();
    void setChildWidgetsEnabled(bool enabled);

    QLabel *m_labelTimeZone = nullptr;
    QComboBox *m_comboTimeZone = nullptr;
    QDateEdit *m_dateEdit = nullptr;
    QTimeEdit *m_timeEdit = nullptr;
    QCheckBox *m_checkDst = nullptr;
    QToolButton *m_btnDstSetting = nullptr;
    QComboBox *m_comboDateFormat = nullptr;
    QComboBox *m_comboDateSeparator = nullptr;
    QComboBox *m_comboTimeFormat = nullptr;
    QComboBox *m_comboLanguage = nullptr;
    QComboBox *m_comboDiskFull = nullptr;
    QComboBox *m_comboVideoStandard = nullptr;
    QLineEdit *m_lineStandby = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
    QTimer *m_timer = nullptr;
    QMutex m_clockMutex;

    // The device's value is kept while its list cannot show it and the
    // operator has not picked an item.
    bool m_keepZone = false;
    bool m_keepLanguage = false;
    bool m_keepVideoStandard = false;
};
