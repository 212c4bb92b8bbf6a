/*
 * Shows the blur-check record as a form and writes the form back into that record. The constructor
 * builds the widgets, ties m_record to the config buffer and hands the linkage part of the record
 * to CAlarmLinkagePanel. A reply arrives in onUpdateConfig and fills the widgets; onSaveConfig
 * takes the values back and passes the save on to the base class. Both directions work on the one
 * buffer, so a save is dropped while isWaiting() is true.
 */
#include "CBlurCheckAlarmConfig.h"

#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

// m_record is used as a view of a buffer of kLength bytes, so a struct of another size would read
// fields from the wrong bytes or run past the end.
static_assert(sizeof(BLUR_CHECK_ALARM_CONFIG_INFO) == CBlurCheckAlarmConfig::kLength, "record 73 is 2596 bytes");

using namespace SmartFormKit;

namespace {

// The constructor and buildForm both take the names from here, so the panel is given the same
// names the form was built with. The period button's spelling has to match the toolButton call in
// buildForm letter for letter.
AlarmLinkageNames blurNames()
{
    AlarmLinkageNames names;
    names.recordSeconds = QStringLiteral("labelSecondRecord");
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    names.periodButton = QStringLiteral("toolButtoPeriodSetting");
    return names;
}

AlarmLinkageRules blurRules()
{
    AlarmLinkageRules rules = AlarmLinkageRules::forListForm();
    // With the alarm-output row hidden the output list is still written
    // (all flags 0, the on byte 0).
    rules.hiddenOutputsWritten = true;
    return rules;
}

} // namespace

// The order matters: buildForm creates the widgets that the later lines dereference, and
// setConfigBuffer has to set m_record before bind can be given the address of its Linkage.
CBlurCheckAlarmConfig::CBlurCheckAlarmConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CBlurCheckAlarmConfig"));
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, blurNames(), blurRules());
    findChild<QWidget *>(QStringLiteral("labelChannel"))->hide();
    findChild<QWidget *>(QStringLiteral("comboBoxChannel"))->hide();
    setConfigBuffer(kConfigId, &m_record, kLength);
    m_linkage->bind(&m_record->Linkage);
    // The validator restricts typing, not setText, so a stored level outside 1 to 6 is still
    // displayed by onUpdateConfig.
    m_level->setValidator(new QIntValidator(1, 6, m_level));

    connect(m_ok, &QToolButton::clicked, this, &CBlurCheckAlarmConfig::onOK);
    // Signal to signal: Cancel leaves without copying the widgets into m_record.
    connect(m_cancel, &QToolButton::clicked, this, &CBlurCheckAlarmConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CBlurCheckAlarmConfig::onApply);
    connect(m_enable, &QCheckBox::stateChanged, this, &CBlurCheckAlarmConfig::onEnableCheckStatusChanged);
}

void CBlurCheckAlarmConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CBlurCheckAlarmConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(8));
    int row = 0;

    grid->addWidget(caption(this, "labelChannel", tr("Channel")), row, 0);
    grid->addWidget(combo(this, "comboBoxChannel", 80), row++, 1, Qt::AlignLeft);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, row++, 0, 1, 2);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaledPixels(80), scaledPixels(22));
        return e;
    };
    m_level = edit("lineEditLevel");
    grid->addWidget(caption(this, "labelLevel", tr("Level")), row, 0);
    grid->addWidget(m_level, row++, 1, Qt::AlignLeft);
    m_frequency = edit("lineEditCheckFrequency");
    grid->addWidget(caption(this, "labelCheckFrequency", tr("Check Frequency")), row, 0);
    grid->addWidget(m_frequency, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(this, "label", tr("Period")), row, 0);
    grid->addWidget(toolButton(this, "toolButtoPeriodSetting", tr("Setting")), row++, 1, Qt::AlignLeft);

    // The row number is handed along: the list form starts at the row given and returns the next
    // free one, from which addSwitches carries on.
    row = CAlarmLinkagePanel::buildListForm(this, grid, row, blurNames(), 6);
    static const char *const switches[6][3] = {
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelBuzzer", "Buzzer", "comboBoxBuzzer" },
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
    };
    row = addSwitches(this, grid, row, switches, 6);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
    addHiddenButtons(this, grid, row, 6);
    grid->setColumnStretch(5, 1);
    // These lookups have to follow addHiddenButtons, which creates the buttons; the constructor
    // then connects all three pointers.
    m_apply = findChild<QToolButton *>(QStringLiteral("toolButtonApply"));
    m_ok = findChild<QToolButton *>(QStringLiteral("toolButtonOK"));
    m_cancel = findChild<QToolButton *>(QStringLiteral("toolButtonCancel"));
}

// Cancel is left alone so that the page can still be left when the record is not valid. Direct
// children are enough, because Qt disables nested widgets along with their parent.
void CBlurCheckAlarmConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay())
            w->setEnabled(enabled);
    }
}

// The check box and the three buttons are left out: with the box cleared, the user must still be
// able to tick it again or save the off state.
void CBlurCheckAlarmConfig::onEnableCheckStatusChanged(int state)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_enable && w != m_ok && w != m_apply && w != m_cancel && w != overlay())
            w->setEnabled(state == Qt::Checked);
    }
}

void CBlurCheckAlarmConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update BlurCheck";
    const BLUR_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    setChildrenEnabled(valid != 0);
    // Called directly because setChecked emits stateChanged just on a change: with the box already
    // ticked and Enable 1, no signal would come to set the fields again after setChildrenEnabled.
    onEnableCheckStatusChanged(r.Enable ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(r.Enable != 0);
    m_frequency->setText(QString::number(r.CheckFrequency));
    m_level->setText(QString::number(r.Level));

    AlarmLinkageInputs inputs = linkageInputsOf(r);
    // Ability 105 turns the buzzer input off; while g_deviceAbility is null the input stays on.
    inputs.buzzer = !(g_deviceAbility && g_deviceAbility->has(105));
    m_linkage->fill(inputs);

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CBlurCheckAlarmConfig::onSaveConfig()
{
    // The container's buttons stay usable while the record is out: nothing
    // is saved over a buffer the read still owns.
    if (isWaiting())
        return;
    BLUR_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    r.Enable = m_enable->isChecked() ? 1 : 0;
    r.CheckFrequency = m_frequency->text().toInt();
    r.Level = m_level->text().toInt();
    // A false result ends the save before the base class is called.
    if (!m_linkage->readBack())
        return;
    CConfigPageBase::onSaveConfig();
}

void CBlurCheckAlarmConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CBlurCheckAlarmConfig::onApply()
{
    onSaveConfig();
}

// Any non-zero state enables the field, so partially checked (1) counts as well as checked (2),
// unlike in onEnableCheckStatusChanged.
void CBlurCheckAlarmConfig::onStateChanged(int state)
{
    m_frequency->setEnabled(state != 0);
}
