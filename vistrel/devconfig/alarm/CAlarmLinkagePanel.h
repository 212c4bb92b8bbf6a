// The alarm linkage block that every detection record embeds (record and
// tour channels, snapshots, alarm outputs with their delays, PTZ items, week
// plan, notification flags, beep and voice), shown by one set of widgets.
// A page builds its form (buildForm, or its own widgets under the same
// names), then the panel binds the widgets by object name, fills them from
// the block and reads them back into it on save. Pages differ only in a few
// spellings (AlarmLinkageNames) and rules (AlarmLinkageRules).
//
// The page keeps its record; the panel edits the block inside it in place,
// so bytes it does not interpret go back as read. A row the device hides
// (no alarm outputs, no record support, no sound) is neither checked nor
// written: its bytes go back as read, so a device without the feature can
// still save. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

struct Tesra_AlarmLinkage;
struct Tesra_AlarmVoiceList;
class CAlarmPeriod;
class CCheckGroupWidget;
class CConfigPageBase;
class CSetSoundPlayType;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// Object names that differ between the pages' forms.
struct AlarmLinkageNames
{
    QString channelLabel = QStringLiteral("label_3");
    QString recordSeconds = QStringLiteral("labelSecondsRecord");
    QString alarmOutSeconds = QStringLiteral("labelSecondsAlarmOut");
    QString periodLabel = QStringLiteral("label_2");
    QString periodButton = QStringLiteral("toolButtonPeriodSetting");
    // btnSetSound is a push button on some forms, a tool button on others.
    bool setSoundPushButton = false;
};

// Where a page departs from the panel's general rules.
struct AlarmLinkageRules
{
    // Device type 2 shows "Alarm Lights" (ability byte 189) in the message
    // row; false: the row is hidden on type 2 and its label never changes.
    bool alarmLightsOnType2 = true;
    // "Voice" is offered only for a non-empty voice list; false: whenever
    // the voice flag is set.
    bool voiceNeedsEntries = true;
    // The fill enables the voice widgets as checkBoxEnable is checked.
    bool fillEnablesVoiceByCheck = true;
    // Choosing the voice item enables the voice widgets only while
    // checkBoxEnable is checked; false: whatever its state.
    bool voiceChoiceFollowsCheck = true;
    // "ALL" becomes channel 0 for indexing; false: the page channel stays -1.
    bool allIndexesFirstChannel = true;
    // The form has the channel combo "comboBoxCho"; false: the page binds
    // its channel itself (setPageChannel).
    bool hasChannelCombo = true;
    // Range the alarm output delay editor accepts (the save checks 10 to 3000).
    int alarmOutDelayEditorMin = 10;
    int alarmOutDelayEditorMax = 300;
    // A hidden alarm sound row is saved as "OFF"; false: its bytes go back
    // as read.
    bool hiddenSoundSavedOff = false;
    // The form has the alarm sound row (comboBoxAlarmSound, the voice list and
    // btnSetSound); false: a form without sound widgets, whose sound bytes
    // the panel never touches.
    bool hasSoundRow = true;
};

// What the page's record says about the device besides the block.
struct AlarmLinkageInputs
{
    bool phoneReport = false;
    bool record = false;
    bool snapshot = false;
    bool ftp = false;
    bool ptz = false;
    bool log = false;
    bool voiceType2 = false; // voice flag for devices of device type 2
    bool voiceOther = false; // for every other device type
    int channels = 0;
    int outputs = 0;
    // "Voice" may join the alarm sound list (when the voice flag says so).
    bool offerVoice = true;
    // The fill rebuilds the alarm sound row; false: the row stays as it is.
    bool fillSound = true;
    const Tesra_AlarmVoiceList *voicesType2 = nullptr;
    const Tesra_AlarmVoiceList *voicesOther = nullptr;
};

class CAlarmLinkagePanel : public QObject
{
    Q_OBJECT

public:
    // Lists the panel reads and writes at most.
    static constexpr int kMaxChannels = 128;
    static constexpr int kMaxPtzItems = 64;
    static constexpr int kMaxVoices = 100;
    static constexpr int kVoiceNameBytes = 152;
    // Voice ids the operator may replace with a recording of their own.
    static bool isCustomVoice(int id) { return id == 550 || id == -2; }

    CAlarmLinkagePanel(CConfigPageBase *page, const AlarmLinkageNames &names, const AlarmLinkageRules &rules);
    ~CAlarmLinkagePanel() override;

    // Builds the linkage widgets (named as `names` says) as children of
    // `page` into `grid` from `row` on; returns the next free row.
    static int buildForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names);

    // Finds the widgets by name, fills the fixed combos, sets validators and
    // the button style, and connects them. Once, after the form is built.
    void bind(Tesra_AlarmLinkage *block);
    // A page whose record holds several blocks switches the one in use.
    void setBlock(Tesra_AlarmLinkage *block) { m_block = block; }
    Tesra_AlarmLinkage *block() const { return m_block; }
    // For a page without the channel combo: the channel handed to the
    // custom voice dialog.
    void setPageChannel(int channel) { m_channel = channel; }
    // Widgets the enable rule leaves alone (the page's own dialogs).
    void exemptFromEnable(QWidget *widget);

    // The channel combo, then the device-dependent rows and values.
    void fillChannels(long device, int channels);
    void fill(const AlarmLinkageInputs &inputs);
    // The inputs alone, for the rules that run before the fill (the enable
    // rule judges the voice item with the record's voice flag).
    void setInputs(const AlarmLinkageInputs &inputs) { m_inputs = inputs; }
    // Reads the widgets back into the block and runs the delay checks;
    // false (after a toast) when a check refuses.
    bool readBack();

    long pageDevice() const { return m_device; }
    int pageChannel() const { return m_channel; }
    CAlarmPeriod *periodDialog() const { return m_period; }
    // Both buttons carry the style's name "CommonToolButton" once bound.
    QAbstractButton *periodButton() const { return m_periodButton; }
    QAbstractButton *setSoundButton() const { return m_setSound; }
    CSetSoundPlayType *soundDialog() const { return m_soundDialog; }
    // Runs a modal dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

    // Every direct child of the page but the channel combo (and the loading
    // overlay) enabled or disabled.
    void setChildrenEnabled(bool enabled);
    // True when the alarm sound combo's index `index` stands for "Voice".
    bool isVoiceIndex(int index) const;

    // The handlers behind the page slots of the same names.
    void onChannelNoChanged(int index);
    void onEnableCheckStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int action);
    void onPTZActivitionParamEdit(const QString &text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();
    void onAlarmSoundSelected(int index);
    void onSoundPlayTypeChanged(int index);
    void onBtnSetSoundClicked();

Q_SIGNALS:
    void updateConfigByChannelChanged(long device, int channel);

private:
    QString ptzText(int channel, int action, const QString &number) const;
    bool voiceFlag() const;
    const Tesra_AlarmVoiceList *voiceList() const;
    bool beepOffered() const;
    void setVoiceWidgetsVisible(bool visible);
    void setVoiceWidgetsEnabled(bool enabled);
    void runDialog(QWidget *dialog);

    CConfigPageBase *m_page = nullptr;
    AlarmLinkageNames m_names;
    AlarmLinkageRules m_rules;
    Tesra_AlarmLinkage *m_block = nullptr;
    AlarmLinkageInputs m_inputs;
    long m_device = -1;
    int m_channel = -1;
    // Rows hidden by the device at the last fill.
    bool m_outputsShown = false;
    bool m_recordShown = false;
    bool m_soundShown = false;
    // The stored voice id is one of the list's: the shown voice may be
    // written back; otherwise the id goes back as read until a pick.
    bool m_voiceIdShown = true;
    CAlarmPeriod *m_period = nullptr;
    CSetSoundPlayType *m_soundDialog = nullptr;
    QList<QPointer<QWidget>> m_exempt;
    std::function<void(QWidget *)> m_runDialog;

    QComboBox *m_channelCombo = nullptr;
    QCheckBox *m_enable = nullptr;
    CCheckGroupWidget *m_recordFrame = nullptr;
    QLabel *m_recordLabel = nullptr;
    QLineEdit *m_recordDelay = nullptr;
    QLabel *m_recordDelayLabel = nullptr;
    QLabel *m_recordSeconds = nullptr;
    CCheckGroupWidget *m_tourFrame = nullptr;
    QLabel *m_tourLabel = nullptr;
    CCheckGroupWidget *m_snapFrame = nullptr;
    QLabel *m_snapLabel = nullptr;
    CCheckGroupWidget *m_outFrame = nullptr;
    QLabel *m_outLabel = nullptr;
    QLineEdit *m_outDelay = nullptr;
    QLabel *m_outDelayLabel = nullptr;
    QLabel *m_outSeconds = nullptr;
    QComboBox *m_ptzChannel = nullptr;
    QLabel *m_ptzLabel = nullptr;
    QComboBox *m_ptzAction = nullptr;
    QLineEdit *m_ptzParam = nullptr;
    QAbstractButton *m_periodButton = nullptr;
    QComboBox *m_showMessage = nullptr;
    QLabel *m_showMessageLabel = nullptr;
    QComboBox *m_sendEmail = nullptr;
    QComboBox *m_writeLog = nullptr;
    QLabel *m_writeLogLabel = nullptr;
    QComboBox *m_ftp = nullptr;
    QLabel *m_ftpLabel = nullptr;
    QComboBox *m_phoneReport = nullptr;
    QLabel *m_phoneReportLabel = nullptr;
    QComboBox *m_alarmSound = nullptr;
    QLabel *m_alarmSoundLabel = nullptr;
    QComboBox *m_soundPlayType = nullptr;
    QLabel *m_soundPlayTypeLabel = nullptr;
    QAbstractButton *m_setSound = nullptr;
};
