// The alarm linkage block shown as lists: each linkage kind (record, tour,
// snapshot, alarm output) is one combo box of channels with an "Enable"
// check box for the selected channel, the PTZ actions a combo box of
// channels, plus the OFF/ON switches and the week plan. The blur-check and
// face detection pages bind it to their forms by widget name.
//
// The block is edited in place. A delay whose row the device hides is
// neither checked nor rewritten, so a device without outputs or without
// record linkage can still save. Lists stop at 128 entries, PTZ items at 64.
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct Tesra_AlarmLinkage;
class CAlarmPeriod;
class CConfigPageBase;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

class CAlarmComboLinkage : public QObject
{
    Q_OBJECT

public:
    // The four channel lists, in the order of the table in the source.
    enum List { AlarmOut = 0, Record, Snapshot, Tour, ListCount };

    static constexpr int kMaxItems = 128;
    static constexpr int kMaxPtzItems = 64;

    struct Names
    {
        QString recordSeconds;
        QString alarmOutSeconds;
        QString periodButton;
    };

    // What the record says about the device besides the block.
    struct Inputs
    {
        bool phoneReport = false;
        bool record = false;
        bool snapshot = false;
        bool ftp = false;
        bool ptz = false;
        bool log = false;
        bool showMessage = true;
        bool buzzer = true;
        int channels = 0;
        int outputs = 0;
    };

    // Where a page departs from the common save.
    struct Rules
    {
        // With the alarm-output row hidden the output list is still written
        // (all flags 0, the on byte 0); false: the output bytes go back as read.
        bool hiddenOutputsWritten = true;
    };

    CAlarmComboLinkage(CConfigPageBase *page, const Names &names, const Rules &rules);

    // Builds the list rows and the PTZ row as children of `page` into `grid`
    // from `row` on; returns the next free row.
    static int buildForm(QWidget *page, QGridLayout *grid, int row, const Names &names, int columns);
    // Channel list item text: "Channel3" or "Channel3 Enable".
    static QString itemText(const char *context, int channel, bool on);

    // Finds the widgets by name, sets validators and connects them.
    void bind(Tesra_AlarmLinkage *block);
    void fill(const Inputs &inputs);
    // Reads the widgets back into the block; false (after a toast) when a
    // delay check refuses.
    bool readBack();

    CAlarmPeriod *periodDialog() const { return m_period; }
    QComboBox *listCombo(List list) const { return m_lists[list].combo; }
    QCheckBox *listCheck(List list) const { return m_lists[list].check; }
    bool outputsShown() const { return m_outputsShown; }
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

    void onChannelSelected(List list, int index);
    void onEnableStatusChanged(List list, int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int action);
    void onPTZActivitionParamEdit(const QString &text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    struct ListWidgets
    {
        QComboBox *combo = nullptr;
        QCheckBox *check = nullptr;
        uint8_t *flags = nullptr;
    };
    QString ptzText(int channel, int action, const QString &number) const;
    void fillList(List list, int count);

    CConfigPageBase *m_page = nullptr;
    Names m_names;
    Rules m_rules;
    Tesra_AlarmLinkage *m_block = nullptr;
    Inputs m_inputs;
    bool m_outputsShown = false;
    bool m_recordShown = false;
    CAlarmPeriod *m_period = nullptr;
    std::function<void(QWidget *)> m_runDialog;

    ListWidgets m_lists[ListCount];
    QLineEdit *m_recordDelay = nullptr;
    QLineEdit *m_outDelay = nullptr;
    QComboBox *m_ptzChannel = nullptr;
    QComboBox *m_ptzAction = nullptr;
    QLineEdit *m_ptzParam = nullptr;
    QComboBox *m_showMessage = nullptr;
    QComboBox *m_sendEmail = nullptr;
    QComboBox *m_writeLog = nullptr;
    QComboBox *m_phoneReport = nullptr;
    QComboBox *m_ftp = nullptr;
    QComboBox *m_buzzer = nullptr;
};
