// The alarm linkage block that every detection record embeds (record, tour
// and snapshot channels, alarm outputs with their delays, PTZ items, week
// plan, notification switches and buzzer, beep and voice), shown by one set
// of widgets. A page builds its form (one of the build functions, or its own
// widgets under the same names), then the panel binds the widgets by object
// name, fills them from the block and reads them back into it on save. Pages
// differ only in a few spellings (AlarmLinkageNames) and rules
// (AlarmLinkageRules); a row whose widgets a form lacks is left alone.
//
// The page keeps its record; the panel edits the block inside it in place,
// so bytes it does not interpret go back as read. A row the device hides
// (no alarm outputs, no record support, no sound) is neither checked nor
// written unless a rule says otherwise: its bytes go back as read, so a
// device without the feature can still save. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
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
    QString recordSeconds = QStringLiteral("labelSecondsRecord");
    QString alarmOutSeconds = QStringLiteral("labelSecondsAlarmOut");
    QString periodLabel = QStringLiteral("label_2");
    QString periodButton = QStringLiteral("toolButtonPeriodSetting");
    QString ptzLabel = QStringLiteral("labelPTZLink");
    QString phoneReportLabel = QStringLiteral("labelPMS");
    // btnSetSound is a push button on some forms, a tool button on others.
    bool setSoundPushButton = false;

    // The captions buildCompactForm names differently.
    static AlarmLinkageNames forCompactForm();
};

// Where a page departs from the panel's general rules.
struct AlarmLinkageRules
{
    // Channels as grids of buttons (CCheckGroupWidget), or as lists: a combo
    // box of channels with an "Enable" box for the one selected.
    enum Style { Grids, Lists };
    Style channels = Grids;
    // The panel runs the Enable box (checkBoxEnable) over the page's other
    // controls; false: the page does.
    bool enableRule = true;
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
    // Without "Voice" the voice list is emptied and the stored voice id goes
    // back as read; false: the list keeps what it showed.
    bool voicesClearedUnoffered = false;
    // The alarm sound row hides when it has neither "Beep" nor "Voice".
    bool soundRowHidesWhenEmpty = true;
    // The alarm sound list holds OFF, Beep and Voice before the first fill;
    // false: it is empty until then.
    bool soundChoicesBeforeFill = true;
    // A hidden alarm sound row is saved as "OFF"; false: its bytes go back
    // as read.
    bool hiddenSoundSavedOff = false;
    // "ALL" becomes channel 0 for indexing; false: the page channel stays -1.
    bool allIndexesFirstChannel = true;
    // Range the alarm output delay editor accepts (the save checks 10 to 3000).
    int alarmOutDelayEditorMin = 10;
    int alarmOutDelayEditorMax = 300;
    // What the save says when the alarm output delay is out of its range.
    const char *alarmOutTooShort = "The time of alarmout delay must be more than the 10!";
    const char *alarmOutTooLong = "The time of alarmout delay must be less than the 3000!";
    // Hidden rows whose channels and on byte the save still writes.
    bool hiddenOutputsWritten = false;
    bool hiddenRecordWritten = false;
    bool hiddenSnapshotWritten = true;
    // The switches show any non-zero byte as "ON" and a hidden switch keeps
    // its byte; false: they show the byte as the item (2 and above select
    // none) and every switch but a hidden buzzer is written.
    bool switchesOnOff = false;
    // A PTZ item of an unknown action reads "None" with its number; false:
    // "None" alone.
    bool unknownPtzActionNumbered = false;
    // Selecting such an item hides the number field.
    bool unknownPtzActionHidesNumber = false;

    // The rules the forms of buildListForm and buildCompactForm start from.
    static AlarmLinkageRules forListForm();
    static AlarmLinkageRules forCompactForm();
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
    bool buzzer = true;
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

// The support bytes every detection record starts with.
template <typename Record> AlarmLinkageInputs linkageSupportOf(const Record &r)
{
    AlarmLinkageInputs inputs;
    inputs.phoneReport = r.PhoneReportSupported != 0;
    inputs.record = r.RecordSupported != 0;
    inputs.snapshot = r.SnapSupported != 0;
    inputs.ftp = r.FtpSupported != 0;
    inputs.ptz = r.PtzSupported != 0;
    inputs.log = r.LogSupported != 0;
    return inputs;
}

// The same with the channel and output counts that follow them.
template <typename Record> AlarmLinkageInputs linkageInputsOf(const Record &r)
{
    AlarmLinkageInputs inputs = linkageSupportOf(r);
    inputs.channels = int(int64_t(r.ChannelCount) + r.ChannelCount2);
    inputs.outputs = r.AlarmOutCount;
    return inputs;
}

// The same with the voice flags and lists of both device types.
template <typename Record> AlarmLinkageInputs voiceLinkageInputsOf(const Record &r)
{
    AlarmLinkageInputs inputs = linkageInputsOf(r);
    inputs.voiceType2 = r.VoiceSupportedType2 != 0;
    inputs.voiceOther = r.VoiceSupported != 0;
    inputs.voicesType2 = &r.VoicesType2;
    inputs.voicesOther = &r.Voices;
    return inputs;
}

class CAlarmLinkagePanel : public QObject
{
    Q_OBJECT

public:
    // The four channel sets.
    enum List { AlarmOut = 0, Record, Snapshot, Tour, ListCount };
    // The notification switches.
    enum Switch { ShowMessage, SendEmail, WriteLog, Buzzer, Ftp, PhoneReport, SwitchCount };

    // Lists the panel reads and writes at most.
    static constexpr int kMaxChannels = 128;
    static constexpr int kMaxPtzItems = 64;
    static constexpr int kMaxVoices = 100;
    static constexpr int kVoiceNameBytes = 152;
    // Voice ids the operator may replace with a recording of their own.
    static bool isCustomVoice(int id) { return id == 550 || id == -2; }

    CAlarmLinkagePanel(CConfigPageBase *page, const AlarmLinkageNames &names, const AlarmLinkageRules &rules);
    ~CAlarmLinkagePanel() override;

    // The forms, made as children of `page` into `grid` from `row` on; each
    // returns the next free row.
    // Grids, the period row, two switches a row and the sound rows.
    static int buildForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names);
    // Lists and the PTZ row over `columns` columns; the page adds the switches.
    static int buildListForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names, int columns);
    // Grids with the output delay beside the outputs and two rows of three
    // switches; the period button is made for the page to place.
    static int buildCompactForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names);
    // Channel list item text: "Channel3" or "Channel3 Enable".
    static QString itemText(const char *context, int channel, bool on);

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
    QComboBox *listCombo(List list) const { return m_lists[list].combo; }
    QCheckBox *listCheck(List list) const { return m_lists[list].check; }
    QLineEdit *recordDelay() const { return m_recordDelay; }
    QLineEdit *alarmOutDelay() const { return m_outDelay; }
    QComboBox *ptzChannel() const { return m_ptzChannel; }
    QComboBox *ptzAction() const { return m_ptzAction; }
    QLineEdit *ptzNumber() const { return m_ptzParam; }
    // Runs a modal dialog; tests replace it so nothing blocks.
    void setDialogRunner(std::function<void(QWidget *)> runner) { m_runDialog = std::move(runner); }

    // Every direct child of the page but the channel combo (and the loading
    // overlay) enabled or disabled.
    void setChildrenEnabled(bool enabled);
    // The linkage rows (channels, delays and their labels, PTZ lists,
    // switches, the period button) enabled or disabled; the PTZ number and
    // the record row's "Seconds" stay as they are.
    void setLinkageEnabled(bool enabled);
    // The voice widgets enabled while `enabled` and "Voice" is chosen.
    void setVoiceEnabled(bool enabled);
    // True when the alarm sound combo's index `index` stands for "Voice".
    bool isVoiceIndex(int index) const;

    void onChannelNoChanged(int index);
    void onEnableCheckStatusChanged(int state);
    void onChannelSelected(List list, int index);
    void onEnableStatusChanged(List list, int state);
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
    // One channel set: a grid, or a list with its "Enable" box.
    struct ListWidgets
    {
        QLabel *label = nullptr;
        CCheckGroupWidget *grid = nullptr;
        QComboBox *combo = nullptr;
        QCheckBox *check = nullptr;
    };
    struct SwitchWidgets
    {
        QLabel *label = nullptr;
        QComboBox *combo = nullptr;
        bool shown = true;
    };
    const char *context() const;
    QString ptzText(int channel, int action, const QString &number) const;
    // A row's widgets, the channels first, as the device offers the row.
    void setRowShown(
        List list, bool shown, QLineEdit *delay = nullptr, QLabel *delayLabel = nullptr, QLabel *seconds = nullptr);
    void fillList(List list, int count);
    bool readList(List list, uint8_t *flags) const;
    void fillSwitches();
    void fillSound();
    void readSound();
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
    bool m_snapshotShown = false;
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
    ListWidgets m_lists[ListCount];
    QLineEdit *m_recordDelay = nullptr;
    QLabel *m_recordDelayLabel = nullptr;
    QLabel *m_recordSeconds = nullptr;
    QLineEdit *m_outDelay = nullptr;
    QLabel *m_outDelayLabel = nullptr;
    QLabel *m_outSeconds = nullptr;
    QComboBox *m_ptzChannel = nullptr;
    QLabel *m_ptzLabel = nullptr;
    QComboBox *m_ptzAction = nullptr;
    QLineEdit *m_ptzParam = nullptr;
    QAbstractButton *m_periodButton = nullptr;
    SwitchWidgets m_switches[SwitchCount];
    QComboBox *m_alarmSound = nullptr;
    QLabel *m_alarmSoundLabel = nullptr;
    QComboBox *m_soundPlayType = nullptr;
    QLabel *m_soundPlayTypeLabel = nullptr;
    QAbstractButton *m_setSound = nullptr;
};
