/*
 * Edits one channel's face detection alarm: an enable switch, an interval, a detection area and
 * the alarm linkage. onUpdateConfig spreads the record over the page's own widgets, the linkage
 * panel and the area dialog, and onSaveConfig gathers from the same three before it calls the base
 * class. The area dialog opens in two steps: the button emits catchPicture, and the dialog runs
 * once a picture path reaches onUpdateCapturePic. Its result stays in the dialog object until a
 * save copies it into the record.
 */
#include "CFaceDetectConfig.h"

#include "CFaceDetectSelectAreaConfig.h"
#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

// The struct is laid over the config buffer, so its size must equal the length given to
// setConfigBuffer. The area is passed to setArea and getArea as a bare char pointer without a
// length, so its size has to be pinned here too.
static_assert(sizeof(FACE_CHECK_ALARM_CONFIG_INFO) == CFaceDetectConfig::kLength, "record 74 is 18208 bytes");
static_assert(sizeof(FACE_CHECK_ALARM_CONFIG_INFO::Area) == CFaceDetectSelectAreaConfig::kAreaSize, "area is 16 bytes");

using namespace SmartFormKit;

namespace {

AlarmLinkageRules faceRules()
{
    // Starts from the list form's rules and changes the five settings below; the others stay as
    // forListForm sets them.
    AlarmLinkageRules rules = AlarmLinkageRules::forListForm();
    // The alarm sound row shows "Voice" whenever the record's voice flag is
    // set, and stays in place with "OFF" alone.
    rules.voiceNeedsEntries = false;
    rules.fillEnablesVoiceByCheck = false;
    rules.voiceChoiceFollowsCheck = false;
    rules.soundRowHidesWhenEmpty = false;
    rules.soundChoicesBeforeFill = false;
    return rules;
}

} // namespace

CFaceDetectConfig::CFaceDetectConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CFaceDetectConfig"));
    // By default a dialog runs modally through exec(); a widget that is not a QDialog is ignored.
    // setDialogRunner can replace this.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
    buildForm();
    // Built after buildForm, which has by then created the linkage rows under the same
    // AlarmLinkageNames.
    m_linkage = new CAlarmLinkagePanel(this, AlarmLinkageNames(), faceRules());
    // The lambda goes through runDialog and does not copy m_runDialog, so a runner set later also
    // applies to the panel's dialogs.
    m_linkage->setDialogRunner([this](QWidget *dialog) { runDialog(dialog); });
    m_area = new CFaceDetectSelectAreaConfig(this);
    m_area->hide();
    setConfigBuffer(kConfigId, &m_record, kLength);
    // Needs m_record, so it must follow setConfigBuffer.
    m_linkage->bind(&m_record->Linkage);

    connect(m_ok, &QToolButton::clicked, this, &CFaceDetectConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CFaceDetectConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CFaceDetectConfig::onApply);
    connect(m_enable, &QCheckBox::stateChanged, this, &CFaceDetectConfig::onEnableCheckStatusChanged);
    connect(m_areaButton, &QToolButton::clicked, this, &CFaceDetectConfig::onBtnLprInfoSetting);
    // The style sheet's look for common buttons.
    m_areaButton->setObjectName(QStringLiteral("CommonToolButton"));
}

void CFaceDetectConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = std::move(runner);
}

// An empty runner is allowed: the dialog is then not shown.
void CFaceDetectConfig::runDialog(QWidget *dialog)
{
    if (m_runDialog)
        m_runDialog(dialog);
}

void CFaceDetectConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CFaceDetectConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(8));
    int row = 0;

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, row++, 0, 1, 2);

    // The record holds no sensitivity: the row stays hidden.
    QLabel *sensitivityLabel = caption(this, "label", tr("Sensitivity"));
    // The hidden row still takes a grid row number, so the rows after it keep their places.
    QComboBox *sensitivity = combo(this, "comboBoxSensitivity", 130);
    sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    grid->addWidget(sensitivityLabel, row, 0);
    grid->addWidget(sensitivity, row++, 1, Qt::AlignLeft);
    sensitivityLabel->hide();
    sensitivity->hide();

    grid->addWidget(caption(this, "labelDetectArea", tr("Detect Area")), row, 0);
    // The pointer is kept because the constructor later renames the button for the style sheet,
    // after which a lookup by this name finds nothing.
    m_areaButton = toolButton(this, "toolButtonDetectAreaSetting", tr("Setting"));
    grid->addWidget(m_areaButton, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(this, "label_2", tr("Period")), row, 0);
    grid->addWidget(toolButton(this, "toolButtonPeriodSetting", tr("Setting")), row++, 1, Qt::AlignLeft);

    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_interval->setContextMenuPolicy(Qt::NoContextMenu);
    // The interval is limited to 0 to 600 seconds. An emptied field is saved as 0.
    m_interval->setValidator(new QIntValidator(0, 600, m_interval));
    auto *seconds = new QLabel(tr("Seconds"), this);
    seconds->setObjectName(QStringLiteral("label_5"));
    auto *line = new QHBoxLayout();
    line->setSpacing(scaledPixels(15));
    line->addWidget(m_interval);
    line->addWidget(seconds);
    line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(caption(this, "label_4", tr("Interval")), row, 0);
    grid->addLayout(line, row++, 1, 1, 5);

    // Returns the next free grid row, as addSwitches does, so further rows can follow however many
    // were built.
    row = CAlarmLinkagePanel::buildListForm(this, grid, row, AlarmLinkageNames(), 6);
    // In order: the label's object name, its caption and the combo's object name.
    static const char *const switches[6][3] = {
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelAlarmSound", "Alarm Sound", "comboBoxAlarmSound" },
    };
    row = addSwitches(this, grid, row, switches, 6);

    QLabel *soundPlayTypeLabel = caption(this, "labelSoundPlayType", tr("SoundPlayType"));
    QComboBox *soundPlayType = combo(this, "comboBoxSoundPlayType", 130);
    auto *setSound = new QPushButton(tr("Setting"), this);
    setSound->setObjectName(QStringLiteral("btnSetSound"));
    setSound->setFixedSize(scaledPixels(75), scaledPixels(25));
    auto *sound = new QHBoxLayout();
    sound->setSpacing(scaledPixels(15));
    sound->addWidget(soundPlayType);
    sound->addWidget(setSound);
    sound->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(soundPlayTypeLabel, row, 0);
    grid->addLayout(sound, row++, 1, 1, 5);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
    addHiddenButtons(this, grid, row, 6);
    grid->setColumnStretch(5, 1);
    // These lookups must follow addHiddenButtons, since findChild returns null for a button that
    // does not exist yet and the constructor connects all three pointers.
    m_apply = findChild<QToolButton *>(QStringLiteral("toolButtonApply"));
    m_ok = findChild<QToolButton *>(QStringLiteral("toolButtonOK"));
    m_cancel = findChild<QToolButton *>(QStringLiteral("toolButtonCancel"));
}

void CFaceDetectConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != overlay())
            w->setEnabled(enabled);
    }
}

// The enable box is left out so that it can be ticked again. The area dialog is a direct child of
// the page as well and is skipped, so this switch does not disable its content.
void CFaceDetectConfig::onEnableCheckStatusChanged(int state)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_enable && w != m_area && w != overlay())
            w->setEnabled(state == Qt::Checked);
    }
}

void CFaceDetectConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update FaceDetect";
    const FACE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    setChildrenEnabled(valid != 0);
    // Called directly because stateChanged fires just when the tick changes. If the box is already
    // unticked and the record has Enable 0, setChecked alone would leave the widgets as the line
    // above set them.
    onEnableCheckStatusChanged(r.Enable ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(r.Enable != 0);
    // The interval is part of the linkage block, but this page loads and stores it through its own
    // field.
    m_interval->setText(QString::number(r.Linkage.Interval));

    AlarmLinkageInputs inputs = linkageInputsOf(r);
    // One voice flag and list whatever the device type.
    inputs.voiceType2 = inputs.voiceOther = r.VoiceSupported != 0;
    // Both pointers lead into the record, so the panel is offered the list held there and not a
    // copy made here.
    inputs.voicesType2 = inputs.voicesOther = &r.Voices;
    m_linkage->fill(inputs);

    // Loaded with each accepted record, even if the dialog is not opened, because onSaveConfig
    // copies the dialog's area back regardless. Otherwise a save could store the area of an
    // earlier record. The picture path follows later through onUpdateCapturePic.
    m_area->setArea(reinterpret_cast<const char *>(r.Area), QString());

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

// Does nothing while the page is waiting.
void CFaceDetectConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    FACE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    r.Enable = m_enable->isChecked() ? 1 : 0;
    r.Linkage.Interval = m_interval->text().toInt();
    // A false result ends the save: the area is not copied and the base class is not called.
    if (!m_linkage->readBack())
        return;
    // Writes straight into the record's area field, whose 16 bytes are checked at the top.
    m_area->getArea(reinterpret_cast<char *>(r.Area));
    CConfigPageBase::onSaveConfig();
}

// Returns to the main panel even when the save ended early.
void CFaceDetectConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CFaceDetectConfig::onApply()
{
    onSaveConfig();
}

// Just asks for a picture. The dialog does not open here but when onUpdateCapturePic receives the
// path.
void CFaceDetectConfig::onBtnLprInfoSetting()
{
    Q_EMIT catchPicture();
}

// Ignores a picture while the page is hidden or the dialog is already open. A second picture would
// otherwise reload the area over the operator's unfinished edits and run the same dialog again.
void CFaceDetectConfig::onUpdateCapturePic(QString path)
{
    if (!isVisible() || m_area->isVisible())
        return;
    m_area->setArea(reinterpret_cast<const char *>(m_record->Area), path);
    runDialog(m_area);
}
