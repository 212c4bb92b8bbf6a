// The "Default" page of the device configuration window (function 37):
// restores groups of the bound recorder's settings to their defaults through
// its 14-byte record (config id 40). Devices with ability byte 228 get two
// buttons that send at once ("Restore default settings" keeps the network
// settings and the users, "Restore factory settings" restores everything);
// the others get one check box per group, sent by OK or Apply. The record's
// first three bytes say which optional groups the device has and go back as
// read; a box the device does not offer is hidden but still follows
// "All Default".
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

struct RESUME_DEFAULT_INFO;
class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

class CResumeDefaultConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CResumeDefaultConfig(QWidget *parent = nullptr);

    static constexpr int kConfigId = tesraconfig::kResumeDefault;
    static constexpr int kLength = tesraconfig::kResumeDefaultLength;
    static constexpr int kCategoryCount = 10;

    RESUME_DEFAULT_INFO *record() const { return m_record; }
    QCheckBox *allDefaultBox() const { return m_checkBoxAllDefault; }
    // The ten group boxes, in the order of the record's bytes 3 to 12.
    QCheckBox *categoryBox(int index) const { return m_categories[index]; }
    QFrame *categoryFrame() const { return m_frameV1; }
    QFrame *twoButtonFrame() const { return m_frameV2; }
    QToolButton *resetDefaultButton() const { return m_btnResetDefault; }
    QToolButton *resetFactoryButton() const { return m_btnResetFactory; }
    QToolButton *applyButton() const { return m_btnApply; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onStateChangedAllDefault(bool checked);
    void onStateChangedGeneralConfig(int state);
    void onStateChangedEncodeConfig(int state);
    void onStateChangedRecordConfig(int state);
    void onStateChangedAlarmConfig(int state);
    void onStateChangedNetCommonConfig(int state);
    void onStateChangedNetService(int state);
    void onStateChangedDisplayConfig(int state);
    void onStateChangedUserManager(int state);
    void onStateChangedCommConfig(int state);
    void onStateChangedCameraPara(int state);
    void on_btnResetDefault_clicked();
    void on_btnResetFactory_clicked();
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();

private:
    bool twoButtonMode() const;
    void categoryChanged(int state);
    void setChildWidgetsEnabled(bool enabled);

    RESUME_DEFAULT_INFO *m_record = nullptr;
    QFrame *m_frameV1 = nullptr;
    QFrame *m_frameV2 = nullptr;
    QLabel *m_label = nullptr;
    QCheckBox *m_checkBoxAllDefault = nullptr;
    QCheckBox *m_checkBoxGeneralConfig = nullptr;
    QCheckBox *m_checkBoxEncodeConfig = nullptr;
    QCheckBox *m_checkBoxRecordConfig = nullptr;
    QCheckBox *m_checkBoxAlarmConfig = nullptr;
    QCheckBox *m_checkBoxNetCommonConfig = nullptr;
    QCheckBox *m_checkBoxNetService = nullptr;
    QCheckBox *m_checkBoxDisplayConfig = nullptr;
    QCheckBox *m_checkBoxUserManager = nullptr;
    QCheckBox *m_checkBoxCommConfig = nullptr;
    QCheckBox *m_checkBoxCameraPara = nullptr;
    QCheckBox *m_categories[kCategoryCount] = {};
    QToolButton *m_btnResetDefault = nullptr;
    QToolButton *m_btnResetFactory = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
