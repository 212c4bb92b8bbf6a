/*
 * Moves one plate record between the device buffer and the controls. An update fills the switch
 * and interval directly, gives the linkage part to the linkage panel and the area block to the
 * plate dialog; a save collects from the same places in reverse and then lets the base class send.
 * All of them work on the buffer behind m_record, which the constructor must register before
 * anything binds to it. Editing the plate area takes two steps: the button only asks for a
 * picture, and the dialog opens once a picture path arrives.
 */
#include "CLPRDetectConfig.h"

#include "CLPRConfig.h"
#include "SmartFormKit.h"
#include "core/VistrelLog.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "tesralink/TesraAlarmRecords.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

// The record is exchanged as raw bytes, so its layout must match the device's exactly. A changed
// member or packing stops the build here instead of shifting every later field.
static_assert(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO) == CLPRDetectConfig::kLength, "record 72 is 2744 bytes");
// The area member is handed to the plate dialog as a plain char block and copied back the same
// way, so a size difference would overrun it or leave a tail uncopied.
static_assert(sizeof(Tesra_LPRAreaCfg) == CLPRConfig::kBlockSize, "plate parameters are 156 bytes");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage.Interval) == 824, "interval at 824");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage.AlarmOutDelay) == 828, "output delay at 828");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage.WeekPlan) == 1344, "week plan at 1344");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage.RecordOn) == 2520, "record linkage byte at 2520");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage.WriteLog) == 2532, "write log at 2532");

using namespace SmartFormKit;

namespace {

AlarmLinkageNames plateNames()
{
    // The form builder and the linkage panel both take their widget names from here, so a name
    // changed in this place changes for both.
    AlarmLinkageNames names;
    names.recordSeconds = QStringLiteral("labelSecondRecord");
    names.alarmOutSeconds = QStringLiteral("labelSecondAlarmOut");
    return names;
}

} // namespace

CLPRDetectConfig::CLPRDetectConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CLPRDetectConfig"));
    // The default runner blocks until the dialog closes. A widget that is not a QDialog makes the
    // cast null and is skipped.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
    // Has to run first: the lines below use the combo, the line edit and the buttons it creates.
    buildForm();
    m_linkage = new CAlarmLinkagePanel(this, plateNames(), AlarmLinkageRules::forListForm());
    m_linkage->setDialogRunner([this](QWidget *dialog) { runDialog(dialog); });
    // m_record is null until this call, which receives the pointer's address. The bind below takes
    // an address inside the record, so it must stay after this line.
    setConfigBuffer(kConfigId, &m_record, kLength);
    m_sensitivity->addItems({ tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    m_plate = new CLPRConfig(this);
    m_plate->hide();
    m_interval->setValidator(new QIntValidator(0, 600, m_interval));
    m_linkage->bind(&m_record->Linkage);

    connect(m_enable, &QCheckBox::stateChanged, this, &CLPRDetectConfig::onEnableCheckStatusChanged);
    connect(m_lprInfo, &QToolButton::clicked, this, &CLPRDetectConfig::onBtnLprInfoSetting);
    connect(m_ok, &QToolButton::clicked, this, &CLPRDetectConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CLPRDetectConfig::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CLPRDetectConfig::onApply);
    // The style sheet's look for common buttons.
    m_lprInfo->setObjectName(QStringLiteral("CommonToolButton"));
}

void CLPRDetectConfig::setDialogRunner(std::function<void(QWidget *)> runner)
{
    m_runDialog = std::move(runner);
}

void CLPRDetectConfig::runDialog(QWidget *dialog)
{
    // Calling an empty std::function throws, so a runner set to null simply runs nothing.
    if (m_runDialog)
        m_runDialog(dialog);
}

void CLPRDetectConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CLPRDetectConfig"));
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

    // The sensitivity reaches no byte of the record.
    m_sensitivity = combo(this, "comboBoxSensitivity", 130);
    // The grid holds caption and field pairs side by side. Only the last cell of a line uses
    // row++, so sensitivity (columns 0 and 1) and plate settings (2 and 3) share one row.
    grid->addWidget(caption(this, "labelSensitivity", tr("Sensitivity")), row, 0);
    grid->addWidget(m_sensitivity, row, 1, Qt::AlignLeft);
    grid->addWidget(caption(this, "labelLprInfo", tr("Lpr Info")), row, 2);
    m_lprInfo = toolButton(this, "toolButtonLprInfoSetting", tr("Setting"));
    grid->addWidget(m_lprInfo, row++, 3, Qt::AlignLeft);
    grid->addWidget(caption(this, "labelPeriod", tr("Period")), row, 0);
    m_period = toolButton(this, "toolButtonPeriodSetting", tr("Setting"));
    grid->addWidget(m_period, row++, 1, Qt::AlignLeft);

    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditInterval"));
    m_interval->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_interval->setContextMenuPolicy(Qt::NoContextMenu);
    auto *seconds = new QLabel(tr("Seconds"), this);
    seconds->setObjectName(QStringLiteral("labelSecondInterval"));
    auto *line = new QHBoxLayout();
    line->setSpacing(scaledPixels(15));
    line->addWidget(m_interval);
    line->addWidget(seconds);
    line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(caption(this, "labelInterval", tr("Interval")), row, 0);
    grid->addLayout(line, row++, 1, 1, 5);

    // The builder adds its own rows starting at the given one and returns the row where the form
    // goes on.
    row = CAlarmLinkagePanel::buildListForm(this, grid, row, plateNames(), 6);
    static const char *const switches[6][3] = {
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelBuzzer", "Buzzer", "comboBoxBuzzer" },
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
    };
    row = addSwitches(this, grid, row, switches, 6);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
    // Must come before the three lookups below, which find these buttons by object name. A
    // differing name or type would leave a null pointer for the constructor to connect.
    addHiddenButtons(this, grid, row, 6);
    grid->setColumnStretch(5, 1);
    m_apply = findChild<QToolButton *>(QStringLiteral("toolButtonApply"));
    m_ok = findChild<QToolButton *>(QStringLiteral("toolButtonOK"));
    m_cancel = findChild<QToolButton *>(QStringLiteral("toolButtonCancel"));
}

void CLPRDetectConfig::setChildrenEnabled(bool enabled)
{
    // Direct children are enough, because a disabled parent disables whatever is inside it.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != overlay())
            w->setEnabled(enabled);
    }
}

void CLPRDetectConfig::onEnableCheckStatusChanged(int state)
{
    // The switch itself stays usable so that the page can be turned on again. Any state other than
    // fully checked counts as off.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_enable && w != m_plate && w != overlay())
            w->setEnabled(state == Qt::Checked);
    }
}

void CLPRDetectConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update LPRDetect";
    // The values are read through the registered record, not through the buffer argument.
    const PLATE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    setChildrenEnabled(valid != 0);
    // Called directly because setChecked signals only a change. If the box is already clear and
    // the new record is also off, no signal comes, and the rows enabled one line earlier would
    // stay enabled.
    onEnableCheckStatusChanged(r.Enable ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(r.Enable != 0);
    m_interval->setText(QString::number(r.Linkage.Interval));

    // The two channel counts are added in 64 bits and then limited: 32 + 8 gives 40, 60 + 8 gives
    // 64, and a negative sum gives 0.
    AlarmLinkageInputs inputs = linkageInputsOf(r);
    // A device has at most 64 channels; a larger count is a broken record.
    inputs.channels = std::clamp(int(int64_t(r.ChannelCount) + r.ChannelCount2), 0, kMaxChannels);
    m_linkage->fill(inputs);

    // Needed even if the dialog is never opened, since every completed save copies the dialog's
    // block back into the record; without it the previous channel's area would be written. No
    // picture is known yet, hence the empty path.
    m_plate->setPlateParam(reinterpret_cast<const char *>(&r.Area), QString());

    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CLPRDetectConfig::onSaveConfig()
{
    // The container's buttons stay usable while the record is out: nothing
    // is saved over a buffer the read still owns.
    if (isWaiting())
        return;
    PLATE_CHECK_ALARM_CONFIG_INFO &r = *m_record;
    r.Enable = m_enable->isChecked() ? 1 : 0;
    // An empty field converts to 0, which is inside the validator's range of 0 to 600.
    r.Linkage.Interval = m_interval->text().toInt();
    // A false result ends the save before the base class is reached, so nothing is sent.
    if (!m_linkage->readBack())
        return;
    m_plate->getPlateParam(reinterpret_cast<char *>(&r.Area));
    CConfigPageBase::onSaveConfig();
}

void CLPRDetectConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CLPRDetectConfig::onApply()
{
    onSaveConfig();
}

void CLPRDetectConfig::onBtnLprInfoSetting()
{
    Q_EMIT catchPicture();
}

void CLPRDetectConfig::onUpdateCapturePic(QString path)
{
    // A hidden page ignores the picture. While the dialog is open, a second picture would reload
    // the block over the edits in progress and run the dialog again.
    if (!isVisible() || m_plate->isVisible())
        return;
    m_plate->setPlateParam(reinterpret_cast<const char *>(&m_record->Area), path);
    runDialog(m_plate);
}
