/*
 * Shows and saves the settings of one alarm input for the configured channel, taken either from
 * the record's local block or from one of its IPC blocks. An arriving record decides in
 * onUpdateConfig which of the two kinds the channel has; blockFill then points the linkage panel
 * at the chosen block and loads the widgets from it. Choosing the other kind runs blockFill again
 * on the same record. Saving goes the opposite way: blockInUse finds the block, the page writes
 * its own fields, the panel reads back the rest, and the base class takes over. m_localOffered,
 * m_ipcOffered and m_ipcIndex tie these steps together and must describe the record now in the
 * buffer.
 */
#include "CAlarmInputConfig.h"

#include "CAlarmLinkagePanel.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

// kLength is the size handed to setConfigBuffer together with the record, so a change of member or
// padding has to stop the build here.
static_assert(sizeof(ALARM_IN_CONFIG_INFO) == CAlarmInputConfig::kLength, "the alarm input record is 198420 bytes");

namespace {

// These strings are object names that buildForm gives to its widgets, and they have to match
// letter for letter. Rename one here and in buildForm together.
AlarmLinkageNames inputNames()
{
    AlarmLinkageNames names;
    names.recordSeconds = QStringLiteral("labelSecondRecord");
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    names.periodLabel = QStringLiteral("labelPeriod");
    names.periodButton = QStringLiteral("toolButtoPeriodSetting");
    names.setSoundPushButton = true;
    return names;
}

// Fixed choices for this page, handed to the panel once at construction. What varies with the
// record or the chosen kind goes through linkageInputs instead.
AlarmLinkageRules inputRules()
{
    AlarmLinkageRules rules;
    rules.alarmLightsOnType2 = false;
    rules.voiceNeedsEntries = false;
    rules.fillEnablesVoiceByCheck = false;
    rules.voiceChoiceFollowsCheck = true;
    rules.alarmOutDelayEditorMin = 0;
    rules.alarmOutDelayEditorMax = 3000;
    rules.hiddenSoundSavedOff = true;
    return rules;
}

} // namespace

CAlarmInputConfig::CAlarmInputConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmInputConfig"));
    // The order matters here: the panel is given names of widgets on this page, so the form is
    // built first, and setConfigBuffer receives the address of m_record before bind takes an
    // address inside that record.
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, inputNames(), inputRules());
    setConfigBuffer(kConfigId, &m_record, kLength);

    m_sensorType->addItems({ tr("Normal Close"), tr("Normal Open") });
    for (QComboBox *flag : { m_mobileMsg, m_multiMedia })
        flag->addItems({ tr("OFF"), tr("ON") });
    // The validator limits typing to 0 to 600 seconds but does not restrict setText, so blockFill
    // can show a stored value outside that range.
    m_interval->setValidator(new QIntValidator(0, 600, m_interval));

    m_linkage->bind(&m_record->Local.Linkage);
    // Apply, OK and Cancel keep their state whatever Enable says.
    for (QWidget *button : { m_apply, m_ok, m_cancel })
        m_linkage->exemptFromEnable(button);
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));
    m_ok->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));

    connect(m_ok, &QAbstractButton::clicked, this, &CAlarmInputConfig::onOK);
    connect(m_cancel, &QAbstractButton::clicked, this, &CAlarmInputConfig::returnToMainPanel);
    connect(m_apply, &QAbstractButton::clicked, this, &CAlarmInputConfig::onApply);
    connect(m_alarmType, &QComboBox::currentIndexChanged, this, &CAlarmInputConfig::onAlarmTypeSelected);
    // After the panel's own handler: the rules of this page on top.
    connect(m_enable, &QCheckBox::stateChanged, this, [this](int state) { applyEnableRules(state); });
}

// Lays the form out in a grid of seven columns, 0 to 6, with the last one taking the spare width.
// Many widgets are kept in no member and can be reached just by object name, so the names are part
// of how the page works and not mere decoration.
void CAlarmInputConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CAlarmInputConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    // A width of 0 fixes the height alone, so a longer translated caption can take the room it
    // needs. The combo helper treats 0 the same way, which lets the sound combo fill the four
    // columns it spans.
    auto label = [this](const char *name, const QString &text, int width = 0) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            l->setFixedSize(scaledPixels(width), scaledPixels(22));
        else
            l->setFixedHeight(scaledPixels(22));
        return l;
    };
    auto combo = [this](const char *name, int width) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        if (width > 0)
            c->setFixedSize(scaledPixels(width), scaledPixels(22));
        else
            c->setFixedHeight(scaledPixels(22));
        return c;
    };
    auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaledPixels(width), scaledPixels(22));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        return e;
    };
    auto group = [this](const char *name) {
        auto *g = new CCheckGroupWidget(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setFixedHeight(scaledPixels(25));
        return g;
    };
    auto tool = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        return b;
    };
    auto hspacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };

    m_alarmTypeLabel = label("labelAlarmType", tr("AlarmType"));
    m_alarmType = combo("comboBoxAlarmType", 130);
    grid->addWidget(m_alarmTypeLabel, 0, 0);
    grid->addWidget(m_alarmType, 0, 1);

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, 1, 0);

    m_sensorType = combo("comboBoxType", 130);
    grid->addWidget(label("labelType", tr("Type"), 90), 2, 0);
    grid->addWidget(m_sensorType, 2, 1);

    grid->addWidget(label("labelPeriod", tr("Period")), 3, 0);
    grid->addWidget(tool("toolButtoPeriodSetting", tr("Setting")), 3, 1);

    m_interval = edit("lineEditInterval", 130);
    grid->addWidget(label("label", tr("Interval")), 4, 0);
    grid->addWidget(m_interval, 4, 1);
    grid->addWidget(label("label_2", tr("Seconds")), 4, 2);

    grid->addWidget(label("labelAlarmOut", tr("AlarmOut")), 5, 0);
    grid->addWidget(group("alarmOutFrame"), 5, 1, 1, 2);
    grid->addWidget(label("labelDelayAlarmOut", tr("Delay")), 5, 3);
    grid->addWidget(edit("lineEditAlarmOutDelay", 130), 5, 4);
    grid->addWidget(label("labelSecondAlarmOut", tr("Seconds")), 5, 5);
    grid->addItem(hspacer(), 5, 6);

    grid->addWidget(label("labelRecord", tr("Record")), 6, 0);
    grid->addWidget(group("recordFrame"), 6, 1, 1, 6);
    grid->addWidget(label("labelDelayRecord", tr("Delay")), 7, 0);
    grid->addWidget(edit("lineEditRecordDelay", 130), 7, 1);
    grid->addWidget(label("labelSecondRecord", tr("Seconds")), 7, 2);
    grid->addWidget(label("labelSnapshot", tr("Snapshot")), 8, 0);
    grid->addWidget(group("snapFrame"), 8, 1, 1, 6);
    grid->addWidget(label("labelTour", tr("Tour")), 9, 0);
    grid->addWidget(group("tourFrame"), 9, 1, 1, 6);

    grid->addWidget(label("labelPTZLink", tr("PTZ Activation")), 10, 0);
    grid->addWidget(combo("comboBoxPTZActivitionChannel", 130), 10, 1);
    grid->addWidget(combo("comboBoxPTZActionOpr", 80), 10, 2);
    grid->addWidget(edit("lineEditPTZActivitionParam", 80), 10, 3);

    // Rows of captioned switches.
    auto switchRow = [&](const char *layoutName, int row,
                         std::initializer_list<std::pair<std::pair<const char *, const char *>, const char *>> items) {
        auto *line = new QHBoxLayout();
        line->setObjectName(QString::fromLatin1(layoutName));
        line->setSpacing(scaledPixels(15));
        for (const auto &item : items) {
            // At least 90 wide; a longer caption widens it rather than being cut.
            QLabel *caption = label(item.first.first, tr(item.first.second));
            caption->setMinimumWidth(scaledPixels(90));
            line->addWidget(caption);
            line->addWidget(combo(item.second, 90));
        }
        line->addItem(hspacer());
        grid->addLayout(line, row, 0, 1, 7);
    };
    // The captions reach tr() through a variable inside switchRow, where the translation tools
    // cannot see the text. QT_TR_NOOP marks each literal for them; a caption added without it
    // would stay untranslated.
    switchRow("horizontalLayout_3", 11,
        { { { "labelWriteLog", QT_TR_NOOP("Write Log") }, "comboBoxWriteLog" },
            { { "labelShowMessage", QT_TR_NOOP("Show Message") }, "comboBoxShowMessage" },
            { { "labelSendEmail", QT_TR_NOOP("Send Email") }, "comboBoxSendEmail" } });
    switchRow("horizontalLayout_4", 12,
        { { { "labelFTP", QT_TR_NOOP("FTP") }, "comboBoxFTP" },
            { { "labelMobileMsg", QT_TR_NOOP("MobileMsg") }, "comboBoxMobileMsg" },
            { { "labelPMS", QT_TR_NOOP("Phone Report") }, "comboBoxPhoneReport" } });
    switchRow("horizontalLayout_5", 13,
        { { { "labelMultiMedia", QT_TR_NOOP("MultiMedia") }, "comboBoxMultiMedia" },
            { { "labelAlarmSound", QT_TR_NOOP("Alarm Sound") }, "comboBoxAlarmSound" } });
    // switchRow creates these combos without returning them, so they are fetched by name once
    // their rows exist. The constructor fills both with OFF and ON.
    m_mobileMsg = findChild<QComboBox *>(QStringLiteral("comboBoxMobileMsg"));
    m_multiMedia = findChild<QComboBox *>(QStringLiteral("comboBoxMultiMedia"));

    grid->addWidget(label("labelSoundPlayType", tr("SoundPlayType")), 14, 0);
    grid->addWidget(combo("comboBoxSoundPlayType", 0), 14, 1, 1, 4);
    auto *setSound = new QPushButton(tr("Setting"), this);
    setSound->setObjectName(QStringLiteral("btnSetSound"));
    setSound->setFixedSize(scaledPixels(75), scaledPixels(22));
    grid->addWidget(setSound, 14, 5);
    grid->addItem(hspacer(), 14, 6);

    // This stretching row takes the spare height and keeps the button row at the bottom of the
    // page.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 15, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(scaledPixels(15));
    buttons->addItem(hspacer());
    m_apply = tool("toolButtonApply", tr("Apply"));
    m_ok = tool("toolButtonOK", tr("OK"));
    m_cancel = tool("toolButtonCancel", tr("Cancel"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 16, 0, 1, 7);
    grid->setColumnStretch(6, 1);
}

// Finds the block that the widgets stand for, or null when the channel has no input of either
// kind. Index 0 means local just when a local input was offered; if IPC is the sole entry it also
// sits at index 0, and the second flag is what sends it on to the IPC block.
ALARM_IN_INFO *CAlarmInputConfig::blockInUse() const
{
    if (m_alarmType->currentIndex() == 0 && m_localOffered)
        return &m_record->Local;
    if (!m_ipcOffered || m_ipcIndex < 0 || m_ipcIndex >= kIpcInputs)
        return nullptr;
    return &m_record->Ipc[m_ipcIndex];
}

// Collects what the panel needs to know about the device for the chosen kind. The voice lists are
// pointers into m_record, not copies, so the result is valid no longer than the record.
AlarmLinkageInputs CAlarmInputConfig::linkageInputs(bool local) const
{
    const ALARM_IN_CONFIG_INFO &r = *m_record;
    AlarmLinkageInputs inputs = linkageSupportOf(r);
    inputs.voiceType2 = r.VoiceSupportedType2 != 0;
    inputs.voiceOther = r.VoiceSupported != 0;
    // Both voice flags name the record's one list.
    inputs.voicesType2 = &r.Voices;
    inputs.voicesOther = &r.Voices;
    // Counts out of range show nothing rather than wrap.
    const qint64 channels = qint64(r.DigitalCount) + r.AnalogCount;
    inputs.channels = channels > 0 && channels <= CAlarmLinkagePanel::kMaxChannels ? int(channels) : 0;
    inputs.outputs = r.AlarmOutCount;
    // "Voice" only for the local input of a device not of type 2.
    inputs.offerVoice = local && g_configDeviceType != 2;
    return inputs;
}

// Loads the widgets from one block; kind is 0 for local and 1 for IPC. m_kindInUse is set first
// because applyEnableRules reads it. withSound is true when a record has just arrived and false
// when the user merely switches kinds.
void CAlarmInputConfig::blockFill(ALARM_IN_INFO *block, int kind, bool withSound)
{
    m_kindInUse = kind;
    m_linkage->setBlock(&block->Linkage);
    AlarmLinkageInputs inputs = linkageInputs(kind == 0);
    inputs.fillSound = withSound;
    m_linkage->setInputs(inputs);
    const int state = block->Enable ? Qt::Checked : Qt::Unchecked;
    // Called directly rather than left to the check box, which sends no signal when its state
    // stays the same, as when two blocks are both enabled. The page's rules follow because they
    // override part of what the panel's handler sets.
    m_linkage->onEnableCheckStatusChanged(state);
    applyEnableRules(state);
    // A value other than 0 or 1 leaves the combo without a selection. onSaveConfig skips the field
    // in that case, so the stored value survives a save.
    m_sensorType->setCurrentIndex(block->SensorType == 0 || block->SensorType == 1 ? block->SensorType : -1);
    {
        // The handler above ran already; the box only shows the byte.
        const QSignalBlocker quiet(m_enable);
        m_enable->setChecked(block->Enable != 0);
    }
    m_interval->setText(QString::number(block->Linkage.Interval));
    m_mobileMsg->setCurrentIndex(block->Linkage.Reserved9FC[0] ? 1 : 0);
    m_multiMedia->setCurrentIndex(block->Linkage.Reserved9FC[1] ? 1 : 0);
    m_linkage->fill(inputs);
}

// Runs after the panel's handler each time Enable changes. The kind selector is switched on again
// here so that a disabled input does not keep the user from reaching the other kind.
void CAlarmInputConfig::applyEnableRules(int state)
{
    Q_UNUSED(state);
    // Local inputs are always switchable; an IPC camera says whether its
    // input may be switched from here.
    m_enable->setEnabled(m_kindInUse == 0 || m_record->IpcEnableEditable != 0);
    m_alarmTypeLabel->setEnabled(true);
    m_alarmType->setEnabled(true);
}

// Goes over the direct children alone, since Qt disables the descendants of a disabled widget with
// it. Cancel is left out so the page can be left after a failed read; the overlay and separate
// windows keep their own state.
void CAlarmInputConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay() && !w->isWindow())
            w->setEnabled(enabled);
    }
}

void CAlarmInputConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update AlarmInputConfig";
    // This comes before the fill, whose enable rules then refine the state of single widgets; in
    // the other order it would overwrite them.
    setChildrenEnabled(ok != 0);

    const ALARM_IN_CONFIG_INFO &r = *m_record;
    m_localOffered = false;
    m_ipcOffered = false;
    // IPC channels are numbered after the analog ones. With 8 analog and 8 digital channels,
    // channel 10 gives IPC index 2. An analog channel keeps its own number here, but the test
    // further down offers it no IPC entry.
    m_ipcIndex = g_configChannel >= r.AnalogCount ? g_configChannel - r.AnalogCount : g_configChannel;
    m_linkage->setPageChannel(m_ipcIndex);

    for (QWidget *w : std::initializer_list<QWidget *> { findChild<QLabel *>(QStringLiteral("labelMobileMsg")),
             m_mobileMsg, findChild<QLabel *>(QStringLiteral("labelMultiMedia")), m_multiMedia })
        w->setVisible(false);
    m_alarmTypeLabel->setVisible(r.KindSelectorShown != 0);
    m_alarmType->setVisible(r.KindSelectorShown != 0);

    // clear() and the first addItem() emit currentIndexChanged, which calls onAlarmTypeSelected at
    // once. Both flags are false at that moment, and each is set after its item is added, so the
    // handler does nothing and the block is filled once, below. Setting a flag before its
    // addItem() would cause an extra fill without sound.
    m_alarmType->clear();
    if (r.LocalInputCount != 0 && g_configChannel < r.LocalInputCount) {
        m_alarmType->addItem(tr("Local Alarm"));
        m_localOffered = true;
    }
    // The record holds 64 IPC inputs: a channel beyond them has none here.
    if (r.DigitalCount != 0 && g_configChannel >= r.AnalogCount && m_ipcIndex >= 0 && m_ipcIndex < kIpcInputs) {
        m_alarmType->addItem(tr("IPC Alarm"));
        m_ipcOffered = true;
    }

    // Local comes first because it is the entry at index 0 when both exist. If neither kind is
    // offered nothing is filled, and blockInUse returns null so that a save stops early.
    if (m_localOffered) {
        qCDebug(lcVistrelDevConfig) << "_alarmPeriod->setTimePreiod()";
        blockFill(&m_record->Local, 0, true);
    } else if (m_ipcOffered) {
        blockFill(&m_record->Ipc[m_ipcIndex], 1, true);
    }

    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CAlarmInputConfig::onSaveConfig()
{
    // While a read or save is out the buffer belongs to it.
    if (isWaiting())
        return;
    ALARM_IN_INFO *block = blockInUse();
    if (!block)
        return;
    // The panel is pointed at this block again before readBack, so its fields go into the same
    // block as the three written here.
    m_linkage->setBlock(&block->Linkage);
    block->Enable = m_enable->isChecked() ? 1 : 0;
    if (m_sensorType->currentIndex() >= 0)
        block->SensorType = m_sensorType->currentIndex();
    // An empty box converts to 0.
    block->Linkage.Interval = m_interval->text().toInt();
    // When the panel refuses its input, the base class is not called and no save starts.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

void CAlarmInputConfig::onApply()
{
    onSaveConfig();
}

void CAlarmInputConfig::onOK()
{
    onSaveConfig();
    // Emitted as soon as onSaveConfig returns, including when it returned early.
    Q_EMIT returnToMainPanel();
}

// Switching kinds loads the other block but does not save the one being left: Enable, type and
// interval are written to the record in onSaveConfig. An index of -1, sent when the combo is
// cleared, finds both flags false and changes nothing.
void CAlarmInputConfig::onAlarmTypeSelected(int index)
{
    if (index == 0 && m_localOffered)
        blockFill(&m_record->Local, 0, false);
    else if (m_ipcOffered)
        blockFill(&m_record->Ipc[m_ipcIndex], 1, false);
}
