/*
 * Fills a form from a fixed-size motion alarm record and writes the operator's edits back into the
 * same memory. A read reaches onUpdateConfig, which compares the record with a private copy of the
 * last one shown, hands the linkage part to the panel and loads the region and rule dialogs.
 * onSaveConfig gathers widgets, panel and dialogs into the record before the base class takes
 * over. The region button only asks for a picture; the dialog opens when onUpdateCapturePic
 * receives its path. The humanoid box and the record's rule support decide which of the three
 * dialogs that is.
 */
#include "CVDMotionDetect.h"

#include "CAlarmLinkagePanel.h"
#include "CAreaSelect.h"
#include "CPeaInHumanPed.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"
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

#include <algorithm>
#include <cstring>

// The page compares and copies the record as kLength raw bytes, so the struct must be exactly that
// long or fields would be missed or memory overrun.
static_assert(sizeof(MOTION_ALARM_CONFIG_INFO) == CVDMotionDetect::kLength, "the motion record is 122140 bytes");
// Rule and capability entries cross to the rule dialog as plain char pointers, so the compiler
// cannot catch a layout mismatch; these checks on the sizes do.
static_assert(sizeof(Tesra_HumanRuleEntry) == CPeaInHumanPed::kRuleBytes, "a rule entry is 1056 bytes");
static_assert(sizeof(Tesra_HumanRuleCapability) == CPeaInHumanPed::kCapabilityBytes, "a capability entry is 36 bytes");

namespace {

QLabel *caption(QWidget *page, const char *name, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(scaledPixels(100));
    label->setFixedHeight(scaledPixels(22));
    return label;
}

} // namespace

CVDMotionDetect::CVDMotionDetect(QWidget *parent)
    : CConfigPageBase(parent)
    , m_shown(new char[kLength]())
{
    // The order of construction matters. The panel receives the page and a set of names rather
    // than widget pointers, so the form is built first with the same names. setConfigBuffer comes
    // before anything that reads through m_record.
    setObjectName(QStringLiteral("DeviceConfigWidget_CVDMotionDetect"));
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames(), AlarmLinkageRules());
    setConfigBuffer(kConfigId, &m_record, kLength);

    m_sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex.
    // Filling the form with an unknown level therefore leaves m_levelShown false until the
    // operator picks one.
    connect(m_sensitivity, &QComboBox::activated, this, [this] { m_levelShown = true; });

    m_brask = new CBraskAreaSelect(this);
    m_brask->hide();
    m_area = new CAreaSelect(this);
    m_area->hide();
    m_rule = new CPeaInHumanPed(this);
    m_rule->hide();
    // By default only a QDialog is run, and exec() blocks here in a nested event loop; for another
    // kind of widget the call does nothing.
    m_runDialog = [](QWidget *dialog) {
        if (auto *modal = qobject_cast<QDialog *>(dialog))
            modal->exec();
    };

    m_interval->setValidator(new QIntValidator(0, 600, m_interval));
    // The panel keeps working on the linkage block inside this page's record, so its readBack and
    // the page's own writes end up in the same buffer.
    m_linkage->bind(&m_record->Settings.Linkage);
    // The dialogs are children of this page too, so they are named to the panel as exceptions to
    // its enabling and disabling.
    for (QWidget *dialog :
        { static_cast<QWidget *>(m_area), static_cast<QWidget *>(m_brask), static_cast<QWidget *>(m_rule) })
        m_linkage->exemptFromEnable(dialog);
    connect(m_linkage, &CAlarmLinkagePanel::updateConfigByChannelChanged, this,
        &CVDMotionDetect::updateConfigByChannelChanged);
    // After the panel's own enable rule: the region button has rules of its own.
    connect(m_enable, &QCheckBox::stateChanged, this, &CVDMotionDetect::regionButtonByState);
    connect(m_ipcSound, &QComboBox::currentIndexChanged, this, &CVDMotionDetect::onIPCSoundPlayTypeChanged);
    connect(m_humanoid, &QCheckBox::stateChanged, this, &CVDMotionDetect::onUpdateHumanoidDetectCheckState);
    connect(m_regionButton, &QToolButton::clicked, this, &CVDMotionDetect::onBtnRegionSetting);
    connect(m_ipcSetSound, &QPushButton::clicked, m_linkage, &CAlarmLinkagePanel::onBtnSetSoundClicked);
    // The names given in buildForm are replaced only now, after the panel was made. From here on a
    // lookup by the earlier names no longer finds these two buttons.
    m_regionButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_ipcSetSound->setObjectName(QStringLiteral("CommonToolButton"));
}

CVDMotionDetect::~CVDMotionDetect() = default;

void CVDMotionDetect::buildForm()
{
    setWindowTitle(QStringLiteral("CVDMotionDetect"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(25), scaledPixels(40), scaledPixels(25), scaledPixels(40));
    grid->setSpacing(scaledPixels(10));

    // Not kept in a member: the linkage panel fills the channels, and the page asks it for the
    // current one through pageChannel().
    auto *channel = new QComboBox(this);
    channel->setObjectName(QStringLiteral("comboBoxCho"));
    channel->setFixedSize(scaledPixels(130), scaledPixels(22));
    grid->addWidget(caption(this, "label_3", tr("Channel")), 0, 0);
    grid->addWidget(channel, 0, 1, Qt::AlignLeft);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, 0, 2, 1, 2);

    m_sensitivity = new QComboBox(this);
    m_sensitivity->setObjectName(QStringLiteral("comboBoxSensitivity"));
    m_sensitivity->setFixedSize(scaledPixels(130), scaledPixels(22));
    grid->addWidget(caption(this, "label", tr("Sensitivity")), 1, 0);
    grid->addWidget(m_sensitivity, 1, 1, Qt::AlignLeft);
    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setFixedSize(scaledPixels(130), scaledPixels(22));
    auto *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_interval);
    auto *seconds = new QLabel(tr("Seconds"), this);
    seconds->setObjectName(QStringLiteral("label_5"));
    intervalRow->addWidget(seconds);
    intervalRow->addStretch(1);
    grid->addWidget(caption(this, "label_4", tr("Interval")), 1, 2);
    grid->addLayout(intervalRow, 1, 3);

    m_regionLabel = caption(this, "labelRegion", tr("Region"));
    m_regionButton = new QToolButton(this);
    m_regionButton->setObjectName(QStringLiteral("toolButtonRegionSetting"));
    m_regionButton->setText(tr("Setting"));
    m_regionButton->setFixedSize(scaledPixels(75), scaledPixels(25));
    grid->addWidget(m_regionLabel, 2, 0);
    grid->addWidget(m_regionButton, 2, 1, Qt::AlignLeft);
    m_humanoid = new QCheckBox(tr("HumanoidDetect"), this);
    m_humanoid->setObjectName(QStringLiteral("checkBoxHumanoidDetect"));
    m_humanoid->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_humanoid, 2, 2, 1, 2);

    // The panel adds its rows from row 3 and returns the next free one. The IPC row goes there and
    // the stretching spacer one row below, so added linkage rows push both down.
    int row = CAlarmLinkagePanel::buildForm(this, grid, 3, AlarmLinkageNames());

    m_ipcAlarm = new QCheckBox(tr("IPC Link Alarm"), this);
    m_ipcAlarm->setObjectName(QStringLiteral("checkBoxIPCAlarm"));
    m_ipcAlarm->setFixedHeight(scaledPixels(22));
    m_ipcSound = new QComboBox(this);
    m_ipcSound->setObjectName(QStringLiteral("comboBoxIPCSoundPlayType"));
    m_ipcSound->setFixedSize(scaledPixels(130), scaledPixels(22));
    m_ipcSetSound = new QPushButton(tr("Setting"), this);
    m_ipcSetSound->setObjectName(QStringLiteral("btnSetIPCSound"));
    m_ipcSetSound->setFixedSize(scaledPixels(75), scaledPixels(22));
    auto *ipcRow = new QHBoxLayout;
    ipcRow->addWidget(m_ipcSound);
    ipcRow->addWidget(m_ipcSetSound);
    ipcRow->addStretch(1);
    grid->addWidget(m_ipcAlarm, row, 0);
    grid->addLayout(ipcRow, row++, 1, 1, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    grid->setColumnStretch(3, 1);
}

bool CVDMotionDetect::rulesSupported() const
{
    return m_record->HumanoidRulesSupported != 0;
}

// Looks at the grid size alone, not at RegionGridFlag, so the button can be enabled for a record
// whose region the dialogs do not load.
bool CVDMotionDetect::regionSized() const
{
    return m_record->GridRows > 0 && m_record->GridColumns > 0;
}

// Guards each index into HumanRules and RuleCapabilities. The initial m_channel of -1 fails the
// test, as does a channel equal to TESRA_ALARM_CHANNELS.
bool CVDMotionDetect::channelHasEntries() const
{
    return m_channel >= 0 && m_channel < TESRA_ALARM_CHANNELS;
}

// By the time this runs the record is read through m_record; the buffer argument is only passed
// on. The base call comes last, after the widgets match the record.
void CVDMotionDetect::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    if (std::memcmp(m_shown.get(), m_record, kLength) == 0) {
        // Shown already: the widgets stay as they are. A read still out ends
        // here all the same, or the page would wait for ever.
        if (isWaiting())
            CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
        return;
    }
    // Taken before the fill, so the copy holds the record as it arrived and later edits to
    // m_record do not touch it.
    std::memcpy(m_shown.get(), m_record, kLength);
    qCDebug(lcVistrelDevConfig) << "update VDMotionDetect";
    MOTION_ALARM_CONFIG_INFO &r = *m_record;
    m_device = device;

    const AlarmLinkageInputs inputs = voiceLinkageInputsOf(r);
    m_linkage->setInputs(inputs);

    // The page-wide state goes first, so that the enable rule and then the region button's own
    // rule can narrow it.
    m_linkage->setChildrenEnabled(valid != 0);
    m_regionButton->setEnabled(regionSized());
    const int state = r.Settings.Enable ? Qt::Checked : Qt::Unchecked;
    // Both handlers are called directly because setChecked below emits stateChanged only if the
    // box really changes. A second record with the same Enable value would otherwise leave the
    // states just set by setChildrenEnabled.
    m_linkage->onEnableCheckStatusChanged(state);
    regionButtonByState(state);
    m_linkage->fillChannels(device, inputs.channels);
    // Valid only after fillChannels. The humanoid box, the rule dialog and the save all use this
    // index.
    m_channel = m_linkage->pageChannel();
    m_enable->setChecked(r.Settings.Enable != 0);
    m_levelShown = r.Settings.Sensitivity >= 1 && r.Settings.Sensitivity <= 6;
    // Levels count from 1 and combo indexes from 0: level 4 selects index 3, "Higher". Level 0 or
    // 7 selects nothing (-1), and the save then leaves the stored value alone.
    m_sensitivity->setCurrentIndex(m_levelShown ? r.Settings.Sensitivity - 1 : -1);
    m_interval->setText(QString::number(r.Settings.Linkage.Interval));

    if (g_configDeviceType == 2) {
        m_ipcSound->clear();
        m_ipcSound->hide();
        m_ipcAlarm->hide();
        m_ipcSetSound->hide();
    }
    m_linkage->fill(inputs);
    // Cleared on each fill and set again only if the IPC widgets are offered, so that a save never
    // writes IpcSettings from hidden widgets.
    m_ipcShown = false;
    if (g_configDeviceType != 2) {
        // The count comes from the device and is limited before it is used as a loop bound over
        // the entries.
        const int entries = std::clamp(int(r.VoicesIpc.Count), 0, int(CAlarmLinkagePanel::kMaxVoices));
        if (r.IpcLinkSupported != 0 && entries > 0) {
            m_ipcShown = true;
            m_ipcAlarm->show();
            m_ipcSound->show();
            m_ipcAlarm->setChecked(r.IpcSettings.Linkage.Voice != 0);
            m_ipcSound->clear();
            // An id that matches no entry falls back to the first one. There is no break, so of
            // several entries with the same id the last is chosen.
            int chosen = 0;
            for (int i = 0; i < entries; ++i) {
                const auto &entry = r.VoicesIpc.Entries[i];
                const QString name
                    = QString::fromLocal8Bit(entry.Name, int(strnlen(entry.Name, CAlarmLinkagePanel::kVoiceNameBytes)));
                // The voice id travels as item data; the save and the custom voice test read it
                // from there, not from the index.
                m_ipcSound->addItem(name, int(entry.Id));
                if (entry.Id == r.IpcSettings.Linkage.VoiceId)
                    chosen = i;
            }
            m_ipcSound->setCurrentIndex(chosen);
            // setCurrentIndex emits nothing if the index is already current, as after adding the
            // first item with chosen at 0. The direct call sets the button's visibility in that
            // case too.
            onIPCSoundPlayTypeChanged(chosen);
        } else {
            m_ipcAlarm->hide();
            m_ipcSound->hide();
            m_ipcSetSound->hide();
        }
    }

    // Without the grid flag the dialogs get a 0 by 0 grid and m_regionLoaded stays false, so the
    // save skips the region. With the flag and 18 rows it is true; with 40 rows it is false again.
    const bool flag = r.Settings.RegionGridFlag != 0;
    m_regionRows = flag ? r.GridRows : 0;
    m_regionColumns = flag ? r.GridColumns : 0;
    m_regionLoaded = flag && m_regionRows >= 1 && m_regionRows <= CRegionSelectDialog::kMaxRows;
    // Reset here because the humanoid handler leaves the text alone when the box is checked but
    // rules are not supported; "Rule" could otherwise linger from the previous record.
    m_regionLabel->setText(tr("Region"));

    {
        // The humanoid box's own handler runs once the rules are in place.
        const QSignalBlocker block(m_humanoid);
        if (r.HumanoidSupported != 0 || r.HumanoidSupported2 != 0) {
            m_humanoid->show();
            m_humanoid->setChecked(channelHasEntries() && r.HumanRules[m_channel].HumanoidOn != 0);
        } else {
            m_humanoid->hide();
            m_humanoid->setChecked(false);
        }
    }
    onUpdateHumanoidDetectCheckState(m_humanoid->checkState());

    // Both dialogs get the same region, so either one is ready if the operator switches humanoid
    // detection before opening it.
    m_area->setRegion(short(m_regionRows), short(m_regionColumns), r.Settings.Region);
    m_brask->setRegion(short(m_regionRows), short(m_regionColumns), r.Settings.Region);
    if (channelHasEntries()) {
        m_rule->setRule(reinterpret_cast<const char *>(&r.HumanRules[m_channel]),
            reinterpret_cast<const char *>(&r.RuleCapabilities[m_channel]));
    }

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

// Does nothing while a request is out. Otherwise the order is fixed: common settings and linkage
// first, then rule and region, and the IPC copy last because it duplicates the finished Settings.
void CVDMotionDetect::onSaveConfig()
{
    if (isWaiting())
        return;
    MOTION_ALARM_CONFIG_INFO &r = *m_record;
    r.Settings.Enable = m_enable->isChecked() ? 1 : 0;
    if (m_levelShown)
        r.Settings.Sensitivity = m_sensitivity->currentIndex() + 1;
    // Empty text gives 0, since toInt returns 0 when it cannot convert.
    r.Settings.Linkage.Interval = m_interval->text().toInt();
    // A false from the panel ends the save before the base class is called.
    if (!m_linkage->readBack())
        return;

    const bool humanoid = m_humanoid->checkState() == Qt::Checked;
    if (channelHasEntries()) {
        Tesra_HumanRuleEntry &entry = r.HumanRules[m_channel];
        // The dialog's entry replaces the whole rule, including its HumanoidOn, so the checkbox
        // value must be written after the copy.
        std::memcpy(&entry, m_rule->rule(), sizeof entry);
        entry.HumanoidOn = humanoid ? 1 : 0;
    }
    if (m_regionLoaded) {
        // Rows past the device's grid were never shown: they go back as read.
        uint32_t region[CRegionSelectDialog::kMaxRows];
        (humanoid ? static_cast<CRegionSelectDialog *>(m_brask) : m_area)->getRegion(region);
        // Copies one 32-bit word per row: 18 rows are 72 bytes. The dialog not in use is then
        // reloaded with the saved region so that the two do not drift apart.
        std::memcpy(r.Settings.Region, region, size_t(m_regionRows) * sizeof(uint32_t));
        (humanoid ? static_cast<CRegionSelectDialog *>(m_area) : m_brask)
            ->setRegion(short(m_regionRows), short(m_regionColumns), r.Settings.Region);
    }
    if (m_ipcShown) {
        // The IPC settings become a copy of Settings, with only the voice switch and voice id
        // replaced by the IPC row's own values. Doing this before the region or linkage is written
        // would copy old data.
        std::memcpy(&r.IpcSettings, &r.Settings, sizeof r.IpcSettings);
        r.IpcSettings.Linkage.Voice = m_ipcAlarm->isChecked() ? 1 : 0;
        r.IpcSettings.Linkage.VoiceId = m_ipcSound->currentIndex() >= 0 ? m_ipcSound->currentData().toInt() : 0;
    }
    CConfigPageBase::onSaveConfig();
}

// Switches the button between region and rule editing. With the box checked but no rule support,
// label and button stay as they were, since the button then opens a region dialog.
void CVDMotionDetect::onUpdateHumanoidDetectCheckState(int state)
{
    if (state != 0) {
        if (rulesSupported()) {
            m_regionLabel->setText(tr("Rule"));
            m_regionButton->setEnabled(true);
        }
        return;
    }
    m_regionButton->setEnabled(regionSized());
    m_regionLabel->setText(tr("Region"));
}

// Normally the button needs both alarm enabled and a grid with a size. Rule editing needs no grid,
// so with humanoid detection and rule support only the enable state counts.
void CVDMotionDetect::regionButtonByState(int state)
{
    m_regionButton->setEnabled(state == Qt::Checked && regionSized());
    if (m_humanoid->checkState() == Qt::Checked && rulesSupported())
        m_regionButton->setEnabled(state != 0);
}

void CVDMotionDetect::onBtnRegionSetting()
{
    Q_EMIT catchPicture();
}

// Pictures are ignored while the page is hidden or one of its dialogs is open. A modal exec()
// still processes events, so a second picture could otherwise start a dialog on top of the first.
void CVDMotionDetect::onUpdateCapturePic(QString path)
{
    if (!isVisible() || m_area->isVisible() || m_brask->isVisible() || m_rule->isVisible())
        return;
    QWidget *dialog = nullptr;
    // Rule support is tested first: humanoid detection without it falls through to the rectangle
    // grid, and without humanoid detection the free grid opens.
    if (m_humanoid->checkState() == Qt::Checked && rulesSupported()) {
        m_rule->onUpdateCapturePic(path);
        dialog = m_rule;
    } else if (m_humanoid->checkState() == Qt::Checked) {
        m_brask->setPicture(path);
        dialog = m_brask;
    } else {
        m_area->setPicture(path);
        dialog = m_area;
    }
    m_runDialog(dialog);
}

// Also runs with index -1 when the combo is cleared; the test on index then hides the button
// without asking for item data.
void CVDMotionDetect::onIPCSoundPlayTypeChanged(int index)
{
    m_ipcSetSound->setVisible(index >= 0 && CAlarmLinkagePanel::isCustomVoice(m_ipcSound->itemData(index).toInt()));
}

// Forgets what was shown, so that the same record read after the page is shown again refills the
// widgets and drops edits that were left unsaved.
void CVDMotionDetect::hideEvent(QHideEvent *event)
{
    std::memset(m_shown.get(), 0, kLength);
    CConfigPageBase::hideEvent(event);
}
