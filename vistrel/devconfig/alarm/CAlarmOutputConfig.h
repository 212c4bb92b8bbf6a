// The alarm output page (config id 51): for each of the device's outputs,
// at most eight, one of the modes Auto, Manual or Closed, and its current
// status, which the operator only sees. The "All" row sets one mode for
// every output and shows the mode they all share. The page works on the
// device and channel the window has bound and sends every byte it does not
// edit back as the device gave it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QList>

struct ALARM_OUT_CONFIG_INFO;
class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;

class CAlarmOutputConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kAlarmOut;
    static constexpr int kLength = tesraconfig::kAlarmOutLength;
    // Outputs the form has columns for.
    static constexpr int kMaxOutputs = 8;

    explicit CAlarmOutputConfig(QWidget *parent = nullptr);

Q_SIGNALS:
    void returnToMainPanel();

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onAutoAllToggled(bool checked);
    void onManualAllToggled(bool checked);
    void onCloseAllToggled(bool checked);
    void onAutoBtnToggled(bool checked);
    void onManualBtnToggled(bool checked);
    void onCloseBtnToggled(bool checked);

private:
    void buildForm();
    // The record's output count as last received.
    int recordCount() const;
    void setAll(const QList<QRadioButton *> &buttons, bool checked);
    void followAll(const QList<QRadioButton *> &buttons, QRadioButton *all);

    ALARM_OUT_CONFIG_INFO *m_record = nullptr;

    QLabel *m_allLabel = nullptr;
    QRadioButton *m_autoAll = nullptr;
    QRadioButton *m_manualAll = nullptr;
    QRadioButton *m_closeAll = nullptr;
    QList<QRadioButton *> m_autoButtons;
    QList<QRadioButton *> m_manualButtons;
    QList<QRadioButton *> m_closeButtons;
    QList<QCheckBox *> m_statusBoxes;
    QList<QLabel *> m_headings;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
