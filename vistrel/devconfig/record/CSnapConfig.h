// The snapshot settings page of one channel (config id 38): how many
// pictures are taken before an event (1 to 3), the snapshot mode and the
// week plan of snapshot types, which can be painted only in Auto mode. The
// page changes only the fields it shows and sends every other byte of the
// record back as the device gave it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"
#include "ui/CTimePeriodWeekDayWidget.h"

#include <cstddef>
#include <cstdint>

class CTimePeriodWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QString;
class QToolButton;

// The device's snapshot settings of one channel, 1356 bytes, little-endian.
struct SDK_SnapshotConfig
{
    int32_t PreSnap; // pictures before the event
    int32_t Reserved4;
    int32_t SnapMode; // 0 Close, 1 Manual, 2 Auto
    Tesra_TimeSection TimeSection[7][NET_N_TSECT]; // Sunday first
    uint32_t TypeMask[7][NET_N_TSECT]; // bit 0 Normal, bit 1 Alarm, bit 2 Detection
};

static_assert(sizeof(SDK_SnapshotConfig) == 1356, "the snapshot settings are 1356 bytes");
static_assert(offsetof(SDK_SnapshotConfig, SnapMode) == 8, "mode at 8");
static_assert(offsetof(SDK_SnapshotConfig, TimeSection) == 12, "week plan at 12");
static_assert(offsetof(SDK_SnapshotConfig, TypeMask) == 1188, "section types at 1188");

class CSnapConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kSnapshotConfig;
    static constexpr int kLength = tesraconfig::kSnapshotConfigLength;

    explicit CSnapConfig(QWidget *parent = nullptr);

    CTimePeriodWidget *timeWidget() const { return m_timeWidget; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onModeChanged();
    void onOK();
    void onApply();
    void onPrePictureChanged(QString text);
    void onChannelNoChanged(int nIndex);

Q_SIGNALS:
    void returnToMainPanel();
    void updateConfigByChannelChanged(long login, int channel);

private:
    void buildForm();
    void setModeFromRecord();

    long m_pageLogin = -1;

    QComboBox *m_channelCombo = nullptr;
    QLineEdit *m_preSnap = nullptr;
    QRadioButton *m_auto = nullptr;
    QRadioButton *m_manual = nullptr;
    QRadioButton *m_closed = nullptr;
    CTimePeriodWidget *m_timeWidget = nullptr;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

    SDK_SnapshotConfig *m_record = nullptr;
    int m_pageChannel = 0;
};
