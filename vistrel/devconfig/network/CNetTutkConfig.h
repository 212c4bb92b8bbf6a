// The device's peer-to-peer identity (config id 35, 392 bytes): the UID under
// which the device is registered, shown read-only, and its enable flag,
// hidden. No tab of the network window builds this page and it does not
// scale its layout. The UID is UTF-8 both ways, held within its 320 bytes
// with its NUL; a save sends back the loaded UID and the flag as 1 or 0.
#pragma once

#include "CNetPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CNetTutkConfig : public CNetPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kNetTutk;
    static constexpr int kLength = tesraconfig::kNetTutkLength;
    // Record offsets.
    static constexpr int kEnable = 0;
    static constexpr int kUid = 72;
    static constexpr int kUidWidth = kLength - kUid;

    explicit CNetTutkConfig(QWidget *parent = nullptr);

    QCheckBox *enableCheck() const { return m_enable; }
    QLineEdit *uidEdit() const { return m_uid; }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char *m_record = nullptr;
    QLabel *m_enableLabel = nullptr;
    QCheckBox *m_enable = nullptr;
    QLineEdit *m_uid = nullptr;
};
