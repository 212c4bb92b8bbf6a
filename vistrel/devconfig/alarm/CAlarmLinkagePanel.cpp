/*
 * Edits the linkage block of an alarm record: the channels, outputs, PTZ actions, switches and
 * sounds tied to an alarm, and its week plan. The build functions lay widgets on a page under
 * fixed object names, bind finds them by those names and connects them, fill shows the block in
 * them, and readBack checks them and copies them into the same block. Calls must come in that
 * order, since bind stores the block pointer and fill sets the shown flags that readBack consults.
 * Until readBack, edits live in the widgets, partly as combo item data; the week plan is the
 * exception and enters the block when the period dialog signals it. The names and rules structs
 * carry what differs between forms.
 */
#include "CAlarmLinkagePanel.h"

#include "CAlarmPeriod.h"
#include "CSetSoundPlayType.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include "tesralink/TesraAlarmRecords.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Null when the page has no widget of that type and name. The search also covers nested children,
// so a name used twice on a page could bind the wrong widget.
template <typename T> T *child(QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

// The action combo is filled in this order, so its index is the action itself. Values outside 1 to
// 3 read "None", unknown ones included, so the text alone cannot tell an unknown action from 0.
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

// Action in the upper 16 bits, number in the lower 16, so one combo item's data holds a channel's
// whole PTZ setting. Action 1 with number 5 gives 0x00010005, or 65541; readers undo it with data
// >> 16 and data & 0xFFFF. A number above 65535 loses its upper bits here.
int packPtz(int action, int number)
{
    return int((uint32_t(action) << 16) | (uint32_t(number) & 0xFFFFu));
}

// weekOf and onGetAlarmPeriod treat the plan's bytes as seven days of NET_N_TSECT sections. If the
// section type changed size, both would read or write at the wrong offsets, so the build stops
// here instead.
static_assert(sizeof(Tesra_TimeSection) * 7 * NET_N_TSECT == TESRA_ALARM_WEEK_PLAN, "the week plan is 1176 bytes");
static_assert(sizeof(Tesra_AlarmLinkage) == 2564, "the linkage block is 2564 bytes");

// The block keeps its week plan as bytes; the period dialog takes sections.
const Tesra_TimeSection (*weekOf(const Tesra_AlarmLinkage &block))[NET_N_TSECT]
{
    // A view into the block, not a copy: the pointer is good for as long as the block is, and
    // shows later changes to it.
    return reinterpret_cast<const Tesra_TimeSection(*)[NET_N_TSECT]>(block.WeekPlan);
}

// Shows or hides widgets a form may lack (labels differ between forms).
void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setVisible(shown);
    }
}
void setShown(QWidget *widget, bool shown)
{
    setShown({ widget }, shown);
}

// One "OFF"/"ON" combo's flag byte: 1 for any index but 0.
uint8_t flagOf(const QComboBox *combo)
{
    // No selection has index -1 and so also counts as on. That is how a stored byte above 1, which
    // selects no item, comes back as 1.
    return combo->currentIndex() != 0 ? 1 : 0;
}

// The four channel sets: caption, grid, and list with its "Enable" box.
const struct
{
    // The rows are indexed by CAlarmLinkagePanel::List, so their order must follow that enum. The
    // object names are the link between the build functions and bind; a name changed here changes
    // for both.
    const char *label;
    const char *text;
    const char *grid;
    const char *combo;
    const char *check;
} kLists[CAlarmLinkagePanel::ListCount] = {
    { "labelAlarmOut", "AlarmOut", "alarmOutFrame", "comboBoxAlarmOutChannel", "checkBoxEnableAlarmOut" },
    { "labelRecord", "Record", "recordFrame", "comboBoxRecordChannel", "checkBoxEnableRecord" },
    { "labelSnapshot", "Snapshot", "snapFrame", "comboBoxSnapshotChannel", "checkBoxEnableSnapshot" },
    { "labelTour", "Tour", "tourFrame", "comboBoxTourChannel", "checkBoxEnableTour" },
};

// The enum value picks the array, with Tour as the default case. A new list needs its own case, or
// it would read and write the tour flags.
uint8_t *flagsOf(Tesra_AlarmLinkage &b, CAlarmLinkagePanel::List list)
{
    switch (list) {
    case CAlarmLinkagePanel::AlarmOut:
        return b.AlarmOutputs;
    case CAlarmLinkagePanel::Record:
        return b.RecordChannels;
    case CAlarmLinkagePanel::Snapshot:
        return b.SnapChannels;
    default:
        return b.TourChannels;
    }
}

// The switches: caption, text, combo and the byte each stands for.
const struct
{
    // Indexed by CAlarmLinkagePanel::Switch, so the order must match the enum. A null label means
    // the name differs between forms and comes from AlarmLinkageNames, see switchLabel.
    const char *label;
    const char *text;
    const char *combo;
    size_t offset;
} kSwitches[CAlarmLinkagePanel::SwitchCount] = {
    { "labelShowMessage", "Show Message", "comboBoxShowMessage", offsetof(Tesra_AlarmLinkage, ShowMessage) },
    { "labelSendEmail", "Send Email", "comboBoxSendEmail", offsetof(Tesra_AlarmLinkage, SendEmail) },
    { "labelWriteLog", "Write Log", "comboBoxWriteLog", offsetof(Tesra_AlarmLinkage, WriteLog) },
    { "labelBuzzer", "Buzzer", "comboBoxBuzzer", offsetof(Tesra_AlarmLinkage, Beep) },
    { "labelFTP", "FTP", "comboBoxFTP", offsetof(Tesra_AlarmLinkage, FtpUpload) },
    { nullptr, "Phone Report", "comboBoxPhoneReport", offsetof(Tesra_AlarmLinkage, PhoneReport) },
};

uint8_t &switchByte(Tesra_AlarmLinkage &b, int which)
{
    // The offset counts bytes from the start of the block, hence the cast to uint8_t first. Fields
    // in kSwitches must be one byte wide, as one byte is all that is read or written through this
    // reference.
    return reinterpret_cast<uint8_t *>(&b)[kSwitches[which].offset];
}

// The parts of the forms, sized for the interface scale, their texts in
// the page's translation context.
QString pageText(const QWidget *page, const char *text)
{
    // The class name of the page is the translation context, so the same caption can be translated
    // separately for each page class, and renaming a page class detaches its translations.
    return QCoreApplication::translate(page->metaObject()->className(), text);
}

// With minWidth: at least that wide (a longer text widens its column) and
// 22 high.
QLabel *label(QWidget *page, const QString &name, const char *text, int minWidth = 0)
{
    auto *l = new QLabel(pageText(page, text), page);
    l->setObjectName(name);
    if (minWidth > 0) {
        l->setMinimumWidth(scaledPixels(minWidth));
        l->setFixedHeight(scaledPixels(22));
    }
    return l;
}

QComboBox *combo(QWidget *page, const QString &name, int width)
{
    auto *c = new QComboBox(page);
    c->setObjectName(name);
    c->setFixedSize(scaledPixels(width), scaledPixels(22));
    return c;
}

QLineEdit *edit(QWidget *page, const char *name, int width, bool withMenu)
{
    auto *e = new QLineEdit(page);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedSize(scaledPixels(width), scaledPixels(22));
    if (!withMenu)
        e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

CCheckGroupWidget *channelGrid(QWidget *page, const char *name)
{
    auto *g = new CCheckGroupWidget(page);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// A template because forms differ in the button class, QToolButton or QPushButton; bind looks for
// the common base QAbstractButton and so finds both.
template <typename Button> QAbstractButton *settingButton(QWidget *page, const QString &name)
{
    auto *b = new Button(page);
    b->setObjectName(name);
    b->setText(pageText(page, "Setting"));
    b->setFixedSize(scaledPixels(75), scaledPixels(25));
    return b;
}

// Widgets side by side, 15 apart.
QHBoxLayout *line(std::initializer_list<QWidget *> widgets)
{
    // The layout is made without a parent and is owned by the grid once addLayout takes it. The
    // widgets already belong to the page, so the layout governs their place, not their lifetime.
    auto *box = new QHBoxLayout();
    box->setSpacing(scaledPixels(15));
    for (QWidget *w : widgets)
        box->addWidget(w);
    return box;
}

QString switchLabel(CAlarmLinkagePanel::Switch which, const AlarmLinkageNames &names)
{
    return kSwitches[which].label ? QString::fromLatin1(kSwitches[which].label) : names.phoneReportLabel;
}

// What the list and compact forms share: the page runs Enable, type 2
// hides the message row, and an unknown PTZ action keeps its number.
AlarmLinkageRules pageEnabledRules()
{
    // Starts from the struct's defaults and changes what both forms need. The delay editor accepts
    // 0 to 3000, wider than the 10 to 3000 that readBack lets through, so the lower limit is
    // enforced at save and not while typing.
    AlarmLinkageRules rules;
    rules.enableRule = false;
    rules.alarmLightsOnType2 = false;
    rules.alarmOutDelayEditorMin = 0;
    rules.alarmOutDelayEditorMax = 3000;
    rules.unknownPtzActionNumbered = true;
    return rules;
}

} // namespace

AlarmLinkageNames AlarmLinkageNames::forCompactForm()
{
    AlarmLinkageNames names;
    names.ptzLabel = QStringLiteral("labelPTZActivation");
    names.phoneReportLabel = QStringLiteral("labelPhoneReport");
    return names;
}

AlarmLinkageRules AlarmLinkageRules::forListForm()
{
    // The list form shows one combo and one check box per channel set in place of a grid.
    // hiddenRecordWritten makes readBack store the record channels even when the device hides that
    // row.
    AlarmLinkageRules rules = pageEnabledRules();
    rules.channels = Lists;
    rules.hiddenRecordWritten = true;
    rules.unknownPtzActionHidesNumber = true;
    return rules;
}

AlarmLinkageRules AlarmLinkageRules::forCompactForm()
{
    // With switchesOnOff a nonzero byte selects "ON", and a hidden switch keeps its byte at save;
    // without it the byte itself is the index.
    AlarmLinkageRules rules = pageEnabledRules();
    rules.switchesOnOff = true;
    return rules;
}

CAlarmLinkagePanel::CAlarmLinkagePanel(
    CConfigPageBase *page, const AlarmLinkageNames &names, const AlarmLinkageRules &rules)
    : QObject(page)
    , m_page(page)
    , m_names(names)
    , m_rules(rules)
{
    // The page is the parent and deletes the dialog. It also makes the dialog a direct child of
    // the page, which is why the enabling loops have to pass over windows.
    m_period = new CAlarmPeriod(page);
    // exec blocks until the dialog closes, so a caller of runDialog continues after the operator
    // is done. A widget that is not a QDialog is ignored.
    m_runDialog = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QDialog *>(dialog))
            box->exec();
    };
}

CAlarmLinkagePanel::~CAlarmLinkagePanel()
{
    // Made without a parent; it lives as long as the page.
    delete m_soundDialog;
}

// Lays out a four-column form, one caption column and three for the content, and returns the next
// free row so the page can go on below it. It creates and names widgets and stores none of them;
// bind picks them up later. There is no buzzer combo here, as the alarm sound row sets the same
// byte.
int CAlarmLinkagePanel::buildForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names)
{
    // At least 100 wide; a longer text (large scales, translations) widens the column.
    auto caption = [page](const QString &name, const char *text) { return label(page, name, text, 100); };
    auto spaced = [](std::initializer_list<QWidget *> widgets) {
        QHBoxLayout *box = line(widgets);
        box->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        return box;
    };
    // row is captured by reference and moved on by the helper, so the calls below set the order of
    // the rows on screen.
    auto gridRow = [&](List list) {
        grid->addWidget(caption(QString::fromLatin1(kLists[list].label), kLists[list].text), row, 0);
        grid->addWidget(channelGrid(page, kLists[list].grid), row++, 1, 1, 3);
    };
    // A delay row: the edit, "Seconds" and a stretch.
    auto delayRow = [&](const char *captionName, const char *editName, const QString &unitName) {
        QLabel *delay = caption(QString::fromLatin1(captionName), "Delay");
        QLineEdit *value = edit(page, editName, 80, false);
        grid->addWidget(delay, row, 0);
        grid->addLayout(spaced({ value, label(page, unitName, "Seconds") }), row++, 1, 1, 3);
    };

    gridRow(Record);
    delayRow("labelDelayRecord", "lineEditRecordDelay", names.recordSeconds);
    gridRow(Tour);
    gridRow(Snapshot);
    gridRow(AlarmOut);
    delayRow("labelDelayAlarmOut", "lineEditAlarmOutDelay", names.alarmOutSeconds);

    QHBoxLayout *ptz = spaced({ combo(page, QStringLiteral("comboBoxPTZActivitionChannel"), 200),
        combo(page, QStringLiteral("comboBoxPTZActionOpr"), 100),
        edit(page, "lineEditPTZActivitionParam", 80, false) });
    grid->addWidget(caption(names.ptzLabel, "PTZ Activation"), row, 0);
    grid->addLayout(ptz, row++, 1, 1, 3);

    QAbstractButton *period = settingButton<QToolButton>(page, names.periodButton);
    grid->addWidget(label(page, names.periodLabel, "Period"), row, 0);
    grid->addWidget(period, row++, 1, Qt::AlignLeft);

    // Two switches a row: left caption and combo, right caption and combo;
    // the alarm sound last.
    const Switch order[] = { ShowMessage, SendEmail, WriteLog, Ftp, PhoneReport };
    // Even i goes to columns 0 and 1, odd i to columns 2 and 3, and the row advances after an odd
    // one. So i = 3 (Ftp) lands in the second row at column 2, and i = 5, past the end of order,
    // is the alarm sound in the third row.
    for (int i = 0; i < 6; ++i) {
        const int column = (i % 2) * 2;
        if (i < 5) {
            grid->addWidget(caption(switchLabel(order[i], names), kSwitches[order[i]].text), row, column);
            grid->addWidget(
                combo(page, QString::fromLatin1(kSwitches[order[i]].combo), 130), row, column + 1, Qt::AlignLeft);
        } else {
            grid->addWidget(caption(QStringLiteral("labelAlarmSound"), "Alarm Sound"), row, column);
            grid->addWidget(combo(page, QStringLiteral("comboBoxAlarmSound"), 130), row, column + 1, Qt::AlignLeft);
        }
        if (i % 2 == 1)
            ++row;
    }

    // bind requires the voice combo and its button whenever the alarm sound combo exists, so a
    // form gets all three or none.
    QComboBox *voices = combo(page, QStringLiteral("comboBoxSoundPlayType"), 130);
    QAbstractButton *setSound = names.setSoundPushButton
        ? settingButton<QPushButton>(page, QStringLiteral("btnSetSound"))
        : settingButton<QToolButton>(page, QStringLiteral("btnSetSound"));
    QHBoxLayout *sound = spaced({ voices, setSound });
    grid->addWidget(caption(QStringLiteral("labelSoundPlayType"), "SoundPlayType"), row, 0);
    grid->addLayout(sound, row++, 1, 1, 3);
    return row;
}

// Makes the channel sets, their delays and the PTZ row, and returns the next free row. It makes no
// period button and no switch combos, yet bind asserts on them, so the page has to create these
// itself before bind. Columns is the full width of the grid: the caption takes one, the content
// the rest.
int CAlarmLinkagePanel::buildListForm(
    QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names, int columns)
{
    // The row's widgets, then its caption.
    auto addRow = [&](const QString &caption, const char *text, std::initializer_list<QWidget *> widgets) {
        QHBoxLayout *box = line(widgets);
        box->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addWidget(label(page, caption, text, 100), row, 0);
        grid->addLayout(box, row++, 1, 1, columns - 1);
    };
    auto delayRow = [&](const char *caption, const char *editName, const QString &unitName) {
        addRow(QString::fromLatin1(caption), "Delay",
            { edit(page, editName, 80, false), label(page, unitName, "Seconds") });
    };
    // Record with its delay, tour, snapshot, alarm outputs with their delay.
    const List order[] = { Record, Tour, Snapshot, AlarmOut };
    for (List list : order) {
        QComboBox *channels = combo(page, QString::fromLatin1(kLists[list].combo), 160);
        auto *check = new QCheckBox(pageText(page, "Enable"), page);
        check->setObjectName(QString::fromLatin1(kLists[list].check));
        // The text stands left of the box.
        check->setLayoutDirection(Qt::RightToLeft);
        addRow(QString::fromLatin1(kLists[list].label), kLists[list].text, { channels, check });
        if (list == Record)
            delayRow("labelDelayRecord", "lineEditRecordDelay", names.recordSeconds);
        if (list == AlarmOut)
            delayRow("labelDelayAlarmOut", "lineEditAlarmOutDelay", names.alarmOutSeconds);
    }
    addRow(names.ptzLabel, "PTZ Activation",
        { combo(page, QStringLiteral("comboBoxPTZActivitionChannel"), 200),
            combo(page, QStringLiteral("comboBoxPTZActionOpr"), 100),
            edit(page, "lineEditPTZActivitionParam", 80, false) });
    return row;
}

// Uses six columns: one caption and five for content in the upper rows, three pairs of caption and
// combo in the switch rows. It has a buzzer switch and no alarm sound combo, so the sound code of
// the panel stays idle on this form.
int CAlarmLinkagePanel::buildCompactForm(QWidget *page, QGridLayout *grid, int row, const AlarmLinkageNames &names)
{
    auto stretched = [](std::initializer_list<QWidget *> widgets) {
        QHBoxLayout *box = line(widgets);
        box->addStretch(1);
        return box;
    };
    auto caption
        = [page](List list) { return label(page, QString::fromLatin1(kLists[list].label), kLists[list].text); };
    auto gridRow = [&](List list) {
        grid->addWidget(caption(list), row, 0);
        grid->addWidget(channelGrid(page, kLists[list].grid), row++, 1, 1, 5);
    };

    grid->addWidget(caption(AlarmOut), row, 0);
    grid->addLayout(
        stretched({ channelGrid(page, "alarmOutFrame"), label(page, QStringLiteral("labelDelayAlarmOut"), "Delay"),
            edit(page, "lineEditAlarmOutDelay", 80, true), label(page, names.alarmOutSeconds, "Seconds") }),
        row++, 1, 1, 5);
    gridRow(Record);
    grid->addWidget(label(page, QStringLiteral("labelDelayRecord"), "Delay"), row, 0);
    grid->addLayout(
        stretched({ edit(page, "lineEditRecordDelay", 130, true), label(page, names.recordSeconds, "Seconds") }), row++,
        1, 1, 5);
    gridRow(Snapshot);
    gridRow(Tour);

    grid->addWidget(label(page, names.ptzLabel, "PTZ Activation", 90), row, 0);
    QLineEdit *number = nullptr;
    grid->addLayout(stretched({ combo(page, QStringLiteral("comboBoxPTZActivitionChannel"), 130),
                        combo(page, QStringLiteral("comboBoxPTZActionOpr"), 80),
                        number = edit(page, "lineEditPTZActivitionParam", 80, true) }),
        row++, 1, 1, 5);
    // The number matters for actions other than None; onPTZActiveOprSelected shows the field once
    // such an action is picked.
    number->hide();

    // Two rows of three switches: caption and combo each.
    for (int i = 0; i < SwitchCount; ++i) {
        // Three switches a row: i = 4 (Ftp) gives row + 1 and column 2, its combo column 3. The
        // row += 2 after the loop relies on there being no more than six switches.
        const int r = row + i / 3;
        const int column = (i % 3) * 2;
        grid->addWidget(label(page, switchLabel(Switch(i), names), kSwitches[i].text, 90), r, column);
        grid->addWidget(combo(page, QString::fromLatin1(kSwitches[i].combo), 90), r, column + 1);
    }
    row += 2;

    // Created and named here so that bind finds it, but left out of the grid; its place is up to
    // the page.
    settingButton<QToolButton>(page, names.periodButton);
    return row;
}

// The channel number counts from 1. Channel 3 switched on reads "Channel3 Enable" before
// translation, and "Channel3" when off. The text is for show; the state itself sits in the item
// data.
QString CAlarmLinkagePanel::itemText(const char *context, int channel, bool on)
{
    QString text = QStringLiteral("%1%2").arg(QCoreApplication::translate(context, "Channel")).arg(channel);
    if (on)
        text += QLatin1Char(' ') + QCoreApplication::translate(context, "Enable");
    return text;
}

// Keeps the pointer, not a copy, so the block must outlive the panel's use of it. Call it once,
// after the form is built: it renames the buttons it finds, so a second call would miss them, and
// it would connect the other widgets twice. Widgets a form may lack stay null and are tested
// before use.
void CAlarmLinkagePanel::bind(Tesra_AlarmLinkage *block)
{
    QWidget *page = m_page;
    m_block = block;
    m_channelCombo = child<QComboBox>(page, QStringLiteral("comboBoxCho"));
    m_enable = child<QCheckBox>(page, QStringLiteral("checkBoxEnable"));
    for (int i = 0; i < ListCount; ++i) {
        ListWidgets &l = m_lists[i];
        l.label = child<QLabel>(page, QString::fromLatin1(kLists[i].label));
        // Exactly one kind is bound per panel: either the grid, or the combo with its check box.
        // fillList and readList later choose their path by whether the grid pointer is set.
        if (m_rules.channels == AlarmLinkageRules::Grids) {
            l.grid = child<CCheckGroupWidget>(page, QString::fromLatin1(kLists[i].grid));
            Q_ASSERT(l.grid);
            continue;
        }
        l.combo = child<QComboBox>(page, QString::fromLatin1(kLists[i].combo));
        l.check = child<QCheckBox>(page, QString::fromLatin1(kLists[i].check));
        Q_ASSERT(l.combo && l.check);
        // A copy for the lambdas, which outlive the loop and need to know which of the sets they
        // serve.
        const List list = List(i);
        connect(l.combo, &QComboBox::currentIndexChanged, this,
            [this, list](int index) { onChannelSelected(list, index); });
        connect(
            l.check, &QCheckBox::stateChanged, this, [this, list](int state) { onEnableStatusChanged(list, state); });
    }
    m_recordDelay = child<QLineEdit>(page, QStringLiteral("lineEditRecordDelay"));
    m_recordDelayLabel = child<QLabel>(page, QStringLiteral("labelDelayRecord"));
    m_recordSeconds = child<QLabel>(page, m_names.recordSeconds);
    m_outDelay = child<QLineEdit>(page, QStringLiteral("lineEditAlarmOutDelay"));
    m_outDelayLabel = child<QLabel>(page, QStringLiteral("labelDelayAlarmOut"));
    m_outSeconds = child<QLabel>(page, m_names.alarmOutSeconds);
    m_ptzChannel = child<QComboBox>(page, QStringLiteral("comboBoxPTZActivitionChannel"));
    m_ptzLabel = child<QLabel>(page, m_names.ptzLabel);
    m_ptzAction = child<QComboBox>(page, QStringLiteral("comboBoxPTZActionOpr"));
    m_ptzParam = child<QLineEdit>(page, QStringLiteral("lineEditPTZActivitionParam"));
    m_periodButton = child<QAbstractButton>(page, m_names.periodButton);
    for (int i = 0; i < SwitchCount; ++i) {
        m_switches[i].label = child<QLabel>(page, switchLabel(Switch(i), m_names));
        m_switches[i].combo = child<QComboBox>(page, QString::fromLatin1(kSwitches[i].combo));
    }
    m_alarmSound = child<QComboBox>(page, QStringLiteral("comboBoxAlarmSound"));
    m_alarmSoundLabel = child<QLabel>(page, QStringLiteral("labelAlarmSound"));
    m_soundPlayType = child<QComboBox>(page, QStringLiteral("comboBoxSoundPlayType"));
    m_soundPlayTypeLabel = child<QLabel>(page, QStringLiteral("labelSoundPlayType"));
    m_setSound = child<QAbstractButton>(page, QStringLiteral("btnSetSound"));
    // These widgets are used without a null test later, so a form that lacks one cannot work with
    // this panel. The asserts vanish in release builds.
    Q_ASSERT(m_enable && m_recordDelay && m_outDelay && m_ptzChannel && m_ptzAction && m_ptzParam && m_periodButton);
    Q_ASSERT(m_switches[ShowMessage].combo && m_switches[SendEmail].combo && m_switches[WriteLog].combo
        && m_switches[Ftp].combo && m_switches[PhoneReport].combo);
    Q_ASSERT(!m_alarmSound || (m_setSound && m_soundPlayType));

    const char *context = this->context();
    for (const SwitchWidgets &s : m_switches) {
        if (!s.combo)
            continue;
        s.combo->clear();
        s.combo->addItems({ QCoreApplication::translate(context, "OFF"), QCoreApplication::translate(context, "ON") });
    }
    // Placed before the connections below, so adding the items does not run onAlarmSoundSelected.
    // fillSound clears these items and offers what the device supports.
    if (m_alarmSound && m_rules.soundChoicesBeforeFill) {
        m_alarmSound->addItems({ QCoreApplication::translate(context, "OFF"),
            QCoreApplication::translate(context, "Beep"), QCoreApplication::translate(context, "Voice") });
    }
    // A validator limits typing but lets unfinished input such as an empty field stand, so
    // readBack checks the range again.
    m_recordDelay->setValidator(new QIntValidator(0, 300, m_recordDelay));
    m_outDelay->setValidator(
        new QIntValidator(m_rules.alarmOutDelayEditorMin, m_rules.alarmOutDelayEditorMax, m_outDelay));
    m_ptzParam->setValidator(new QIntValidator(0, 255, m_ptzParam));
    // Must follow the lookup above, which needs the form's own button name. From here on the
    // button can no longer be found under that name.
    m_periodButton->setObjectName(QStringLiteral("CommonToolButton"));
    if (m_alarmSound && m_soundPlayType && m_setSound) {
        m_setSound->setObjectName(QStringLiteral("CommonToolButton"));
        connect(m_alarmSound, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onAlarmSoundSelected);
        connect(m_soundPlayType, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onSoundPlayTypeChanged);
        // A pick of the operator's, even of the item already shown, is what
        // a save writes.
        connect(m_soundPlayType, &QComboBox::activated, this, [this] { m_voiceIdShown = true; });
        connect(m_setSound, &QAbstractButton::clicked, this, &CAlarmLinkagePanel::onBtnSetSoundClicked);
    }
    connect(m_ptzAction, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onPTZActiveOprSelected);
    connect(m_ptzChannel, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onPTZActivitionChannelSelected);
    // textEdited fires for typing and not for setText, so the code that fills this field does not
    // set off its own edit handler.
    connect(m_ptzParam, &QLineEdit::textEdited, this, &CAlarmLinkagePanel::onPTZActivitionParamEdit);
    connect(m_periodButton, &QAbstractButton::clicked, this, &CAlarmLinkagePanel::onBtnPeriodSetting);
    // Pages that run their own Enable handling turn this rule off; otherwise two handlers would
    // both set the widgets' state.
    if (m_rules.enableRule)
        connect(m_enable, &QCheckBox::stateChanged, this, &CAlarmLinkagePanel::onEnableCheckStatusChanged);
    connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CAlarmLinkagePanel::onGetAlarmPeriod);
    exemptFromEnable(m_period);
}

const char *CAlarmLinkagePanel::context() const
{
    return m_page->metaObject()->className();
}

// For widgets that must keep their state when Enable changes. The check is by pointer among the
// page's direct children, so exempting a nested widget has no effect.
void CAlarmLinkagePanel::exemptFromEnable(QWidget *widget)
{
    m_exempt.append(widget);
}

// Ability 105 takes the beep away. With no ability data loaded, beep counts as offered.
bool CAlarmLinkagePanel::beepOffered() const
{
    return !(g_deviceAbility && g_deviceAbility->has(105));
}

// Whether the device has voice alarms. Type 2 devices have their own flag and list, so this test
// must stay in step with the one in voiceList.
bool CAlarmLinkagePanel::voiceFlag() const
{
    return g_configDeviceType == 2 ? m_inputs.voiceType2 : m_inputs.voiceOther;
}

const Tesra_AlarmVoiceList *CAlarmLinkagePanel::voiceList() const
{
    return g_configDeviceType == 2 ? m_inputs.voicesType2 : m_inputs.voicesOther;
}

// The item's position depends on whether "Beep" stands before it: OFF, Beep, Voice puts voice at
// 2, while OFF, Voice puts it at 1. A device without voice has no such index.
bool CAlarmLinkagePanel::isVoiceIndex(int index) const
{
    if (!voiceFlag())
        return false;
    return beepOffered() ? index == 2 : index == 1;
}

void CAlarmLinkagePanel::setVoiceWidgetsVisible(bool visible)
{
    setShown({ m_soundPlayType, m_soundPlayTypeLabel, m_setSound }, visible);
}

void CAlarmLinkagePanel::setVoiceWidgetsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_soundPlayType, m_soundPlayTypeLabel, m_setSound }) {
        if (w)
            w->setEnabled(enabled);
    }
}

// Enabling narrows to the case where the voice item is selected; disabling applies regardless.
void CAlarmLinkagePanel::setVoiceEnabled(bool enabled)
{
    if (m_alarmSound)
        setVoiceWidgetsEnabled(enabled && isVoiceIndex(m_alarmSound->currentIndex()));
}

// Covers direct children of the page. The channel combo stays usable so another channel can be
// chosen, the overlay is left alone, and dialogs parented to the page are windows and keep their
// state.
void CAlarmLinkagePanel::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_channelCombo && w != m_page->overlay() && !w->isWindow())
            w->setEnabled(enabled);
    }
}

// Widgets the form lacks are in the list as null and are skipped below, so this works for grid and
// list forms alike.
void CAlarmLinkagePanel::setLinkageEnabled(bool enabled)
{
    QList<QWidget *> affected = { m_periodButton, m_outDelay, m_recordDelay, m_ptzLabel, m_recordDelayLabel,
        m_outDelayLabel, m_outSeconds, m_ptzChannel, m_ptzAction };
    for (const ListWidgets &l : m_lists)
        affected << l.label << l.grid << l.combo << l.check;
    for (const SwitchWidgets &s : m_switches)
        affected << s.label << s.combo;
    for (QWidget *w : affected) {
        if (w)
            w->setEnabled(enabled);
    }
}

// Fills the channel choice, with the zero-based channel as item data: for 4 channels the items
// read 1 to 4 with data 0 to 3, followed by "ALL" with -1. A single channel gets no "ALL".
void CAlarmLinkagePanel::fillChannels(long device, int channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    // Clearing and filling the combo changes its index. Left connected, onChannelNoChanged would
    // take that for the operator's choice and request the config again.
    disconnect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onChannelNoChanged);
    m_device = device;
    m_channelCombo->clear();
    for (int i = 0; i < channels; ++i)
        m_channelCombo->addItem(QString::number(i + 1), i);
    if (channels > 1)
        m_channelCombo->addItem(QCoreApplication::translate(context(), "ALL"), -1);
    m_channel = g_configChannel;
    CConfigPageBase::setComboCurrentByData(m_channel, m_channelCombo);
    // m_channel is what the sound dialog is opened for. Under this rule "ALL" stands for channel 0
    // there, while the combo still shows "ALL".
    if (m_channel == -1 && m_rules.allIndexesFirstChannel)
        m_channel = 0;
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CAlarmLinkagePanel::onChannelNoChanged);
}

// Channel 2 with Preset 5 reads "Channel2-Preset-5"; action 0 drops the number and reads
// "Channel2-None". The channel counts from 1 here, unlike the item index.
QString CAlarmLinkagePanel::ptzText(int channel, int action, const QString &number) const
{
    const char *context = this->context();
    const QString name = QCoreApplication::translate(context, "Channel");
    if (action == 0)
        return QStringLiteral("%1%2-%3").arg(name).arg(channel).arg(ptzActionName(context, 0));
    return QStringLiteral("%1%2-%3-%4").arg(name).arg(channel).arg(ptzActionName(context, action), number);
}

void CAlarmLinkagePanel::setRowShown(List list, bool shown, QLineEdit *delay, QLabel *delayLabel, QLabel *seconds)
{
    const ListWidgets &l = m_lists[list];
    setShown({ l.grid, l.combo, l.check, delay, l.label, delayLabel, seconds }, shown);
}

void CAlarmLinkagePanel::fillList(List list, int count)
{
    const ListWidgets &l = m_lists[list];
    const uint8_t *flags = flagsOf(*m_block, list);
    if (l.grid) {
        l.grid->setButtonCount(count, flags);
        return;
    }
    l.combo->clear();
    for (int i = 0; i < count; ++i)
        l.combo->addItem(itemText(context(), i + 1, flags[i] != 0), flags[i] != 0);
    if (l.combo->count() > 0)
        l.combo->setCurrentIndex(0);
    // Called directly because an empty combo, or an index that did not change, sends no signal,
    // and the check box would keep the state of an earlier fill.
    onChannelSelected(list, l.combo->currentIndex());
}

// Writes the flags of the set and returns the value that readBack stores as the set's on byte.
bool CAlarmLinkagePanel::readList(List list, uint8_t *flags) const
{
    const ListWidgets &l = m_lists[list];
    if (l.grid)
        return l.grid->getCheckedMask(flags);
    return CConfigPageBase::readComboItemMask(flags, l.combo);
}

// Shows the block in the widgets and leaves the block itself unchanged. bind must have run. Hidden
// rows are filled as well, since some rules have readBack write them even when they are not shown.
void CAlarmLinkagePanel::fill(const AlarmLinkageInputs &inputs)
{
    // Must come first: voiceFlag, voiceList and fillSwitches read the inputs from this member.
    m_inputs = inputs;
    // Bounds the counts the device reports, which drive the loops over the flag arrays; a negative
    // count becomes 0 and leaves the sets empty.
    const int channels = std::clamp(inputs.channels, 0, kMaxChannels);
    const int outputs = std::clamp(inputs.outputs, 0, kMaxChannels);
    Tesra_AlarmLinkage &b = *m_block;

    m_outputsShown = outputs > 0;
    setRowShown(AlarmOut, m_outputsShown, m_outDelay, m_outDelayLabel, m_outSeconds);
    fillList(AlarmOut, outputs);
    m_outDelay->setText(QString::number(b.AlarmOutDelay));

    m_recordShown = inputs.record;
    setRowShown(Record, m_recordShown, m_recordDelay, m_recordDelayLabel, m_recordSeconds);
    fillList(Record, channels);
    m_recordDelay->setText(QString::number(b.RecordDelay));

    m_snapshotShown = inputs.snapshot;
    setRowShown(Snapshot, m_snapshotShown);
    fillList(Snapshot, channels);

    setRowShown(Tour, channels > 1);
    fillList(Tour, channels);

    const char *context = this->context();
    setShown({ m_ptzChannel, m_ptzLabel, m_ptzAction, m_ptzParam }, inputs.ptz);
    // Refilling this combo selects item 0 and so runs onPTZActiveOprSelected, which rewrites the
    // current channel item. That does no harm because the channel items are still the old ones,
    // cleared just below and rebuilt from the block; the reverse order would overwrite the first
    // channel's action.
    m_ptzAction->clear();
    m_ptzAction->addItems(
        { ptzActionName(context, 0), ptzActionName(context, 1), ptzActionName(context, 2), ptzActionName(context, 3) });
    setShown(m_ptzParam, false);
    m_ptzChannel->clear();
    for (int i = 0; i < std::min(channels, kMaxPtzItems); ++i) {
        const int action = b.Ptz[i].Action;
        const int number = b.Ptz[i].Number;
        const bool known = action >= 0 && action <= 3;
        // The text may be simplified, but the packed data keeps the real action. For action 7 and
        // number 5 the first channel reads "Channel1-None-5" with unknownPtzActionNumbered and
        // "Channel1-None" without it.
        const int named = known || m_rules.unknownPtzActionNumbered ? action : 0;
        m_ptzChannel->addItem(ptzText(i + 1, named, QString::number(number)), packPtz(action, number));
    }
    if (m_ptzChannel->count() > 0) {
        m_ptzChannel->setCurrentIndex(0);
        // The first addItem has already made index 0 current, so setCurrentIndex sends no signal
        // and the action and number are brought in line here.
        onPTZActivitionChannelSelected(0);
    }

    fillSwitches();
    m_period->setAlarmPeriod(weekOf(b), 0);
    // When fillSound is false, the sound row keeps what the operator sees now, along with the
    // flags that go with it.
    if (inputs.fillSound && m_alarmSound)
        fillSound();
}

void CAlarmLinkagePanel::fillSwitches()
{
    auto show = [this](Switch which, bool shown) {
        m_switches[which].shown = shown;
        setShown({ m_switches[which].combo, m_switches[which].label }, shown);
    };
    show(WriteLog, m_inputs.log);
    show(PhoneReport, m_inputs.phoneReport);
    show(Ftp, m_inputs.ftp);
    QLabel *messageLabel = m_switches[ShowMessage].label;
    // On type 2 devices this switch becomes "Alarm Lights" and needs ability 189; without ability
    // data it is hidden there. The label is set in both cases because the panel may be filled for
    // another device type later.
    if (m_rules.alarmLightsOnType2) {
        const bool lights = g_configDeviceType == 2;
        if (messageLabel)
            messageLabel->setText(QCoreApplication::translate(context(), lights ? "Alarm Lights" : "Show Message"));
        show(ShowMessage, !lights || (g_deviceAbility && g_deviceAbility->has(189)));
    } else {
        show(ShowMessage, g_configDeviceType != 2);
    }
    show(Buzzer, m_inputs.buzzer);
    // "Send Email" shows on every device.
    for (int i = 0; i < SwitchCount; ++i) {
        const uint8_t byte = switchByte(*m_block, i);
        // As the item of its byte, a byte above 1 selects none (and is saved as on).
        if (QComboBox *combo = m_switches[i].combo)
            combo->setCurrentIndex(m_rules.switchesOnOff ? (byte != 0 ? 1 : 0) : byte);
    }
}

// Rebuilds the sound choices for the current device and selects the stored one, beep before voice
// if both bytes are set. Clearing and refilling the combos runs their handlers, so the visibility
// of the voice widgets is settled at the end.
void CAlarmLinkagePanel::fillSound()
{
    const char *context = this->context();
    const Tesra_AlarmLinkage &b = *m_block;
    setShown(m_setSound, false);
    if (m_rules.fillEnablesVoiceByCheck)
        setVoiceWidgetsEnabled(m_enable->isChecked());
    m_alarmSound->clear();
    m_alarmSound->addItem(QCoreApplication::translate(context, "OFF"));
    bool beepOn = false;
    if (beepOffered()) {
        m_alarmSound->addItem(QCoreApplication::translate(context, "Beep"));
        beepOn = b.Beep != 0;
    }
    const Tesra_AlarmVoiceList *list = voiceList();
    // The count comes from the device, so it is held to the size of the table; without a list
    // there are no entries.
    const int entries = list ? std::clamp(int(list->Count), 0, kMaxVoices) : 0;
    const bool voiceOffered = m_inputs.offerVoice && voiceFlag() && (entries > 0 || !m_rules.voiceNeedsEntries);
    bool voiceOn = false;
    m_voiceIdShown = true;
    if (voiceOffered) {
        m_alarmSound->addItem(QCoreApplication::translate(context, "Voice"));
        voiceOn = b.Voice != 0;
        m_soundPlayType->clear();
        int chosen = -1;
        for (int i = 0; i < entries; ++i) {
            const auto &entry = list->Entries[i];
            // strnlen stops at the field's end, so a name that fills the field without a
            // terminator is still read correctly.
            const QString name = QString::fromLocal8Bit(entry.Name, int(strnlen(entry.Name, kVoiceNameBytes)));
            m_soundPlayType->addItem(name, int(entry.Id));
            if (entry.Id == b.VoiceId)
                chosen = i;
        }
        // With ids 3, 5 and 9 listed and 5 stored, chosen is 1. With 7 stored nothing matches: the
        // combo shows the first voice, id 3, but this flag is false, so a save keeps 7 unless the
        // operator picks a voice.
        m_voiceIdShown = chosen >= 0 || entries == 0;
        m_soundPlayType->setCurrentIndex(chosen >= 0 ? chosen : (entries > 0 ? 0 : -1));
    } else {
        if (m_rules.voicesClearedUnoffered) {
            // Nothing of an earlier device's list may reach the save.
            m_soundPlayType->clear();
            m_voiceIdShown = false;
        }
        setVoiceWidgetsVisible(false);
    }
    if (beepOn) {
        m_alarmSound->setCurrentIndex(1);
    } else if (voiceOn) {
        // Voice was added last, so this index holds with and without the beep item.
        m_alarmSound->setCurrentIndex(m_alarmSound->count() - 1);
    } else {
        m_alarmSound->setCurrentIndex(0);
        // Index 0 is usually current already and then sends no signal, while filling the voice
        // list may have shown the setting button; hence the explicit hide.
        setVoiceWidgetsVisible(false);
    }
    m_soundShown = beepOffered() || (m_inputs.offerVoice && voiceFlag());
    if (m_rules.soundRowHidesWhenEmpty)
        setShown({ m_alarmSound, m_alarmSoundLabel }, m_soundShown);
}

// Copies the widgets into the block and returns false, after a message, at the first shown delay
// that is out of range; what comes after it is then not copied. A caller should send the record on
// only after true.
bool CAlarmLinkagePanel::readBack()
{
    Tesra_AlarmLinkage &b = *m_block;
    const char *context = this->context();

    if (m_outputsShown || m_rules.hiddenOutputsWritten)
        b.AlarmOutOn = readList(AlarmOut, b.AlarmOutputs) ? 1 : 0;
    if (m_outputsShown) {
        // An empty field converts to 0 and is refused by the check below; 10 and 3000 themselves
        // pass.
        b.AlarmOutDelay = m_outDelay->text().toInt();
        if (b.AlarmOutDelay < 10) {
            showFancyMessage(QCoreApplication::translate(context, m_rules.alarmOutTooShort));
            return false;
        }
        if (b.AlarmOutDelay > 3000) {
            showFancyMessage(QCoreApplication::translate(context, m_rules.alarmOutTooLong));
            return false;
        }
    }
    if (m_recordShown || m_rules.hiddenRecordWritten)
        b.RecordOn = readList(Record, b.RecordChannels) ? 1 : 0;
    if (m_recordShown) {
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
    if (m_snapshotShown || m_rules.hiddenSnapshotWritten)
        b.SnapOn = readList(Snapshot, b.SnapChannels) ? 1 : 0;
    b.TourOn = readList(Tour, b.TourChannels) ? 1 : 0;
    // Item index is channel index: the third item with data 0x00020007 sets Ptz[2] to action 2
    // (Cruise), number 7. An unknown action within 16 signed bits comes back as it was, since the
    // shift keeps the sign. Channels beyond the items keep their bytes.
    for (int i = 0; i < std::min(m_ptzChannel->count(), kMaxPtzItems); ++i) {
        const int data = m_ptzChannel->itemData(i).toInt();
        b.Ptz[i].Action = data >> 16;
        b.Ptz[i].Number = data & 0xFFFF;
    }
    // Set whatever the actions are, even when all of them are None.
    b.PtzOn = 1;
    for (int i = 0; i < SwitchCount; ++i) {
        // Hidden switches other than the buzzer are written too unless switchesOnOff is set. Their
        // combos were filled from the block, so this merely turns a byte above 1 into 1.
        const SwitchWidgets &s = m_switches[i];
        // A buzzer the device hides keeps its byte.
        if (s.combo && (s.shown || (i != Buzzer && !m_rules.switchesOnOff)))
            switchByte(b, i) = flagOf(s.combo);
    }
    // Runs after the switches because the buzzer switch and the alarm sound share the Beep byte:
    // where a form has both, the sound choice stands. With hiddenSoundSavedOff a hidden sound row
    // is stored as off.
    if (m_alarmSound && (m_soundShown || m_rules.hiddenSoundSavedOff))
        readSound();
    return true;
}

// Turns the chosen sound into the Beep and Voice bytes, of which one at most is set when the
// device has voice. On a device without voice, an OFF or Beep choice leaves Voice and VoiceId as
// they came.
void CAlarmLinkagePanel::readSound()
{
    Tesra_AlarmLinkage &b = *m_block;
    const int k = m_soundShown ? m_alarmSound->currentIndex() : 0;
    const bool voice = voiceFlag();
    // The shown voice, or the stored id when the list could not show it.
    const int id = m_soundPlayType->currentIndex() >= 0 ? m_soundPlayType->currentData().toInt() : 0;
    const int32_t voiceId = m_voiceIdShown ? id : b.VoiceId;
    // Index 1 is "Beep" where beep is offered and "Voice" where it is not, the same mapping as in
    // isVoiceIndex.
    if (k == 2 || (k == 1 && !beepOffered())) {
        b.Beep = 0;
        b.Voice = 1;
        b.VoiceId = voiceId;
    } else {
        b.Beep = k == 1 ? 1 : 0;
        // The voice id is stored even with voice off, so the selection is still there when voice
        // is switched on again.
        if (voice) {
            b.Voice = 0;
            b.VoiceId = voiceId;
        }
    }
}

void CAlarmLinkagePanel::onChannelNoChanged(int index)
{
    // Index -1 comes from clearing the combo. A page that is not visible, or has no device yet,
    // asks for nothing.
    if (index < 0 || m_device <= 0 || !m_page->isVisible())
        return;
    // Passes the item data, the zero-based channel or -1 for "ALL", not the index.
    Q_EMIT updateConfigByChannelChanged(m_device, m_channelCombo->itemData(index).toInt());
}

// Sets the page's direct children to follow the Enable box, apart from the box itself, the channel
// combo, the overlay, windows and the exempted widgets. A partly checked box counts as off.
void CAlarmLinkagePanel::onEnableCheckStatusChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : m_page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == m_channelCombo || w == m_enable || w == m_page->overlay() || w->isWindow())
            continue;
        if (std::any_of(m_exempt.begin(), m_exempt.end(), [w](const QPointer<QWidget> &e) { return e == w; }))
            continue;
        w->setEnabled(on);
    }
    // The loop above enabled the voice widgets along with the rest; this disables them again
    // unless voice is the selected sound. It has to come last.
    setVoiceEnabled(on);
}

// Shows the stored state of the channel just selected. Ticking the box calls
// onEnableStatusChanged, which writes the same state back to the same item, so the two handlers do
// not upset each other.
void CAlarmLinkagePanel::onChannelSelected(List list, int index)
{
    QComboBox *combo = m_lists[list].combo;
    const bool on = index >= 0 && index < combo->count() && combo->itemData(index).toBool();
    m_lists[list].check->setChecked(on);
}

void CAlarmLinkagePanel::onEnableStatusChanged(List list, int state)
{
    QComboBox *combo = m_lists[list].combo;
    const int index = combo->currentIndex();
    // While the combo is being cleared or is empty there is no item to hold the state.
    if (index < 0)
        return;
    const bool on = state == Qt::Checked;
    combo->setItemText(index, itemText(context(), index + 1, on));
    // The item data is what readBack collects, so the text and the data must change together.
    combo->setItemData(index, on);
}

// Loads the action and number of the newly selected channel into the two editors.
void CAlarmLinkagePanel::onPTZActivitionChannelSelected(int index)
{
    if (index < 0 || index >= m_ptzChannel->count())
        return;
    const int data = m_ptzChannel->itemData(index).toInt();
    const int action = data >> 16;
    const bool known = action >= 0 && action <= 3;
    m_ptzParam->setText(QString::number(data & 0xFFFF));
    // An unknown action selects nothing; the same action as before changes
    // no index, so the number's row follows it here.
    m_ptzAction->setCurrentIndex(known ? action : -1);
    if (known && m_ptzAction->currentIndex() == action)
        onPTZActiveOprSelected(action);
    else if (!known && m_rules.unknownPtzActionHidesNumber)
        m_ptzParam->hide();
}

void CAlarmLinkagePanel::onPTZActiveOprSelected(int action)
{
    // An action of -1 means unknown and returns here, so the item's data keeps the original action
    // for the save.
    const int index = m_ptzChannel->currentIndex();
    if (action < 0 || index < 0)
        return;
    // isHidden tells whether the PTZ row itself was hidden, even while the page is not on screen
    // yet; isVisible would be false then and the number would stay hidden.
    setShown(m_ptzParam, action != 0 && !m_ptzChannel->isHidden());
    const int number = m_ptzChannel->itemData(index).toInt() & 0xFFFF;
    m_ptzParam->setText(QString::number(number));
    m_ptzChannel->setItemText(index, ptzText(index + 1, action, QString::number(number)));
    m_ptzChannel->setItemData(index, packPtz(action, number));
}

void CAlarmLinkagePanel::onPTZActivitionParamEdit(const QString &text)
{
    const int index = m_ptzChannel->currentIndex();
    const int action = m_ptzAction->currentIndex();
    // With no known action selected the number cannot be edited, as there is no action to pack
    // with it.
    if (index < 0 || action < 0)
        return;
    const char *context = this->context();
    // Always the four-part form, the number as typed.
    m_ptzChannel->setItemText(index,
        QStringLiteral("%1%2-%3-%4")
            .arg(QCoreApplication::translate(context, "Channel"))
            .arg(index + 1)
            .arg(ptzActionName(context, action), text));
    // An empty or unfinished text packs as 0. The data is updated on each edit, so no separate
    // step is needed before a save or a change of channel.
    m_ptzChannel->setItemData(index, packPtz(action, text.toInt()));
}

// The dialog is loaded from the block at each opening, so it starts from the plan that would be
// saved, not from what an earlier session left in it.
void CAlarmLinkagePanel::onBtnPeriodSetting()
{
    m_period->setAlarmPeriod(weekOf(*m_block), 0);
    runDialog(m_period);
}

void CAlarmLinkagePanel::onGetAlarmPeriod()
{
    // Goes straight into the block without waiting for readBack, so the plan is kept even if a
    // later readBack fails on a delay. The dialog's array must cover at least the 1176 bytes
    // copied.
    std::memcpy(m_block->WeekPlan, m_period->m_period, sizeof m_block->WeekPlan);
}

// Shows the voice combo for the voice item and hides it for the rest, including -1 while the combo
// is being cleared.
void CAlarmLinkagePanel::onAlarmSoundSelected(int index)
{
    if (!isVoiceIndex(index)) {
        setVoiceWidgetsVisible(false);
        return;
    }
    setVoiceWidgetsEnabled(m_rules.voiceChoiceFollowsCheck ? m_enable->isChecked() : true);
    setShown({ m_soundPlayType, m_soundPlayTypeLabel }, true);
    // The button belongs to custom voices; with an empty voice list there is no current item to
    // test and it stays hidden.
    setShown(m_setSound, m_soundPlayType->currentIndex() >= 0 && isCustomVoice(m_soundPlayType->currentData().toInt()));
}

// Also runs while fillSound fills the list, before the sound itself is chosen; fillSound corrects
// the visibility afterwards.
void CAlarmLinkagePanel::onSoundPlayTypeChanged(int index)
{
    setShown(m_setSound, index >= 0 && isCustomVoice(m_soundPlayType->itemData(index).toInt()));
}

void CAlarmLinkagePanel::onBtnSetSoundClicked()
{
    // Made at the first click and reused after that. It has no parent, so the panel's destructor
    // deletes it.
    if (!m_soundDialog)
        m_soundDialog = new CSetSoundPlayType(nullptr);
    // Set at each click, since the login, channel and device type may have changed since the
    // dialog was last open.
    m_soundDialog->setDeviceChannel(g_configLogin, m_channel, g_configDeviceType == 2);
    runDialog(m_soundDialog);
}

void CAlarmLinkagePanel::runDialog(QWidget *dialog)
{
    // With no runner set, nothing opens and the caller goes on.
    if (m_runDialog)
        m_runDialog(dialog);
}
