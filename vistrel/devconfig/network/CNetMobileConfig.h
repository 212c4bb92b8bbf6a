// The "Mobile" tab: the device's mobile monitoring switch and port (config
// id 19, 208 bytes). The port is saved whether the service is on or not; a
// value the device sends outside 1 to 65535 shows and goes back unchanged
// unless the operator edits it.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLineEdit;

class CNetMobileConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetMobile;
    static constexpr int kLength = tesraconfig::kNetMobileLength;

    explicit CNetMobileConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *portEdit() const { return m_port; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    char *m_record = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_port = nullptr;
};
