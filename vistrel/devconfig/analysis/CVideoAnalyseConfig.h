// The video analysis page (record 76, 14,184 bytes): analysis on or off, the
// rule kind the device applies for the bound channel with its rule dialog
// over a captured picture, the interval, the alarm linkage and week plan.
//
// The rule kind list holds only the kinds the device offers for the channel;
// each item carries its kind (0 tripwire and alert area, 1 object rule,
// 2 video diagnosis, 4 dome tracking) as item data, and the page selects,
// saves and opens dialogs by that kind, so a missing kind shifts nothing.
// A stored kind the list cannot show goes back as read. The page writes only
// the fields it shows; every other byte goes back to the device as read.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <functional>

class CAlarmLinkagePanel;
class CRegulationDomeCamera;
class CRegulationGoods;
class CRegulationPainting;
class CRegulationdiagnosis;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CVideoAnalyseConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kVideoAnalyse;
    static constexpr int kLength = tesraconfig::kVideoAnalyseLength;
    static constexpr int kLinkageBase = 704;

    explicit CVideoAnalyseConfig(QWidget *parent = nullptr);
    ~CVideoAnalyseConfig() override;

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    CRegulationPainting *peaDialog() const { return m_pea; }
    CRegulationGoods *goodsDialog() const { return m_goods; }
    CRegulationdiagnosis *diagnosisDialog() const { return m_diagnosis; }
    CRegulationDomeCamera *domeDialog() const { return m_dome; }
    // The channel of the last accepted answer, -1 before the first.
    int pageChannel() const { return m_channel; }
    // Runs a modal dialog (the rule dialogs and the week plan); tests
    // replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner);

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onEnableCheckStatusChanged(int state);
    void onArithmethisChoice(int index);
    void onFunctionChoice();
    void onRuleCapturepicType(const QString &path, int kind);
    void onGetStrRulePea();
    void onGetStrRuleOSC();
    void onGetStrRulwAVD();
    void onGetStrRulwBCT();

Q_SIGNALS:
    void returnToMainPanel();
    void catchRulePicture(int rule);
    void updateRulePEACapturepic(QString path);
    void updateRuleOSACapturepic(QString path);
    void updateRuleBCTCapturepic(QString path);
    void updateRuleCapturePic(QString path, int rule);
    void ptzControllOrder(int command, int value2, int window, int value1, int rule);

private:
    int storedKind() const;
    // The shelter entry of the page's channel, null outside the 64 entries.
    char *shelterEntry() const;
    // The kind of the list's current item, -1 without a selection.
    int chosenKind() const;
    void setRuleChecksVisible(bool visible);
    // The linkage controls with the interval field; "Show traces" is shown
    // only while they are enabled.
    void setLinkageEnabled(bool enabled);
    void runDialog(QWidget *dialog);

    char *m_record = nullptr;
    int m_channel = -1;
    std::function<void(QWidget *)> m_runDialog;

    CAlarmLinkagePanel *m_linkage = nullptr;
    CRegulationPainting *m_pea = nullptr;
    CRegulationGoods *m_goods = nullptr;
    CRegulationdiagnosis *m_diagnosis = nullptr;
    CRegulationDomeCamera *m_dome = nullptr;

    QCheckBox *m_enable = nullptr;
    QComboBox *m_kinds = nullptr;
    QToolButton *m_ruleSetting = nullptr;
    QCheckBox *m_showTraces = nullptr;
    QCheckBox *m_displayRule = nullptr;
    QLineEdit *m_interval = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
};
