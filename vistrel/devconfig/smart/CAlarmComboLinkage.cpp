/*
 * Connects the alarm linkage controls of a settings page to a linkage block of a device record.
 * buildForm() creates the list, delay and PTZ controls under fixed object names, bind() finds them
 * by these names and connects them, fill() shows the block and readBack() writes the controls into
 * it. Between those last two, the channel switches and PTZ actions live in the item data of the
 * combo boxes, and the handlers keep item text and data in step. The week plan takes another path:
 * its dialog's signal copies it straight into the block. bind() must come before fill(), and
 * fill() before readBack().
 */
#include "CAlarmComboLinkage.h"

#include "core/CMainIni.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "devconfig/frame/CConfigPageBase.h"
#include "ui/FancyMessageBox.h"

#include "tesralink/TesraAlarmRecords.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>

namespace {

// The fraction is cut off, not rounded: 15 pixels at a scale of 1.25 give 18.75 and so 18.
int scaled(int pixels)
{
    return int(float(pixels) * CMainIni::getScale());
}

// The four lists, for both pages: caption, combo box and check box.
const struct
{
    // Rows are indexed by List value, so they must stay in the order of that enum. The object
    // names are the link between buildForm() and bind().
    const char *label;
    const char *text;
    const char *combo;
    const char *check;
} kLists[CAlarmComboLinkage::ListCount] = {
    { "labelAlarmOut", "AlarmOut", "comboBoxAlarmOutChannel", "checkBoxEnableAlarmOut" },
    { "labelRecord", "Record", "comboBoxRecordChannel", "checkBoxEnableRecord" },
    { "labelSnapshot", "Snapshot", "comboBoxSnapshotChannel", "checkBoxEnableSnapshot" },
    { "labelTour", "Tour", "comboBoxTourChannel", "checkBoxEnableTour" },
};

// Gives a pointer into the block itself, one byte per channel or output; Tour is the default case.
uint8_t *flagsOf(Tesra_AlarmLinkage &b, CAlarmComboLinkage::List list)
{
    switch (list) {
    case CAlarmComboLinkage::AlarmOut:
        return b.AlarmOutputs;
    case CAlarmComboLinkage::Record:
        return b.RecordChannels;
    case CAlarmComboLinkage::Snapshot:
        return b.SnapChannels;
    default:
        return b.TourChannels;
    }
}

// An unknown action is named "None", the same as action 0.
QString ptzActionName(const char *context, int action)
{
    switch (action) {
    case 1:
        return QCoreApplication::translate(context, "Preset");
    case 2:
        return QCoreApplication::translate(context, "Cruise");
    case 3:
        return QCoreApplication::translate(context, "Pattern");
    default:
        return QCoreApplication::translate(context, "None");
    }
}

// Puts the action in the upper 16 bits and the number in the lower 16, so that one item data value
// holds both: action 2 with number 5 gives 131072 + 5 = 131077. The mask keeps a larger or
// negative number from spilling into the action.
int packPtz(int action, int number)
{
    return int((uint32_t(action) << 16) | (uint32_t(number) & 0xFFFFu));
}

// Null entries are skipped, so callers can pass the result of a lookup by name for a label that a
// page does not have.
void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setVisible(shown);
    }
}

// A box with nothing selected has index -1 and therefore counts as on.
uint8_t flagOf(const QComboBox *combo)
{
    return combo->currentIndex() != 0 ? 1 : 0;
}

// Views the block's week plan as rows of NET_N_TSECT sections. Nothing is copied, so the result is
// valid only as long as the block.
const Tesra_TimeSection (*weekOf(const Tesra_AlarmLinkage &block))[NET_N_TSECT]
{
    return reinterpret_cast<const Tesra_TimeSection(*)[NET_N_TSECT]>(block.WeekPlan);
}

} // namespace

// Looks up no controls yet; that is left to bind(), so the page can build its form in between. The
// dialog is run through a stored function, which by default opens it modally and does nothing for
// a widget that is not a QDialog.
CAlarmComboLinkage::CAlarmComboLinkage(CConfigPageBase *page, const Names &names, const Rules &rules)
    : QObject(page)
    , m_page(page)
    , m_names(names)
    , m_rules(rules)
{
    m_period = new CAlarmPeriod(page);
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
}

// Adds seven rows from the given one on: four lists, two delays and the PTZ line. It returns the
// next free row, so a start at row 3 gives 10. The controls stay empty until bind() and fill().
int CAlarmComboLinkage::buildForm(QWidget *page, QGridLayout *grid, int row, const Names &names, int columns)
{
    const char *context = page->metaObject()->className();
    // Texts are looked up under the class name of the page, so each page has its own translations
    // of them.
    auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    auto label = [&](const QString &name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(name);
        l->setMinimumWidth(scaled(100));
        l->setFixedHeight(scaled(22));
        return l;
    };
    auto combo = [&](const char *name, int width) {
        auto *c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setFixedSize(scaled(width), scaled(22));
        return c;
    };
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaled(80), scaled(22));
        e->setContextMenuPolicy(Qt::NoContextMenu);
        return e;
    };
    // Takes row by reference and moves it on only after both the label and the line are placed, so
    // the two share a row.
    auto delayRow = [&](const char *labelName, const char *editName, const QString &secondsName) {
        auto *line = new QHBoxLayout();
        line->setSpacing(scaled(15));
        line->addWidget(edit(editName));
        auto *seconds = new QLabel(tr("Seconds"), page);
        seconds->setObjectName(secondsName);
        line->addWidget(seconds);
        line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addWidget(label(QString::fromLatin1(labelName), tr("Delay")), row, 0);
        grid->addLayout(line, row++, 1, 1, columns - 1);
    };
    // Record with its delay, tour, snapshot, alarm outputs with their delay.
    const List order[] = { Record, Tour, Snapshot, AlarmOut };
    // This is the order on screen, which is independent of the List values used as indexes into
    // kLists.
    for (List list : order) {
        auto *line = new QHBoxLayout();
        line->setSpacing(scaled(15));
        line->addWidget(combo(kLists[list].combo, 160));
        auto *check = new QCheckBox(tr("Enable"), page);
        check->setObjectName(QString::fromLatin1(kLists[list].check));
        // The text stands left of the box.
        check->setLayoutDirection(Qt::RightToLeft);
        line->addWidget(check);
        line->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addWidget(
            label(QString::fromLatin1(kLists[list].label), QCoreApplication::translate(context, kLists[list].text)),
            row, 0);
        grid->addLayout(line, row++, 1, 1, columns - 1);
        // The row has already moved on, so a delay lands directly under its list.
        if (list == Record)
            delayRow("labelDelayRecord", "lineEditRecordDelay", names.recordSeconds);
        if (list == AlarmOut)
            delayRow("labelDelayAlarmOut", "lineEditAlarmOutDelay", names.alarmOutSeconds);
    }
    auto *ptz = new QHBoxLayout();
    ptz->setSpacing(scaled(15));
    ptz->addWidget(combo("comboBoxPTZActivitionChannel", 200));
    ptz->addWidget(combo("comboBoxPTZActionOpr", 100));
    ptz->addWidget(edit("lineEditPTZActivitionParam"));
    ptz->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(label(QStringLiteral("labelPTZLink"), tr("PTZ Activation")), row, 0);
    grid->addLayout(ptz, row++, 1, 1, columns - 1);
    return row;
}

// The channel is counted from 1; without a translation, channel 3 reads "Channel3" or, switched
// on, "Channel3 Enable".
QString CAlarmComboLinkage::itemText(const char *context, int channel, bool on)
{
    QString text = QStringLiteral("%1%2").arg(QCoreApplication::translate(context, "Channel")).arg(channel);
    if (on)
        text += QLatin1Char(' ') + QCoreApplication::translate(context, "Enable");
    return text;
}

// The block is kept by pointer and edited in place, so it must outlive its use here. Call this
// once per object: a second call would connect the handlers again and run them twice for each
// change.
void CAlarmComboLinkage::bind(Tesra_AlarmLinkage *block)
{
    QWidget *page = m_page;
    m_block = block;
    for (int i = 0; i < ListCount; ++i) {
        m_lists[i].combo = page->findChild<QComboBox *>(QString::fromLatin1(kLists[i].combo));
        m_lists[i].check = page->findChild<QCheckBox *>(QString::fromLatin1(kLists[i].check));
        Q_ASSERT(m_lists[i].combo && m_lists[i].check);
        const List list = List(i);
        connect(m_lists[i].combo, &QComboBox::currentIndexChanged, this,
            [this, list](int index) { onChannelSelected(list, index); });
        connect(m_lists[i].check, &QCheckBox::stateChanged, this,
            [this, list](int state) { onEnableStatusChanged(list, state); });
    }
    m_recordDelay = page->findChild<QLineEdit *>(QStringLiteral("lineEditRecordDelay"));
    m_outDelay = page->findChild<QLineEdit *>(QStringLiteral("lineEditAlarmOutDelay"));
    m_ptzChannel = page->findChild<QComboBox *>(QStringLiteral("comboBoxPTZActivitionChannel"));
    m_ptzAction = page->findChild<QComboBox *>(QStringLiteral("comboBoxPTZActionOpr"));
    m_ptzParam = page->findChild<QLineEdit *>(QStringLiteral("lineEditPTZActivitionParam"));
    m_showMessage = page->findChild<QComboBox *>(QStringLiteral("comboBoxShowMessage"));
    m_sendEmail = page->findChild<QComboBox *>(QStringLiteral("comboBoxSendEmail"));
    m_writeLog = page->findChild<QComboBox *>(QStringLiteral("comboBoxWriteLog"));
    m_phoneReport = page->findChild<QComboBox *>(QStringLiteral("comboBoxPhoneReport"));
    m_ftp = page->findChild<QComboBox *>(QStringLiteral("comboBoxFTP"));
    m_buzzer = page->findChild<QComboBox *>(QStringLiteral("comboBoxBuzzer"));
    // The buzzer box is left out of these checks because a page may lack it; its uses below test
    // for null.
    Q_ASSERT(m_recordDelay && m_outDelay && m_ptzChannel && m_ptzAction && m_ptzParam);
    Q_ASSERT(m_showMessage && m_sendEmail && m_writeLog && m_phoneReport && m_ftp);

    const char *context = page->metaObject()->className();
    for (QComboBox *flag : { m_showMessage, m_buzzer, m_sendEmail, m_ftp, m_writeLog, m_phoneReport }) {
        if (!flag)
            continue;
        // OFF is index 0 and ON is index 1, so fill() can use a flag byte of the block directly as
        // the index.
        flag->clear();
        flag->addItems({ QCoreApplication::translate(context, "OFF"), QCoreApplication::translate(context, "ON") });
    }
    // The validators limit only what is typed, and they start at 0: a delay of 5 can be entered,
    // and so can an empty text. Values set by fill() are not checked at all. The lower limit of 10
    // is therefore enforced in readBack().
    m_recordDelay->setValidator(new QIntValidator(0, 300, m_recordDelay));
    m_outDelay->setValidator(new QIntValidator(0, 3000, m_outDelay));
    m_ptzParam->setValidator(new QIntValidator(0, 255, m_ptzParam));
    if (auto *period = page->findChild<QAbstractButton *>(m_names.periodButton)) {
        connect(period, &QAbstractButton::clicked, this, &CAlarmComboLinkage::onBtnPeriodSetting);
        // The button can be found under its configured name only up to here, so the lookup has to
        // come first.
        period->setObjectName(QStringLiteral("CommonToolButton"));
    }
    connect(m_ptzAction, &QComboBox::currentIndexChanged, this, &CAlarmComboLinkage::onPTZActiveOprSelected);
    connect(m_ptzChannel, &QComboBox::currentIndexChanged, this, &CAlarmComboLinkage::onPTZActivitionChannelSelected);
    // textEdited is sent for typing but not for setText(), so the handlers that refresh the field
    // do not trigger this one.
    connect(m_ptzParam, &QLineEdit::textEdited, this, &CAlarmComboLinkage::onPTZActivitionParamEdit);
    connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CAlarmComboLinkage::onGetAlarmPeriod);
}

// Rebuilds one list from the block's flags, with at most kMaxItems entries. The flag goes into the
// item data, where the check box handlers read and change it; a negative count gives an empty
// list.
void CAlarmComboLinkage::fillList(List list, int count)
{
    const char *context = m_page->metaObject()->className();
    QComboBox *combo = m_lists[list].combo;
    const uint8_t *flags = flagsOf(*m_block, list);
    combo->clear();
    for (int i = 0; i < std::clamp(count, 0, kMaxItems); ++i)
        combo->addItem(itemText(context, i + 1, flags[i] != 0), flags[i] != 0);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    // The first item added becomes current by itself, so selecting index 0 again sends no signal;
    // the call sets the check box in any case. For an empty list the index is -1 and the box is
    // cleared.
    onChannelSelected(list, combo->currentIndex());
}

// Action 0 has no number: "Channel3-None" against "Channel3-Preset-5".
QString CAlarmComboLinkage::ptzText(int channel, int action, const QString &number) const
{
    const char *context = m_page->metaObject()->className();
    const QString name = QCoreApplication::translate(context, "Channel");
    if (action == 0)
        return QStringLiteral("%1%2-%3").arg(name).arg(channel).arg(ptzActionName(context, 0));
    return QStringLiteral("%1%2-%3-%4").arg(name).arg(channel).arg(ptzActionName(context, action), number);
}

// Shows the block and hides what the inputs rule out. Hidden lists are filled all the same,
// because readBack() reads the record, snapshot and tour lists whether they are visible or not.
void CAlarmComboLinkage::fill(const Inputs &inputs)
{
    m_inputs = inputs;
    Tesra_AlarmLinkage &b = *m_block;
    QWidget *page = m_page;
    auto named = [page](const char *name) { return page->findChild<QWidget *>(QString::fromLatin1(name)); };
    auto namedStr = [page](const QString &name) { return page->findChild<QWidget *>(name); };
    const char *context = page->metaObject()->className();
    const int channels = std::clamp(inputs.channels, 0, kMaxItems);

    m_outputsShown = inputs.outputs > 0;
    setShown({ m_lists[AlarmOut].combo, m_lists[AlarmOut].check, m_outDelay, named("labelAlarmOut"),
                 named("labelDelayAlarmOut"), namedStr(m_names.alarmOutSeconds) },
        m_outputsShown);
    fillList(AlarmOut, inputs.outputs);
    m_outDelay->setText(QString::number(b.AlarmOutDelay));

    m_recordShown = inputs.record;
    setShown({ m_lists[Record].combo, m_lists[Record].check, m_recordDelay, named("labelRecord"),
                 named("labelDelayRecord"), namedStr(m_names.recordSeconds) },
        m_recordShown);
    fillList(Record, channels);
    m_recordDelay->setText(QString::number(b.RecordDelay));

    setShown({ m_lists[Snapshot].combo, m_lists[Snapshot].check, named("labelSnapshot") }, inputs.snapshot);
    fillList(Snapshot, channels);
    // A tour needs at least two channels to switch between.
    setShown({ m_lists[Tour].combo, m_lists[Tour].check, named("labelTour") }, channels > 1);
    fillList(Tour, channels);

    setShown({ m_ptzChannel, named("labelPTZLink"), m_ptzAction, m_ptzParam }, inputs.ptz);
    // The actions must be filled before the channels. Adding the first action selects index 0, and
    // its handler then writes action 0 into the current channel item. Here that can only hit an
    // item of an earlier fill, which is cleared below; in the other order it would wipe the first
    // channel's stored action.
    m_ptzAction->clear();
    m_ptzAction->addItems(
        { ptzActionName(context, 0), ptzActionName(context, 1), ptzActionName(context, 2), ptzActionName(context, 3) });
    // Undoes the showing above; the handlers bring the field back once a channel with an action
    // other than 0 is selected.
    m_ptzParam->hide();
    m_ptzChannel->clear();
    for (int i = 0; i < std::min(channels, kMaxPtzItems); ++i) {
        const int action = b.Ptz[i].Action;
        const int number = b.Ptz[i].Number;
        const int shown = action >= 0 && action <= 3 ? action : 0;
        // Any other action is named "None" but, being non-zero, keeps its number.
        m_ptzChannel->addItem(action == 0 ? ptzText(i + 1, 0, QString())
                                          : QStringLiteral("%1%2-%3-%4")
                                                .arg(QCoreApplication::translate(context, "Channel"))
                                                .arg(i + 1)
                                                .arg(ptzActionName(context, shown))
                                                .arg(number),
            packPtz(action, number));
    }
    if (m_ptzChannel->count() > 0) {
        m_ptzChannel->setCurrentIndex(0);
        // Called directly because index 0 is normally current already, in which case the line
        // above sends no signal.
        onPTZActivitionChannelSelected(0);
    }

    setShown({ m_writeLog, named("labelWriteLog") }, inputs.log);
    setShown({ m_phoneReport, named("labelPMS") }, inputs.phoneReport);
    setShown({ m_ftp, named("labelFTP") }, inputs.ftp);
    setShown({ m_showMessage, named("labelShowMessage") }, inputs.showMessage);
    if (m_buzzer)
        setShown({ m_buzzer, named("labelBuzzer") }, inputs.buzzer);

    // A byte other than 0 or 1 selects nothing (and is saved as on).
    m_showMessage->setCurrentIndex(b.ShowMessage);
    m_sendEmail->setCurrentIndex(b.SendEmail);
    m_writeLog->setCurrentIndex(b.WriteLog);
    m_phoneReport->setCurrentIndex(b.PhoneReport);
    m_ftp->setCurrentIndex(b.FtpUpload);
    if (m_buzzer)
        m_buzzer->setCurrentIndex(b.Beep);

    m_period->setAlarmPeriod(weekOf(b), 0);
}

// Writes the controls into the block from top to bottom and stops with a message and false at the
// first delay out of range. The block then already holds the values read so far, the rejected
// delay included, so the caller must not treat it as complete.
bool CAlarmComboLinkage::readBack()
{
    Tesra_AlarmLinkage &b = *m_block;
    const char *context = m_page->metaObject()->className();
    // Hidden outputs keep their flags in the block unless the page's rules ask for them to be
    // written; their delay is left alone in both cases.
    if (m_outputsShown || m_rules.hiddenOutputsWritten)
        b.AlarmOutOn = CConfigPageBase::readComboItemMask(b.AlarmOutputs, m_lists[AlarmOut].combo) ? 1 : 0;
    if (m_outputsShown) {
        // Empty text converts to 0 and is caught by the lower limit. The limits themselves are
        // accepted: 10 and 3000 pass, 9 and 3001 do not.
        b.AlarmOutDelay = m_outDelay->text().toInt();
        if (b.AlarmOutDelay < 10) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of alarmout delay must be more than the 10!"));
            return false;
        }
        if (b.AlarmOutDelay > 3000) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of alarmout delay must be less than the 3000!"));
            return false;
        }
    }
    b.RecordOn = CConfigPageBase::readComboItemMask(b.RecordChannels, m_lists[Record].combo) ? 1 : 0;
    if (m_recordShown) {
        // The same check with a range of 10 to 300, both included. A hidden delay is neither read
        // nor checked, so a value out of range in the record cannot block saving.
        b.RecordDelay = m_recordDelay->text().toInt();
        if (b.RecordDelay < 10) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of record delay must be more than the 10!"));
            return false;
        }
        if (b.RecordDelay > 300) {
            showFancyMessage(
                QCoreApplication::translate(context, "The time of record delay must be less than the 300!"));
            return false;
        }
    }
    b.SnapOn = CConfigPageBase::readComboItemMask(b.SnapChannels, m_lists[Snapshot].combo) ? 1 : 0;
    b.TourOn = CConfigPageBase::readComboItemMask(b.TourChannels, m_lists[Tour].combo) ? 1 : 0;
    // Entries of the block beyond the listed channels keep their values.
    for (int i = 0; i < std::min(m_ptzChannel->count(), kMaxPtzItems); ++i) {
        const int data = m_ptzChannel->itemData(i).toInt();
        // Reverses packPtz(): 131077 gives action 2 and number 5. The shift is signed, so an
        // action of -1 comes back as -1.
        b.Ptz[i].Action = data >> 16;
        b.Ptz[i].Number = data & 0xFFFF;
    }
    // Set whatever the channels hold, even when the action of each one is 0.
    b.PtzOn = 1;
    b.ShowMessage = flagOf(m_showMessage);
    b.SendEmail = flagOf(m_sendEmail);
    b.WriteLog = flagOf(m_writeLog);
    b.PhoneReport = flagOf(m_phoneReport);
    b.FtpUpload = flagOf(m_ftp);
    // A buzzer the device hides keeps its byte.
    if (m_buzzer && m_inputs.buzzer)
        b.Beep = flagOf(m_buzzer);
    return true;
}

// Shows the flag of the newly selected item in the check box. If that changes the box,
// onEnableStatusChanged() runs and writes the same value back to the item, which does no harm.
// Index -1, as after clear(), unchecks the box.
void CAlarmComboLinkage::onChannelSelected(List list, int index)
{
    QComboBox *combo = m_lists[list].combo;
    const bool on = index >= 0 && index < combo->count() && combo->itemData(index).toBool();
    m_lists[list].check->setChecked(on);
}

// Stores the new state in the current item only; the block does not change before readBack(). With
// no current item there is nothing to store, which is the case while a list is being cleared.
void CAlarmComboLinkage::onEnableStatusChanged(List list, int state)
{
    QComboBox *combo = m_lists[list].combo;
    const int index = combo->currentIndex();
    if (index < 0)
        return;
    const bool on = state == Qt::Checked;
    combo->setItemText(index, itemText(m_page->metaObject()->className(), index + 1, on));
    combo->setItemData(index, on);
}

void CAlarmComboLinkage::onPTZActivitionChannelSelected(int index)
{
    if (index < 0)
        return;
    const int data = m_ptzChannel->itemData(index).toInt();
    // Unsigned here, so a negative action becomes a large number (-1 gives 65535) and is treated
    // like the other actions above 3. Its item data stays as it was, and readBack() returns it
    // unchanged.
    const int action = int(uint32_t(data) >> 16);
    m_ptzParam->setText(QString::number(data & 0xFFFF));
    // An action above 3 selects nothing; the same action as before changes
    // no index, so the number field follows it here.
    m_ptzAction->setCurrentIndex(action <= 3 ? action : -1);
    if (m_ptzAction->currentIndex() == action)
        onPTZActiveOprSelected(action);
    else if (action > 3)
        m_ptzParam->hide();
}

// Gives the current channel a new action and keeps its number. Index -1 is ignored, so an unknown
// action stays in the item data until the operator picks another.
void CAlarmComboLinkage::onPTZActiveOprSelected(int action)
{
    const int index = m_ptzChannel->currentIndex();
    if (action < 0 || index < 0)
        return;
    // isHidden() tells whether the box itself was hidden, even while the page is not on screen
    // yet; isVisible() would be false then and the number field would stay hidden.
    setShown({ m_ptzParam }, action != 0 && !m_ptzChannel->isHidden());
    const int number = m_ptzChannel->itemData(index).toInt() & 0xFFFF;
    m_ptzParam->setText(QString::number(number));
    m_ptzChannel->setItemText(index, ptzText(index + 1, action, QString::number(number)));
    m_ptzChannel->setItemData(index, packPtz(action, number));
}

// Follows each keystroke: the item shows the text as typed, while the data holds its value. "007"
// is shown as such and stored as 7; an empty field is stored as 0.
void CAlarmComboLinkage::onPTZActivitionParamEdit(const QString &text)
{
    const int index = m_ptzChannel->currentIndex();
    const int action = m_ptzAction->currentIndex();
    if (index < 0 || action < 0)
        return;
    const char *context = m_page->metaObject()->className();
    m_ptzChannel->setItemText(index,
        QStringLiteral("%1%2-%3-%4")
            .arg(QCoreApplication::translate(context, "Channel"))
            .arg(index + 1)
            .arg(ptzActionName(context, action), text));
    m_ptzChannel->setItemData(index, packPtz(action, text.toInt()));
}

// Loads the plan from the block before each opening, so the dialog starts from what would be saved
// and not from its own last state.
void CAlarmComboLinkage::onBtnPeriodSetting()
{
    m_period->setAlarmPeriod(weekOf(*m_block), 0);
    if (m_runDialog)
        m_runDialog(m_period);
}

// Runs on the dialog's signal and puts its plan into the block at once; readBack() does not touch
// the plan. The size is that of the block's array, so the dialog's array must be at least as large
// and have the same layout.
void CAlarmComboLinkage::onGetAlarmPeriod()
{
    std::memcpy(m_block->WeekPlan, m_period->m_period, sizeof m_block->WeekPlan);
}
