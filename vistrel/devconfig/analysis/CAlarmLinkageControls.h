// The alarm linkage controls of the analysis, face-motion and plate pages:
// record, alarm output, snapshot and tour grids, the two delays, the PTZ
// item per channel, the week plan and six "OFF"/"ON" switches, over the
// 2,564-byte linkage block found at a page-given offset of the page's record.
//
// The helper builds its widgets into the page's grid, loads them from the
// block and writes them back; the page decides the order of its own checks
// around the save steps. Every byte of the block the controls do not show
// goes back as read: PTZ items beyond the channel count, the voice flag, a
// hidden switch and the output delay of a device without alarm outputs.
// The week plan dialog's OK writes the block at once. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct Tesra_AlarmLinkage;
class CAlarmPeriod;
class CCheckGroupWidget;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class CAlarmLinkageControls : public QObject
{
    Q_OBJECT

public:
    // The six notification switches.
    enum Switch { ShowMessage, SendEmail, WriteLog, Buzzer, Ftp, PhoneReport, SwitchCount };
    static constexpr int kMaxPtzItems = 64;

    CAlarmLinkageControls(QWidget *page, int base);

    // Rows from `row` on: output, record, record delay, snapshot, tour, PTZ,
    // then the switches two rows of three. Returns the next free row.
    int buildForm(QGridLayout *grid, int row);
    // The page's record (its buffer lives as long as the page).
    void setRecord(char *record) { m_record = record; }
    int base() const { return m_base; }

    // Fills the controls; `channels` and `outputs` are clamped to the block.
    void load(int channels, int outputs, bool snapshotOffered, bool ptzOffered);
    void setSwitchVisible(Switch which, bool visible);

    // The save steps. The two delay steps write their row (mask, on byte,
    // delay) and return false after a toast when the delay is outside
    // [min, max]; a hidden output row is neither written nor checked beyond
    // its (empty) mask.
    bool saveAlarmOut(int min, int max, const QString &belowText, const QString &aboveText);
    bool saveRecord(int min, int max, const QString &belowText, const QString &aboveText);
    // Snapshot and tour grids, PTZ items, the PTZ on byte and the switches.
    void saveRest();

    // Enables or disables the linkage controls (grids, delay fields and
    // their labels, switches, PTZ lists, the period button).
    void setLinkageEnabled(bool enabled);
    // Every widget the helper made.
    QList<QWidget *> widgets() const;

    CAlarmPeriod *periodDialog() const { return m_period; }
    QToolButton *periodButton() const { return m_periodButton; }
    QLineEdit *recordDelay() const { return m_recordDelay; }
    QLineEdit *alarmOutDelay() const { return m_outDelay; }
    QComboBox *ptzChannel() const { return m_ptzChannel; }
    QComboBox *ptzAction() const { return m_ptzAction; }
    QLineEdit *ptzNumber() const { return m_ptzNumber; }
    QComboBox *switchBox(Switch which) const { return m_switch[which]; }
    // Runs a modal dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int action);
    void onPTZActivitionParamEdit(const QString &text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    Tesra_AlarmLinkage *block() const;
    QString ptzText(int channel, int action, const QString &number) const;

    QWidget *m_page;
    int m_base;
    char *m_record = nullptr;
    int m_channels = 0;
    int m_outputs = 0;
    CAlarmPeriod *m_period = nullptr;
    std::function<void(QWidget *)> m_runDialog;

    QLabel *m_outLabel = nullptr;
    CCheckGroupWidget *m_outGrid = nullptr;
    QLabel *m_outDelayLabel = nullptr;
    QLineEdit *m_outDelay = nullptr;
    QLabel *m_outSeconds = nullptr;
    QLabel *m_recordLabel = nullptr;
    CCheckGroupWidget *m_recordGrid = nullptr;
    QLabel *m_recordDelayLabel = nullptr;
    QLineEdit *m_recordDelay = nullptr;
    QLabel *m_recordSeconds = nullptr;
    QLabel *m_snapLabel = nullptr;
    CCheckGroupWidget *m_snapGrid = nullptr;
    QLabel *m_tourLabel = nullptr;
    CCheckGroupWidget *m_tourGrid = nullptr;
    QLabel *m_ptzLabel = nullptr;
    QComboBox *m_ptzChannel = nullptr;
    QComboBox *m_ptzAction = nullptr;
    QLineEdit *m_ptzNumber = nullptr;
    QToolButton *m_periodButton = nullptr;
    QLabel *m_switchLabel[SwitchCount] = {};
    QComboBox *m_switch[SwitchCount] = {};
    bool m_switchShown[SwitchCount] = { true, true, true, true, true, true };
};
