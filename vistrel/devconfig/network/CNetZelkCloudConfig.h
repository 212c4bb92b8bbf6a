// The "Cloud" tab: the device's connection to the maker's cloud on or off and
// its packet size (MTU) for it (config id 4, 84 bytes). The MTU validator
// (1000 to 1400) governs typing only: a save stores the number the field
// holds.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;

class CNetZelkCloudConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetCloud;
    static constexpr int kLength = tesraconfig::kNetCloudLength;

    explicit CNetZelkCloudConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *mtuEdit() const { return m_mtu; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_mtu = nullptr;
};
