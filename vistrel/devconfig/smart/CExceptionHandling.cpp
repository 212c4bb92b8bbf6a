/*
 * Shows the device's storage and network fault alarms as a form and puts the operator's choices
 * back into the same record. A record arrives through onUpdateConfig, which rebuilds the event
 * combo; the combo's index signal then runs onEventSelected, and that loads the chosen entry into
 * the check boxes and fields. linkageOf and enableOf turn an event number into pointers inside
 * m_record, so loading and saving address the same bytes. Filling a widget can fire the same slots
 * as a click, and several steps are ordered around that. onSaveConfig copies the widgets into the
 * record before it calls the base class.
 */
#include "CExceptionHandling.h"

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
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <cstring>

// kLength is the size handed to setConfigBuffer, while the code reads the fields through the
// struct, so the two must agree. The checks below pin single fields as well, because a changed
// type or packing could move a field without altering the total size.
static_assert(
    sizeof(ABNORMAL_ALARM_CONFIG_INFO) == CExceptionHandling::kLength, "the abnormality record is 12888 bytes");
// An entry's Linkage is a plain byte array, so a flag's place in the record is the offset of
// Linkage plus the flag's offset inside Tesra_AlarmLinkage. If the sum moved,
// linkage[kShowMessage] would address another byte.
static_assert(
    offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageMissing.Linkage) + offsetof(Tesra_AlarmLinkage, ShowMessage) == 0x093D,
    "event 0 show message at 0x093D");
static_assert(
    offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageLack.Linkage) + offsetof(Tesra_AlarmLinkage, WriteLog) == 0x1D64,
    "event 1 write log at 0x1D64");
static_assert(
    offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageFailure.Linkage) + offsetof(Tesra_AlarmLinkage, Beep) == 0x1348,
    "event 2 beep at 0x1348");
static_assert(
    offsetof(ABNORMAL_ALARM_CONFIG_INFO, NetAbort.Linkage) + offsetof(Tesra_AlarmLinkage, PhoneReport) == 0x2777,
    "event 4 phone report at 0x2777");
// Event 1's limit at 0x1430 lies above event 2's timer at 0x141C: the entries do not follow the
// event numbers, so an entry cannot be found by multiplying its number by a size.
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageLack.FreeSpaceLimit) == 0x1430, "lower limit at 0x1430");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageFailure.TimedInterval) == 0x141C, "event 2 timer at 0x141C");

namespace {

// These offsets index the raw Linkage bytes of an entry, as in linkage[kBeep]. The same five serve
// whichever event linkageOf was asked for.
constexpr int kShowMessage = int(offsetof(Tesra_AlarmLinkage, ShowMessage));
constexpr int kSendEmail = int(offsetof(Tesra_AlarmLinkage, SendEmail));
constexpr int kPhoneReport = int(offsetof(Tesra_AlarmLinkage, PhoneReport));
constexpr int kBeep = int(offsetof(Tesra_AlarmLinkage, Beep));
constexpr int kWriteLog = int(offsetof(Tesra_AlarmLinkage, WriteLog));
static_assert(kWriteLog < TESRA_ALARM_LINKAGE_SHORT, "the flags lie in the embedded part of the block");

} // namespace

CExceptionHandling::CExceptionHandling(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CExceptionHandling"));
    // m_record gets its value through this call, and the slots connected below dereference it
    // without a null check.
    setConfigBuffer(kConfigId, &m_record, kLength);
    buildForm();

    connect(m_ok, &QToolButton::clicked, this, &CExceptionHandling::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CExceptionHandling::returnToMainPanel);
    connect(m_apply, &QToolButton::clicked, this, &CExceptionHandling::onApply);
    // This slot runs for changes made by code as well as by the operator: onUpdateConfig relies on
    // it to load the first event.
    connect(m_event, &QComboBox::currentIndexChanged, this, &CExceptionHandling::onEventSelected);
    connect(m_recordChannel, &QComboBox::currentIndexChanged, this, &CExceptionHandling::onSelectRecordChannel);
    connect(m_enableRecord, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableChannelRecord);
    connect(m_enable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableFunction);
    connect(m_timedAlarm, &QCheckBox::stateChanged, this, &CExceptionHandling::onTimedAlarmIntervalChanged);
}

void CExceptionHandling::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    // The boxes and labels must be direct children of the page, because onUpdateConfig and
    // onEnableFunction look for widgets with FindDirectChildrenOnly. A box placed inside a
    // container would no longer be switched by itself.
    auto check = [this](const QString &text, const char *name) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumHeight(scaledPixels(22));
        return box;
    };
    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(scaledPixels(22));
        return l;
    };

    m_eventTag = label(tr("Event"), "labelEventTag");
    m_eventTag->setFixedSize(scaledPixels(130), scaledPixels(22));
    m_event = new QComboBox(this);
    m_event->setObjectName(QStringLiteral("comboBoxExceptionHandlingEvent"));
    m_event->setFixedSize(scaledPixels(200), scaledPixels(22));
    grid->addWidget(m_eventTag, 0, 0);
    grid->addWidget(m_event, 0, 1, 1, 2, Qt::AlignLeft);

    m_enable = check(tr("Enable"), "checkBoxEnable");
    grid->addWidget(m_enable, 1, 0);
    m_screenTip = check(tr("Screen Tip"), "checkBoxScreenTip");
    m_buzzer = check(tr("Buzzer"), "checkBoxBusser");
    grid->addWidget(m_screenTip, 2, 0);
    grid->addWidget(m_buzzer, 2, 1);
    m_email = check(tr("Send Email"), "checkBoxSendEmail");
    m_phone = check(tr("Phone Report"), "checkBoxPMS");
    grid->addWidget(m_email, 3, 0);
    grid->addWidget(m_phone, 3, 1);
    m_writeLog = check(tr("WriteLog"), "checkBoxWriteLog");
    // The box stays hidden, but it still carries the record's write log flag from onEventSelected
    // to onSaveConfig. Without it the flag could not be saved as it was read.
    m_writeLog->hide();
    grid->addWidget(m_writeLog, 4, 0);

    m_timedAlarm = check(tr("Timed Alarm"), "checkBoxTimedAlarm");
    m_interval = new QLineEdit(this);
    m_interval->setObjectName(QStringLiteral("lineEditTimedAlarmInterval"));
    m_interval->setFixedSize(scaledPixels(100), scaledPixels(22));
    m_intervalLabel = label(tr("Second"), "labelTimedAlarmInterval");
    grid->addWidget(m_timedAlarm, 5, 0);
    grid->addWidget(m_interval, 5, 1);
    grid->addWidget(m_intervalLabel, 5, 2);

    m_lowerLimitLabel = label(tr("Lower Limit"), "labelLowerLimit");
    m_lowerLimit = new QLineEdit(this);
    m_lowerLimit->setObjectName(QStringLiteral("lineEditLowerLimit"));
    m_lowerLimit->setFixedSize(scaledPixels(100), scaledPixels(22));
    // The limit is a percentage from 0 to 99. The validator also lets the field be emptied, and an
    // empty field is saved as 0.
    m_lowerLimit->setValidator(new QIntValidator(0, 99, m_lowerLimit));
    m_percent = label(QStringLiteral("%"), "labelPercent");
    grid->addWidget(m_lowerLimitLabel, 6, 0);
    grid->addWidget(m_lowerLimit, 6, 1);
    grid->addWidget(m_percent, 6, 2);

    m_autoReboot = check(tr("Auto Reboot"), "checkBoxAutoReboot");
    grid->addWidget(m_autoReboot, 7, 0);

    m_recordLabel = label(tr("Record"), "labelRecord");
    m_recordChannel = new QComboBox(this);
    m_recordChannel->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    // Wide enough for "Channel128 Enable".
    m_recordChannel->setFixedSize(scaledPixels(160), scaledPixels(22));
    m_enableRecord = check(tr("Enable"), "checkBoxEnableRecord");
    grid->addWidget(m_recordLabel, 8, 0);
    grid->addWidget(m_recordChannel, 8, 1);
    grid->addWidget(m_enableRecord, 8, 2);

    // The expanding row takes the spare height, so the form stays at the top and the buttons at
    // the bottom.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(15));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [this, buttons](const QString &text) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(b);
        return b;
    };
    m_ok = button(tr("OK"));
    m_apply = button(tr("Apply"));
    m_cancel = button(tr("Cancel"));
    grid->addLayout(buttons, 10, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    // Nothing shows before a record names its events.
    for (QWidget *w : std::initializer_list<QWidget *> { m_timedAlarm, m_interval, m_intervalLabel, m_lowerLimitLabel,
             m_lowerLimit, m_percent, m_autoReboot, m_recordLabel, m_recordChannel, m_enableRecord })
        w->hide();
}

// Returns a pointer into the live record, so writing through it edits the record itself. A number
// outside 0 to 4 gives null, which callers must check before they index the flags.
unsigned char *CExceptionHandling::linkageOf(int event) const
{
    ABNORMAL_ALARM_CONFIG_INFO &r = *m_record;
    switch (event) {
    case StorageMissing:
        return r.StorageMissing.Linkage;
    case StorageLack:
        return r.StorageLack.Linkage;
    case StorageFailure:
        return r.StorageFailure.Linkage;
    case IpConflict:
        return r.IpConflict.Linkage;
    case NetAbort:
        return r.NetAbort.Linkage;
    default:
        return nullptr;
    }
}

// Handles the same events as linkageOf. Callers dereference the result unchecked once linkageOf
// has returned non-null, so a new event must be added to both switches.
unsigned char *CExceptionHandling::enableOf(int event) const
{
    ABNORMAL_ALARM_CONFIG_INFO &r = *m_record;
    switch (event) {
    case StorageMissing:
        return &r.StorageMissing.Enable;
    case StorageLack:
        return &r.StorageLack.Enable;
    case StorageFailure:
        return &r.StorageFailure.Enable;
    case IpConflict:
        return &r.IpConflict.Enable;
    case NetAbort:
        return &r.NetAbort.Enable;
    default:
        return nullptr;
    }
}

// Reads the new values from m_record; the buffer argument is just handed on to the base class. A
// message for another command, device or channel changes nothing.
void CExceptionHandling::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update ExceptionHandling";
    // Cancel is left out so that the page can still be left when the record is not valid.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay() && !w->isWindow())
            w->setEnabled(valid != 0);
    }
    const ABNORMAL_ALARM_CONFIG_INFO &r = *m_record;
    // The record channel row in onEventSelected needs this same byte to be nonzero, so one record
    // shows either the screen tip box or the channel row, not both.
    m_screenTip->setVisible(r.ScreenTipRecord == 0);
    // Must come before the combo is rebuilt. If the network event is the first one offered, adding
    // it already fills the channel list and sets this flag; a reset after the loop would make
    // onSaveConfig skip the channels.
    m_recordChannelsFilled = false;
    m_event->clear();
    // The table order is the order in the combo. Skipped events shift the combo index, so the
    // event number travels as item data: with just StorageFailure and NetAbort offered, index 1
    // holds event 4.
    const struct
    {
        uint8_t offered;
        const char *text;
        int event;
    } events[] = {
        { r.StorageMissingOffered, QT_TR_NOOP("Storage Device Not Exist"), StorageMissing },
        { r.StorageLackOffered, QT_TR_NOOP("Storage Space Lack Alarm"), StorageLack },
        { r.StorageFailureOffered, QT_TR_NOOP("Storage Failure"), StorageFailure },
        { r.IpConflictOffered, QT_TR_NOOP("IP Conflict"), IpConflict },
        { r.NetAbortOffered, QT_TR_NOOP("Network Abort"), NetAbort },
    };
    // Adding the first item to an empty combo makes it current, which runs onEventSelected(0) at
    // once with the item data already in place.
    for (const auto &e : events) {
        if (e.offered != 0)
            m_event->addItem(tr(e.text), e.event);
    }
    // The first item is current by now, so this does not load the entry a second time. On an empty
    // combo it selects nothing.
    m_event->setCurrentIndex(0);
    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

// Lists channels from 1 while the bytes count from 0: a nonzero channels[2] becomes "Channel3
// Enable" with item data true. The item data is what a save reads; the text just mirrors it.
// Clearing sends index -1, which onSelectRecordChannel ignores, and the first item added then sets
// the tick for channel 1.
void CExceptionHandling::fillRecordChannels(const unsigned char *channels)
{
    m_recordChannel->clear();
    // The entry keeps 128 channel bytes: a larger count lists no more.
    const int count = std::clamp(g_configAnalogChannels, 0, int(TESRA_ALARM_FLAG_COUNT));
    for (int i = 0; i < count; ++i) {
        const bool on = channels[i] != 0;
        QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(i + 1);
        if (on)
            text += QLatin1Char(' ') + tr("Enable");
        m_recordChannel->addItem(text, on);
    }
    // From here on onSaveConfig may replace the record's channel bytes with this list.
    m_recordChannelsFilled = true;
}

// Loads one entry into the widgets. Flags are loaded even where their box is hidden, because
// onSaveConfig writes them from the boxes regardless of visibility; a hidden flag thus survives a
// save, with nonzero values stored as 1.
void CExceptionHandling::onEventSelected(int index)
{
    const ABNORMAL_ALARM_CONFIG_INFO &r = *m_record;
    m_buzzer->setVisible(r.BuzzerSupported != 0);
    m_phone->setVisible(r.PhoneReportSupported != 0);
    m_writeLog->setVisible(false);
    m_email->setVisible(r.EmailSupported != 0);

    // For index -1, which clear() sends, the item data is empty and toInt() gives 0, so the
    // StorageMissing entry is loaded until a real item becomes current.
    const int event = m_event->itemData(index).toInt();
    unsigned char *linkage = linkageOf(event);
    if (!linkage)
        return;
    // A change of this tick runs onEnableFunction at once, which enables or disables the other
    // widgets.
    m_enable->setChecked(*enableOf(event) != 0);
    m_buzzer->setChecked(linkage[kBeep] != 0);
    m_screenTip->setChecked(linkage[kShowMessage] != 0);
    m_email->setChecked(linkage[kSendEmail] != 0);
    m_writeLog->setChecked(linkage[kWriteLog] != 0);
    m_phone->setChecked(linkage[kPhoneReport] != 0);

    const bool timed = event == StorageMissing || event == StorageFailure;
    m_timedAlarm->setVisible(timed);
    // Hidden first for whichever event is chosen; the two come back below just for a timed event
    // whose interval is not 0.
    m_interval->setVisible(false);
    m_intervalLabel->setVisible(false);
    // An interval of 0 stands for no timer. A stored 30 ticks the box and shows 30; a stored 0
    // unticks it and leaves the field hidden.
    if (timed) {
        const int32_t interval
            = event == StorageMissing ? r.StorageMissing.TimedInterval : r.StorageFailure.TimedInterval;
        // Ticking clears the field: the interval is written after it.
        m_timedAlarm->setChecked(interval != 0);
        if (m_timedAlarm->isChecked()) {
            m_interval->setText(QString::number(interval));
            m_interval->setVisible(true);
            m_intervalLabel->setVisible(true);
        }
    }

    const bool lack = event == StorageLack;
    m_lowerLimit->setVisible(lack);
    m_lowerLimitLabel->setVisible(lack);
    m_percent->setVisible(lack);
    if (lack)
        m_lowerLimit->setText(QString::number(r.StorageLack.FreeSpaceLimit));

    // The box needs both this event and device ability 168; with no ability object it stays
    // hidden. The tick is still loaded below, since a save of this event writes it either way.
    m_autoReboot->setVisible(event == StorageFailure && g_deviceAbility && g_deviceAbility->has(168));
    if (event == StorageFailure)
        m_autoReboot->setChecked(r.StorageFailure.AutoReboot != 0);

    // Overrides the visibility set from the support flags above, so it has to come after them.
    if (event == IpConflict || event == NetAbort) {
        m_email->setVisible(false);
        m_phone->setVisible(false);
        m_writeLog->setVisible(false);
    }

    // The channel bytes lie inside the network entry's linkage block. If the row is not shown, the
    // list is not filled here and m_recordChannelsFilled keeps its value.
    const bool records = event == NetAbort && r.NetRecordLinkage != 0 && r.ScreenTipRecord != 0;
    m_recordLabel->setVisible(records);
    m_recordChannel->setVisible(records);
    m_enableRecord->setVisible(records);
    if (records)
        fillRecordChannels(r.NetAbort.Linkage + offsetof(Tesra_AlarmLinkage, RecordChannels));
}

// Index -1 comes while the list is being cleared and must leave the tick alone.
void CExceptionHandling::onSelectRecordChannel(int index)
{
    if (index >= 0)
        m_enableRecord->setChecked(m_recordChannel->itemData(index).toBool());
}

// Keeps the edit in the combo item; the record changes when onSaveConfig runs. It also runs when
// choosing a channel flips the tick, and then rewrites that item with the value it already had.
void CExceptionHandling::onEnableChannelRecord(int state)
{
    const int index = m_recordChannel->currentIndex();
    if (index < 0)
        return;
    QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(index + 1);
    if (state == Qt::Checked)
        text += QLatin1Char(' ') + tr("Enable");
    m_recordChannel->setItemText(index, text);
    m_recordChannel->setItemData(index, state == Qt::Checked);
}

// The event combo and the three buttons stay usable, so that a switched-off event can still be
// saved or another one chosen.
void CExceptionHandling::onEnableFunction(int state)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_enable || w == m_event || w == m_eventTag || w == m_ok || w == m_apply || w == m_cancel
            || w == overlay() || w->isWindow())
            continue;
        w->setEnabled(state == Qt::Checked);
    }
}

// Sets the field to 0 on both ticking and unticking. Unticking therefore saves an interval of 0,
// which onEventSelected reads back as no timer.
void CExceptionHandling::onTimedAlarmIntervalChanged(int state)
{
    m_interval->setVisible(state == Qt::Checked);
    m_intervalLabel->setVisible(state == Qt::Checked);
    m_interval->setText(QStringLiteral("0"));
}

// Returns before touching the record when the page is waiting, when no event is listed or when the
// event number is unknown. Otherwise the entry is completed first and the base class called last,
// so that it finds the new values in the record.
void CExceptionHandling::onSaveConfig()
{
    if (isWaiting())
        return;
    // No event offered: no widget stands for any entry.
    if (m_event->count() == 0)
        return;
    const int event = m_event->currentData().toInt();
    unsigned char *linkage = linkageOf(event);
    if (!linkage)
        return;
    ABNORMAL_ALARM_CONFIG_INFO &r = *m_record;
    *enableOf(event) = m_enable->isChecked() ? 1 : 0;
    linkage[kBeep] = m_buzzer->isChecked() ? 1 : 0;
    linkage[kShowMessage] = m_screenTip->isChecked() ? 1 : 0;
    linkage[kSendEmail] = m_email->isChecked() ? 1 : 0;
    linkage[kWriteLog] = m_writeLog->isChecked() ? 1 : 0;
    linkage[kPhoneReport] = m_phone->isChecked() ? 1 : 0;
    switch (event) {
    case StorageMissing:
        // An unticked timer has left "0" or the initial empty text here, and both are stored as 0.
        r.StorageMissing.TimedInterval = m_interval->text().toInt();
        break;
    case StorageLack:
        r.StorageLack.FreeSpaceLimit = m_lowerLimit->text().toInt();
        break;
    case StorageFailure:
        r.StorageFailure.AutoReboot = m_autoReboot->isChecked() ? 1 : 0;
        r.StorageFailure.TimedInterval = m_interval->text().toInt();
        break;
    case NetAbort:
        if (m_recordChannelsFilled) {
            unsigned char *channels = linkage + offsetof(Tesra_AlarmLinkage, RecordChannels);
            // Channels beyond the list are cleared: with 16 channels listed, bytes 16 to 127
            // become 0.
            std::memset(channels, 0, TESRA_ALARM_FLAG_COUNT);
            const int count = std::min(m_recordChannel->count(), int(TESRA_ALARM_FLAG_COUNT));
            for (int i = 0; i < count; ++i)
                channels[i] = m_recordChannel->itemData(i).toBool() ? 1 : 0;
        }
        break;
    default:
        break;
    }
    CConfigPageBase::onSaveConfig();
}

// The signal goes out even when onSaveConfig returned early.
void CExceptionHandling::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CExceptionHandling::onApply()
{
    onSaveConfig();
}
