// The motion detection tab of the video-detect window (config id 47): on or
// off, sensitivity, interval, the detection region on a cell grid over a
// captured picture, humanoid detection with its rule (cordon line or alert
// area), the alarm linkage panel and the IPC link alarm voice.
//
// The record is edited in place. The region goes through the two region
// dialogs (plain detection the free grid, humanoid detection the rectangle
// grid); a record whose region the dialogs could not load (grid flag 0, rows
// outside 1 to 32) keeps its own region on save. The per-channel rule and
// capability entries exist for channels 0 to 63 only.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <functional>
#include <memory>

struct MOTION_ALARM_CONFIG_INFO;
class CAlarmLinkagePanel;
class CAreaSelect;
class CBraskAreaSelect;
class CPeaInHumanPed;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CVDMotionDetect : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kMotionAlarm;
    static constexpr int kLength = tesraconfig::kMotionAlarmLength;

    explicit CVDMotionDetect(QWidget *parent = nullptr);
    ~CVDMotionDetect() override;

    CAlarmLinkagePanel *linkage() const { return m_linkage; }
    CAreaSelect *areaDialog() const { return m_area; }
    CBraskAreaSelect *braskDialog() const { return m_brask; }
    CPeaInHumanPed *ruleDialog() const { return m_rule; }
    // toolButtonRegionSetting (named "CommonToolButton" once built).
    QToolButton *regionButton() const { return m_regionButton; }
    // Runs a region or rule dialog modally; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

public Q_SLOTS:
    void onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid) override;
    void onSaveConfig() override;
    void onUpdateHumanoidDetectCheckState(int state);
    void onIPCSoundPlayTypeChanged(int index);
    void onBtnRegionSetting();
    void onUpdateCapturePic(QString path);

Q_SIGNALS:
    void catchPicture();
    void updateConfigByChannelChanged(long device, int channel);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    bool rulesSupported() const;
    bool regionSized() const;
    void regionButtonByState(int state);
    bool channelHasEntries() const;

    MOTION_ALARM_CONFIG_INFO *m_record = nullptr;
    std::unique_ptr<char[]> m_shown;
    CAlarmLinkagePanel *m_linkage = nullptr;
    CAreaSelect *m_area = nullptr;
    CBraskAreaSelect *m_brask = nullptr;
    CPeaInHumanPed *m_rule = nullptr;
    std::function<void(QWidget *)> m_runDialog;
    long m_device = -1;
    int m_channel = -1;
    int m_regionRows = 0;
    int m_regionColumns = 0;
    // The dialogs hold this record's region (flag set, rows 1 to 32): only
    // then does a save write the region from them.
    bool m_regionLoaded = false;
    // The stored sensitivity could be shown (1 to 6).
    bool m_levelShown = true;
    // The IPC link alarm widgets were offered at the last fill.
    bool m_ipcShown = false;

    QCheckBox *m_enable = nullptr;
    QComboBox *m_sensitivity = nullptr;
    QLineEdit *m_interval = nullptr;
    QLabel *m_regionLabel = nullptr;
    QToolButton *m_regionButton = nullptr;
    QCheckBox *m_humanoid = nullptr;
    QCheckBox *m_ipcAlarm = nullptr;
    QComboBox *m_ipcSound = nullptr;
    QPushButton *m_ipcSetSound = nullptr;
};
