/*
 * Edits the alarm linkage block that lies at a fixed offset inside a record owned by the page.
 * buildForm creates the widgets, load copies the block into them and the save steps copy them
 * back, each reaching the block through block(), which is null until setRecord has supplied a
 * record. The PTZ channel list is the working copy of the PTZ items: its item data holds action
 * and number, the PTZ slots change it, and saveRest writes it to the block. The week plan skips
 * that path and goes straight from the period dialog into the block. buildForm must run before
 * load and the save steps, which use the widgets without a null check.
 */
#include "CAlarmLinkageControls.h"

#include "core/CMainIni.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"

#include "tesralink/TesraAlarmRecords.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// The cast cuts the fraction off instead of rounding: 22 pixels at a scale of 1.25 are 27.5 and
// come out as 27.
int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

const char *const kContext = "CAlarmLinkageControls";

// Serves the free helpers of this namespace; inside the member functions the class's own QObject
// tr() hides it. The context must stay equal to the one in the QT_TRANSLATE_NOOP entries, or those
// texts find no translation.
QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// An action without a name of its own also reads "None": a stored 7 is shown that way although the
// list's item data still holds 7.
QString actionName(int action)
{
    switch (action) {
    case 1:
        return tr("Preset");
    case 2:
        return tr("Cruise");
    case 3:
        return tr("Pattern");
    default:
        return tr("None");
    }
}

// Puts the action in the high 16 bits and the number in the low 16, so one item data value carries
// both: action 2 with number 5 gives 0x20005. The mask keeps a large number from spilling into the
// action. Readers undo it with >> 16 and & 0xFFFF.
int packPtz(int action, int number)
{
    return int((uint32_t(action) << 16) | (uint32_t(number) & 0xFFFFu));
}

// Byte of each switch inside the block, in the order of the Switch enum.
constexpr size_t kSwitchOffset[CAlarmLinkageControls::SwitchCount] = {
    offsetof(Tesra_AlarmLinkage, ShowMessage),
    offsetof(Tesra_AlarmLinkage, SendEmail),
    offsetof(Tesra_AlarmLinkage, WriteLog),
    offsetof(Tesra_AlarmLinkage, Beep),
    offsetof(Tesra_AlarmLinkage, FtpUpload),
    offsetof(Tesra_AlarmLinkage, PhoneReport),
};
// Only marked for translation here; buildForm translates each text when it makes the label. The
// order must follow the Switch enum, as in kSwitchOffset, or a label would stand beside another
// switch's box.
const char *const kSwitchText[CAlarmLinkageControls::SwitchCount] = {
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "Show Message"),
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "Send Email"),
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "Write Log"),
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "Buzzer"),
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "FTP"),
    QT_TRANSLATE_NOOP("CAlarmLinkageControls", "Phone Report"),
};
// Untranslated endings for the object names: "SendEmail" gives labelSendEmail and
// comboBoxSendEmail in every language.
const char *const kSwitchName[CAlarmLinkageControls::SwitchCount] = {
    "ShowMessage",
    "SendEmail",
    "WriteLog",
    "Buzzer",
    "FTP",
    "PhoneReport",
};

// The block is reached by casting a raw record pointer, so a changed field size or packing would
// silently read and write the wrong bytes. These checks turn that into a build error.
static_assert(sizeof(Tesra_AlarmLinkage) == 2564, "the linkage block is 2564 bytes");
static_assert(offsetof(Tesra_AlarmLinkage, Ptz) == 652, "PTZ items at +652");
static_assert(offsetof(Tesra_AlarmLinkage, WeekPlan) == 1164, "week plan at +1164");
static_assert(offsetof(Tesra_AlarmLinkage, PtzOn) == 2344, "PTZ on byte at +2344");
static_assert(offsetof(Tesra_AlarmLinkage, WriteLog) == 2352, "write log at +2352");

} // namespace

// Stores only the offset; the record itself comes later through setRecord. The page is the QObject
// parent, so the helper is destroyed with it.
CAlarmLinkageControls::CAlarmLinkageControls(QWidget *page, int base)
    : QObject(page)
    , m_page(page)
    , m_base(base)
{
    m_period = new CAlarmPeriod(page);
    connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CAlarmLinkageControls::onGetAlarmPeriod);
    // The default runner blocks in exec() until the dialog closes. A widget that is no QDialog
    // makes the cast null and is skipped.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
}

// Worked out afresh on each call, so a new setRecord takes effect at once. The result points into
// the page's own buffer: what is written through it changes the record directly.
Tesra_AlarmLinkage *CAlarmLinkageControls::block() const
{
    return m_record ? reinterpret_cast<Tesra_AlarmLinkage *>(m_record + m_base) : nullptr;
}

// Each finished line moves `row` on by one. Starting at 0, output takes row 0, record 1, its delay
// 2, snapshot 3, tour 4, PTZ 5 and the switches 6 and 7, and 8 is returned. Call it once, since a
// second call would make a second set of widgets and lose the pointers to the first.
int CAlarmLinkageControls::buildForm(QGridLayout *grid, int row)
{
    auto label = [&](const char *name, const QString &text, int width = 0) {
        auto *l = new QLabel(text, m_page);
        l->setObjectName(QString::fromLatin1(name));
        if (width > 0) {
            l->setMinimumWidth(scaled(width));
            l->setFixedHeight(scaled(22));
        }
        return l;
    };
    auto group = [&](const char *name) {
        auto *g = new CCheckGroupWidget(m_page);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    // The validator limits typing only. An emptied field and a value placed by setText get past
    // it, which is why the save steps test the range themselves.
    auto edit = [&](const char *name, int width, int top) {
        auto *e = new QLineEdit(m_page);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaled(width), scaled(22));
        e->setValidator(new QIntValidator(0, top, e));
        return e;
    };
    // The box has no parent until grid->addLayout takes it over; the widgets in it already belong
    // to the page. The closing stretch keeps them at the left.
    auto line = [&](std::initializer_list<QWidget *> widgets) {
        auto *box = new QHBoxLayout();
        box->setSpacing(scaled(15));
        for (QWidget *w : widgets)
            box->addWidget(w);
        box->addStretch(1);
        return box;
    };

    m_outLabel = label("labelAlarmOut", tr("AlarmOut"));
    m_outGrid = group("alarmOutFrame");
    m_outDelayLabel = label("labelDelayAlarmOut", tr("Delay"));
    m_outDelay = edit("lineEditAlarmOutDelay", 80, 3000);
    m_outSeconds = label("labelSecondsAlarmOut", tr("Seconds"));
    grid->addWidget(m_outLabel, row, 0);
    grid->addLayout(line({ m_outGrid, m_outDelayLabel, m_outDelay, m_outSeconds }), row++, 1, 1, 5);

    m_recordLabel = label("labelRecord", tr("Record"));
    m_recordGrid = group("recordFrame");
    grid->addWidget(m_recordLabel, row, 0);
    grid->addWidget(m_recordGrid, row++, 1, 1, 5);
    m_recordDelayLabel = label("labelDelayRecord", tr("Delay"));
    m_recordDelay = edit("lineEditRecordDelay", 130, 300);
    m_recordSeconds = label("labelSecondsRecord", tr("Seconds"));
    grid->addWidget(m_recordDelayLabel, row, 0);
    grid->addLayout(line({ m_recordDelay, m_recordSeconds }), row++, 1, 1, 5);

    m_snapLabel = label("labelSnapshot", tr("Snapshot"));
    m_snapGrid = group("snapFrame");
    grid->addWidget(m_snapLabel, row, 0);
    grid->addWidget(m_snapGrid, row++, 1, 1, 5);
    m_tourLabel = label("labelTour", tr("Tour"));
    m_tourGrid = group("tourFrame");
    grid->addWidget(m_tourLabel, row, 0);
    grid->addWidget(m_tourGrid, row++, 1, 1, 5);

    m_ptzLabel = label("labelPTZActivation", tr("PTZ Activation"), 90);
    m_ptzChannel = new QComboBox(m_page);
    m_ptzChannel->setObjectName(QStringLiteral("comboBoxPTZActivitionChannel"));
    m_ptzChannel->setFixedSize(scaled(130), scaled(22));
    m_ptzAction = new QComboBox(m_page);
    m_ptzAction->setObjectName(QStringLiteral("comboBoxPTZActionOpr"));
    m_ptzAction->setFixedSize(scaled(80), scaled(22));
    m_ptzNumber = edit("lineEditPTZActivitionParam", 80, 255);
    m_ptzNumber->hide();
    grid->addWidget(m_ptzLabel, row, 0);
    grid->addLayout(line({ m_ptzChannel, m_ptzAction, m_ptzNumber }), row++, 1, 1, 5);

    for (int i = 0; i < SwitchCount; ++i) {
        m_switchLabel[i]
            = label(qPrintable(QStringLiteral("label%1").arg(QLatin1String(kSwitchName[i]))), tr(kSwitchText[i]), 90);
        m_switch[i] = new QComboBox(m_page);
        m_switch[i]->setObjectName(QStringLiteral("comboBox%1").arg(QLatin1String(kSwitchName[i])));
        m_switch[i]->setFixedSize(scaled(90), scaled(22));
        m_switch[i]->addItem(tr("OFF"));
        m_switch[i]->addItem(tr("ON"));
        // Three label and box pairs to a row: switch 4 lands in the second row with its label in
        // column 2 and its box in column 3.
        const int r = row + i / 3;
        const int column = (i % 3) * 2;
        grid->addWidget(m_switchLabel[i], r, column);
        grid->addWidget(m_switch[i], r, column + 1);
    }
    // Fits six switches at three per row; a seventh would need a third row here.
    row += 2;

    // The page places the period button in its own row.
    m_periodButton = new QToolButton(m_page);
    m_periodButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_periodButton->setText(tr("Setting"));
    m_periodButton->setFixedSize(scaled(75), scaled(25));

    connect(m_ptzChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CAlarmLinkageControls::onPTZActivitionChannelSelected);
    connect(m_ptzAction, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CAlarmLinkageControls::onPTZActiveOprSelected);
    // textEdited fires for typing but not for setText, so the number that the other PTZ slots put
    // into the field does not come back here as an edit.
    connect(m_ptzNumber, &QLineEdit::textEdited, this, &CAlarmLinkageControls::onPTZActivitionParamEdit);
    connect(m_periodButton, &QToolButton::clicked, this, &CAlarmLinkageControls::onBtnPeriodSetting);
    return row;
}

// The channel counts from 1. Action 0 leaves the number out, as in "Channel1-None", while action 1
// with number 5 on channel 3 gives "Channel3-Preset-5".
QString CAlarmLinkageControls::ptzText(int channel, int action, const QString &number) const
{
    if (action == 0)
        return QStringLiteral("%1%2-%3").arg(tr("Channel")).arg(channel).arg(actionName(0));
    return QStringLiteral("%1%2-%3-%4").arg(tr("Channel")).arg(channel).arg(actionName(action), number);
}

// Without a record the controls stay as they are. Hidden rows are filled too, because saveRest
// writes the snapshot and tour grids and the PTZ items without asking whether they are shown.
void CAlarmLinkageControls::load(int channels, int outputs, bool snapshotOffered, bool ptzOffered)
{
    Tesra_AlarmLinkage *b = block();
    if (!b)
        return;
    // The counts serve as array lengths below, so they are limited first. An output count of -1
    // becomes 0, which hides the output row and makes saveAlarmOut leave its delay alone.
    m_channels = std::clamp(channels, 0, int(TESRA_ALARM_FLAG_COUNT));
    m_outputs = std::clamp(outputs, 0, int(TESRA_ALARM_FLAG_COUNT));

    m_recordGrid->setButtonCount(m_channels, b->RecordChannels);
    m_recordDelay->setText(QString::number(b->RecordDelay));

    m_outGrid->setButtonCount(m_outputs, b->AlarmOutputs);
    m_outDelay->setText(QString::number(b->AlarmOutDelay));
    // The casts give the list one element type; with mixed widget pointers it could not be
    // deduced.
    for (QWidget *w : { static_cast<QWidget *>(m_outLabel), static_cast<QWidget *>(m_outGrid),
             static_cast<QWidget *>(m_outDelayLabel), static_cast<QWidget *>(m_outDelay),
             static_cast<QWidget *>(m_outSeconds) })
        w->setVisible(m_outputs > 0);

    m_snapGrid->setButtonCount(m_channels, b->SnapChannels);
    m_snapLabel->setVisible(snapshotOffered);
    m_snapGrid->setVisible(snapshotOffered);

    m_tourGrid->setButtonCount(m_channels, b->TourChannels);
    m_tourLabel->setVisible(m_channels > 1);
    m_tourGrid->setVisible(m_channels > 1);

    m_ptzLabel->setVisible(ptzOffered);
    m_ptzChannel->setVisible(ptzOffered);
    m_ptzAction->setVisible(ptzOffered);
    {
        // Refilling changes the current index. Unblocked, that would run onPTZActiveOprSelected
        // while the channel list still holds the entries of the previous load and rewrite one of
        // them.
        const QSignalBlocker actionBlock(m_ptzAction);
        m_ptzAction->clear();
        for (int action = 0; action < 4; ++action)
            m_ptzAction->addItem(actionName(action));
    }
    m_ptzNumber->hide();
    {
        const QSignalBlocker channelBlock(m_ptzChannel);
        m_ptzChannel->clear();
        const int items = std::min(m_channels, int(kMaxPtzItems));
        for (int i = 0; i < items; ++i) {
            const int action = b->Ptz[i].Action;
            const int number = b->Ptz[i].Number;
            m_ptzChannel->addItem(ptzText(i + 1, action, QString::number(number)), packPtz(action, number));
        }
    }
    // The first addItem has already made index 0 current, so setCurrentIndex(0) sends no signal.
    // The direct call brings the action list and the number field in line with the first channel.
    if (m_ptzChannel->count() > 0) {
        m_ptzChannel->setCurrentIndex(0);
        onPTZActivitionChannelSelected(0);
    }

    // Any non-zero byte shows as ON, and a save of a shown switch turns it into 1.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(b);
    for (int i = 0; i < SwitchCount; ++i)
        m_switch[i]->setCurrentIndex(bytes[kSwitchOffset[i]] != 0 ? 1 : 0);
}

// The flag is kept apart from the widget's own state, because isVisible() is also false while the
// whole page is hidden, and saveRest must then still write the switch.
void CAlarmLinkageControls::setSwitchVisible(Switch which, bool visible)
{
    m_switchShown[which] = visible;
    m_switchLabel[which]->setVisible(visible);
    m_switch[which]->setVisible(visible);
}

// The delay is stored before the range test: with a minimum of 10, an entry of 5 puts 5 in the
// record, shows belowText and returns false. The caller must therefore not send the record after
// false. A missing record also gives false, but without a message.
bool CAlarmLinkageControls::saveAlarmOut(int min, int max, const QString &belowText, const QString &aboveText)
{
    Tesra_AlarmLinkage *b = block();
    if (!b)
        return false;
    b->AlarmOutOn = m_outGrid->getCheckedMask(b->AlarmOutputs) ? 1 : 0;
    // A device without outputs hides the row: its delay goes back as read.
    if (m_outputs <= 0)
        return true;
    // Text that is no number, an emptied field included, counts as 0 and so fails when the minimum
    // is above 0.
    const int delay = m_outDelay->text().toInt();
    b->AlarmOutDelay = delay;
    if (delay < min) {
        showFancyMessage(belowText);
        return false;
    }
    if (delay > max) {
        showFancyMessage(aboveText);
        return false;
    }
    return true;
}

// Same order of steps as saveAlarmOut, but without the early exit for a hidden row: the record
// delay is tested on every save.
bool CAlarmLinkageControls::saveRecord(int min, int max, const QString &belowText, const QString &aboveText)
{
    Tesra_AlarmLinkage *b = block();
    if (!b)
        return false;
    b->RecordOn = m_recordGrid->getCheckedMask(b->RecordChannels) ? 1 : 0;
    const int delay = m_recordDelay->text().toInt();
    b->RecordDelay = delay;
    if (delay < min) {
        showFancyMessage(belowText);
        return false;
    }
    if (delay > max) {
        showFancyMessage(aboveText);
        return false;
    }
    return true;
}

void CAlarmLinkageControls::saveRest()
{
    Tesra_AlarmLinkage *b = block();
    if (!b)
        return;
    b->SnapOn = m_snapGrid->getCheckedMask(b->SnapChannels) ? 1 : 0;
    b->TourOn = m_tourGrid->getCheckedMask(b->TourChannels) ? 1 : 0;
    const int items = std::min(m_ptzChannel->count(), int(kMaxPtzItems));
    // Splits the value made by packPtz: 0x20005 goes back as action 2 and number 5.
    for (int i = 0; i < items; ++i) {
        const int data = m_ptzChannel->itemData(i).toInt();
        b->Ptz[i].Action = data >> 16;
        b->Ptz[i].Number = data & 0xFFFF;
    }
    // Set on every save, whatever actions the items hold.
    b->PtzOn = 1;
    uint8_t *bytes = reinterpret_cast<uint8_t *>(b);
    for (int i = 0; i < SwitchCount; ++i) {
        if (m_switchShown[i])
            bytes[kSwitchOffset[i]] = m_switch[i]->currentIndex() != 0 ? 1 : 0;
    }
}

// The list hands out pointers only; the page still owns the widgets. Before buildForm they are
// null.
QList<QWidget *> CAlarmLinkageControls::widgets() const
{
    QList<QWidget *> all = { m_outLabel, m_outGrid, m_outDelayLabel, m_outDelay, m_outSeconds, m_recordLabel,
        m_recordGrid, m_recordDelayLabel, m_recordDelay, m_recordSeconds, m_snapLabel, m_snapGrid, m_tourLabel,
        m_tourGrid, m_ptzLabel, m_ptzChannel, m_ptzAction, m_ptzNumber, m_periodButton };
    for (int i = 0; i < SwitchCount; ++i)
        all << m_switchLabel[i] << m_switch[i];
    return all;
}

void CAlarmLinkageControls::setLinkageEnabled(bool enabled)
{
    // The PTZ number field and the record row's "Seconds" stay as they are.
    QList<QWidget *> affected = { m_periodButton, m_recordGrid, m_outGrid, m_snapGrid, m_tourGrid, m_outDelay,
        m_recordDelay, m_outLabel, m_recordLabel, m_snapLabel, m_tourLabel, m_ptzLabel, m_recordDelayLabel,
        m_outDelayLabel, m_outSeconds, m_ptzChannel, m_ptzAction };
    for (int i = 0; i < SwitchCount; ++i)
        affected << m_switchLabel[i] << m_switch[i];
    for (QWidget *w : affected)
        w->setEnabled(enabled);
}

// Shows the chosen channel's packed item in the number field and the action list. Index -1, no
// selection, is ignored.
void CAlarmLinkageControls::onPTZActivitionChannelSelected(int index)
{
    if (index < 0 || index >= m_ptzChannel->count())
        return;
    const int data = m_ptzChannel->itemData(index).toInt();
    m_ptzNumber->setText(QString::number(data & 0xFFFF));
    const int action = data >> 16;
    // setCurrentIndex signals only a change. Going from one channel on Preset to another on Preset
    // would leave the number field and entry text stale, hence the direct call.
    if (m_ptzAction->currentIndex() == action)
        onPTZActiveOprSelected(action);
    else
        m_ptzAction->setCurrentIndex(action); // an action above 3 leaves no selection
}

// Replaces the action half of the current channel's item and keeps the number half. Going from
// 0x20005 to "None" leaves 5, so choosing Preset afterwards gives 0x10005 with the old number
// back.
void CAlarmLinkageControls::onPTZActiveOprSelected(int action)
{
    const int index = m_ptzChannel->currentIndex();
    // Action -1 comes from a stored action the list has no entry for. Leaving here keeps the item
    // data, so saveRest returns that action unchanged.
    if (action < 0 || m_ptzChannel->count() == 0 || index < 0)
        return;
    // isVisibleTo asks whether the list would show if the page did, so this also works before the
    // page is on screen. When load has hidden the PTZ row, the number field stays hidden with it.
    m_ptzNumber->setVisible(action != 0 && m_ptzChannel->isVisibleTo(m_page));
    const int number = m_ptzChannel->itemData(index).toInt() & 0xFFFF;
    m_ptzNumber->setText(QString::number(number));
    m_ptzChannel->setItemText(index, ptzText(index + 1, action, QString::number(number)));
    m_ptzChannel->setItemData(index, packPtz(action, number));
}

// The entry repeats the text as typed, while the data takes its number: an emptied field shows
// "Channel1-Preset-" and stores 0.
void CAlarmLinkageControls::onPTZActivitionParamEdit(const QString &text)
{
    const int index = m_ptzChannel->currentIndex();
    const int action = m_ptzAction->currentIndex();
    if (index < 0 || action < 0)
        return;
    m_ptzChannel->setItemText(
        index, QStringLiteral("%1%2-%3-%4").arg(tr("Channel")).arg(index + 1).arg(actionName(action), text));
    m_ptzChannel->setItemData(index, packPtz(action, text.toInt()));
}

// The dialog is filled from the block each time it opens. Its result does not come back here but
// through the getAlarmPeriod signal to onGetAlarmPeriod.
void CAlarmLinkageControls::onBtnPeriodSetting()
{
    Tesra_AlarmLinkage *b = block();
    if (!b)
        return;
    m_period->setAlarmPeriod(reinterpret_cast<const Tesra_TimeSection(*)[NET_N_TSECT]>(b->WeekPlan), 1);
    m_runDialog(m_period);
}

// The size is that of the block's own plan, so the copy cannot run on into the fields behind it.
// The dialog's array must have the same layout and at least that length.
void CAlarmLinkageControls::onGetAlarmPeriod()
{
    if (Tesra_AlarmLinkage *b = block())
        std::memcpy(b->WeekPlan, m_period->m_period, sizeof b->WeekPlan);
}
