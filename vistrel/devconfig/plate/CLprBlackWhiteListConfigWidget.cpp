/*
 * Edits the work mode and the plate matching options of a camera's white list and black list on
 * one page. Showing the page requests the record, the answer fills the controls, and Apply puts
 * them back into the same record and sends it. Both lists share one set of handlers: button ids
 * below WhiteOffset belong to the black list, and the same ids plus WhiteOffset to the white list.
 * Answers come through signals of CGlobalLogic and count only if the request book holds a matching
 * request and they fit the current device and channel. Set the device and channel before the page
 * is shown, since the read uses them.
 */
#include "CLprBlackWhiteListConfigWidget.h"

#include "core/CGlobalLogic.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The bits of MatchFlags, which can be combined: ignoring Chinese together with plain characters
// is 2 + 8 = 10.
enum MatchBit { kExactBit = 1, kIgnoreChineseBit = 2, kSimilarBit = 4, kPlainBit = 8 };

} // namespace

CLprBlackWhiteListConfigWidget::CLprBlackWhiteListConfigWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(778), scaledPixels(441));
    setWindowTitle(QStringLiteral("CLprBlackWhiteListConfigWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(6);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->addWidget(buildGroup(tr("White List"), "groupBox", "White", "line", &m_white), 0, 0);
    grid->addWidget(buildGroup(tr("Black List"), "groupBox_2", "Black", "line_2", &m_black), 1, 0);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    auto *buttons = new QHBoxLayout();
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(scaledPixels(75), scaledPixels(25));
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0);

    setObjectName(QStringLiteral("CLprBlackWhiteListConfigWidget"));
    connect(m_apply, &QToolButton::clicked, this, &CLprBlackWhiteListConfigWidget::onBtnApply);
    m_apply->setObjectName(QStringLiteral("CommonToolButton"));

    auto *mapper = new QSignalMapper(this);
    // Black comes first, so m_groups holds its work mode and length groups at 0 and 1 and those of
    // White at 2 and 3.
    const ListWidgets *lists[2] = { &m_black, &m_white };
    for (int l = 0; l < 2; ++l) {
        const ListWidgets &list = *lists[l];
        // All six radio buttons of a list have the same parent and would exclude one another. Two
        // groups keep them apart, so choosing a length does not clear the work mode.
        auto *workMode = new QButtonGroup(this);
        auto *length = new QButtonGroup(this);
        m_groups[l * 2] = workMode;
        m_groups[l * 2 + 1] = length;
        workMode->addButton(list.close);
        workMode->addButton(list.offline);
        workMode->addButton(list.always);
        for (QRadioButton *b : list.length)
            length->addButton(b);
    }
    for (int id = 0; id < 2 * WhiteOffset; ++id) {
        QAbstractButton *b = button(id);
        // The clicked signal is not sent by setChecked, so loading a record does not run the click
        // rules, and onRadioBtnWorkMode can change the boxes without calling itself.
        connect(b, &QAbstractButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(b, id);
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &CLprBlackWhiteListConfigWidget::onRadioBtnWorkMode);
    // This signal does follow setChecked, so the length buttons are also enabled or disabled when
    // a record is loaded or another box clears this one.
    connect(
        m_black.plain, &QCheckBox::stateChanged, this, &CLprBlackWhiteListConfigWidget::onStateChangedPlainCharBlack);
    connect(
        m_white.plain, &QCheckBox::stateChanged, this, &CLprBlackWhiteListConfigWidget::onStateChangedPlainCharWhite);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteListMode, this,
        &CLprBlackWhiteListConfigWidget::onUpdateGetLPRBlackWhiteListMode);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRBlackWhiteListMode, this,
        &CLprBlackWhiteListConfigWidget::onUpdateSetLPRBlackWhiteListMode);
    m_black.plain->setChecked(false);
    m_white.plain->setChecked(false);
    // Unchecking a box that is already unchecked sends no signal, so the length buttons have to be
    // disabled directly.
    setLengthEnabled(m_black, false);
    setLengthEnabled(m_white, false);
}

CLprBlackWhiteListConfigWidget::~CLprBlackWhiteListConfigWidget() = default;

// Builds the controls of one list and hands them back through the list argument; the constructor
// groups and connects them only afterwards. The suffix keeps object names of the two lists apart,
// as in checkBoxExactWhite and checkBoxExactBlack.
QWidget *CLprBlackWhiteListConfigWidget::buildGroup(
    const QString &title, const char *name, const char *suffix, const char *lineName, ListWidgets *list)
{
    auto *group = new QGroupBox(title, this);
    group->setObjectName(QLatin1String(name));
    auto named = [suffix](QWidget *w, const char *base) {
        w->setObjectName(QLatin1String(base) + QLatin1String(suffix));
        return w;
    };
    auto *column = new QVBoxLayout(group);
    column->setSpacing(5);
    column->setContentsMargins(10, 6, 10, 6);

    auto *modeRow = new QHBoxLayout();
    modeRow->setSpacing(15);
    auto *modeLabel = new QLabel(tr("Work Mode"), group);
    named(modeLabel, "labelWorkMode");
    modeRow->addWidget(modeLabel);
    list->close = new QRadioButton(tr("Close"), group);
    list->offline = new QRadioButton(tr("OffLine Work"), group);
    list->always = new QRadioButton(tr("Always Work"), group);
    modeRow->addWidget(named(list->close, "radioButtonClose"));
    modeRow->addWidget(named(list->offline, "radioButtonOfflineWork"));
    modeRow->addWidget(named(list->always, "radioButtonAlwaysWork"));
    modeRow->addStretch();
    column->addLayout(modeRow);

    auto *line = new QFrame(group);
    line->setObjectName(QLatin1String(lineName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    list->exact = new QCheckBox(tr("Exact"), group);
    list->ignoreChinese = new QCheckBox(tr("Iganre Chinese"), group);
    list->similar = new QCheckBox(tr("Similar Char"), group);
    column->addWidget(named(list->exact, "checkBoxExact"));
    column->addWidget(named(list->ignoreChinese, "checkBoxIgnoreChinese"));
    column->addWidget(named(list->similar, "checkBoxSimilarChar"));

    auto *plainRow = new QHBoxLayout();
    plainRow->setSpacing(15);
    list->plain = new QCheckBox(tr("Plain Char"), group);
    list->plain->setMinimumWidth(scaledPixels(150));
    plainRow->addWidget(named(list->plain, "checkBoxPlainChar"));
    auto *lengthLabel = new QLabel(tr("Misunderstanding length"), group);
    plainRow->addWidget(named(lengthLabel, "labelMisunderstandingLength"));
    for (int i = 0; i < 3; ++i) {
        list->length[i] = new QRadioButton(QString::number(i + 1), group);
        // Kept in a variable because constData() only points into it. The second button of the
        // white list becomes radioButtonMisunderstandingLength2White.
        const QByteArray base = "radioButtonMisunderstandingLength" + QByteArray::number(i + 1);
        plainRow->addWidget(named(list->length[i], base.constData()));
    }
    plainRow->addStretch();
    column->addLayout(plainRow);
    return group;
}

// Turns an id back into its control. An id outside both lists gives null; within the range the
// default case catches what the others leave, so the constructor can connect each result without a
// check.
QAbstractButton *CLprBlackWhiteListConfigWidget::button(int id) const
{
    if (id < 0 || id >= 2 * WhiteOffset)
        return nullptr;
    const ListWidgets &list = id < WhiteOffset ? m_black : m_white;
    switch (id % WhiteOffset) {
    case OffLineWork:
        return list.offline;
    case AlwaysWork:
        return list.always;
    case Close:
        return list.close;
    case Length1:
    case Length2:
    case Length3:
        // Needs the three length ids to be consecutive: Length2 gives index 1, the button labelled
        // 2.
        return list.length[id % WhiteOffset - Length1];
    case Exact:
        return list.exact;
    case IgnoreChinese:
        return list.ignoreChinese;
    case SimilarChar:
        return list.similar;
    default:
        return list.plain;
    }
}

// Sends no request itself; the next show reads the settings. An answer still on its way for the
// former device or channel is then dropped by the comparison in the handlers.
void CLprBlackWhiteListConfigWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// Changes only whether the buttons can be used; the chosen length stays checked.
void CLprBlackWhiteListConfigWidget::setLengthEnabled(ListWidgets &list, bool enabled)
{
    for (QRadioButton *b : list.length)
        b->setEnabled(enabled);
}

void CLprBlackWhiteListConfigWidget::onStateChangedPlainCharBlack(int state)
{
    // Zero is Qt::Unchecked, so the length can be chosen only while the plain box is checked.
    setLengthEnabled(m_black, state != 0);
}

void CLprBlackWhiteListConfigWidget::onStateChangedPlainCharWhite(int state)
{
    setLengthEnabled(m_white, state != 0);
}

// Runs after the button has already changed its state, so a click on a checked box arrives here
// with the box cleared. After each click on a match box at least one of the four is checked, and
// exact is never checked together with another.
void CLprBlackWhiteListConfigWidget::onRadioBtnWorkMode(int id)
{
    if (id < 0 || id >= 2 * WhiteOffset)
        return;
    ListWidgets &list = id < WhiteOffset ? m_black : m_white;
    const int local = id % WhiteOffset;
    QAbstractButton *clicked = button(id);
    switch (local) {
    case OffLineWork:
    case AlwaysWork:
    case Close:
    case Length1:
    case Length2:
    case Length3:
        // The exclusive groups uncheck the rest of the row.
        clicked->setChecked(true);
        break;
    case Exact:
        // Checking it again undoes the change when exact was clicked while already checked.
        list.exact->setChecked(true);
        list.ignoreChinese->setChecked(false);
        list.similar->setChecked(false);
        list.plain->setChecked(false);
        break;
    default:
        // Any of the other three rules out exact, but they may be combined with one another. If
        // similar was the only one and is clicked, all are now clear and it is checked again; with
        // plain also checked, similar stays off.
        list.exact->setChecked(false);
        if (!list.ignoreChinese->isChecked() && !list.similar->isChecked() && !list.plain->isChecked())
            clicked->setChecked(true);
        break;
    }
}

// Shows one entry of the record in its row of controls. Nothing is sent, and the click rules do
// not apply, so the boxes show the flags just as they were read.
void CLprBlackWhiteListConfigWidget::loadEntry(const Tesra_LPRListModeEntry &entry, ListWidgets &list)
{
    // Another work mode leaves the row as it was.
    if (entry.WorkMode == 0)
        list.close->setChecked(true);
    else if (entry.WorkMode == 1)
        list.offline->setChecked(true);
    else if (entry.WorkMode == 2)
        list.always->setChecked(true);
    // A value of 10 checks ignore Chinese and plain; 0 leaves all four boxes clear until the
    // operator clicks one.
    const int flags = uint8_t(entry.MatchFlags);
    list.exact->setChecked(flags & kExactBit);
    list.ignoreChinese->setChecked(flags & kIgnoreChineseBit);
    list.similar->setChecked(flags & kSimilarBit);
    list.plain->setChecked(flags & kPlainBit);
    // A length outside 1 to 3 is shown as 1, which keeps the index within the three buttons: 3
    // gives index 2, 7 gives index 0.
    const int length = entry.MisLength >= 1 && entry.MisLength <= 3 ? entry.MisLength : 1;
    list.length[length - 1]->setChecked(true);
}

void CLprBlackWhiteListConfigWidget::storeEntry(Tesra_LPRListModeEntry &entry, const ListWidgets &list)
{
    // If no work mode is checked, none of these tests applies and the entry keeps the mode it had,
    // for instance one from the camera that the form cannot show.
    if (list.close->isChecked())
        entry.WorkMode = 0;
    if (list.offline->isChecked())
        entry.WorkMode = 1;
    if (list.always->isChecked())
        entry.WorkMode = 2;
    // Built anew from the four boxes; the largest value is 1 + 2 + 4 + 8 = 15, which fits the
    // signed byte.
    entry.MatchFlags
        = int8_t((list.exact->isChecked() ? kExactBit : 0) | (list.ignoreChinese->isChecked() ? kIgnoreChineseBit : 0)
            | (list.similar->isChecked() ? kSimilarBit : 0) | (list.plain->isChecked() ? kPlainBit : 0));
    // The checked length goes out also while the buttons are disabled.
    for (int i = 0; i < 3; ++i) {
        if (list.length[i]->isChecked())
            entry.MisLength = int8_t(i + 1);
    }
}

// Works on the record kept from the last successful read, so fields without a control go out as
// they stand there. The list types set here, 0 and 1, are the ones the read handler expects. The
// outcome is reported later, when the write answer arrives.
void CLprBlackWhiteListConfigWidget::onBtnApply()
{
    // The record names its lists the other way round from the list sub-codes.
    m_record.Black.ListType = 0;
    storeEntry(m_record.Black, m_black);
    m_record.White.ListType = 1;
    storeEntry(m_record.White, m_white);
    m_requests.write(m_device, m_channel, TESRA_FUNC_LIST_MODE, m_record);
}

void CLprBlackWhiteListConfigWidget::onUpdateGetLPRBlackWhiteListMode(long device, int channel, int, int result)
{
    // Taken before the device and channel are compared, so the copy leaves the book and is freed
    // even when the answer is for a device the page no longer follows.
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_LIST_MODE);
    if (!answer || device != m_device || channel != m_channel)
        return;
    // A failed read returns before the copy, so both the record and the controls keep their
    // values.
    if (result <= 0) {
        showFancyMessage(tr("Get Black White List Mode Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Black White List Mode Config Success"));
    std::memcpy(&m_record, answer.get(), sizeof m_record);
    // An entry reaches its controls only if its type fits the list, 0 for black and above 0 for
    // white. Otherwise the row keeps what it showed, although the record has been replaced.
    if (m_record.Black.ListType == 0)
        loadEntry(m_record.Black, m_black);
    if (m_record.White.ListType > 0)
        loadEntry(m_record.White, m_white);
}

void CLprBlackWhiteListConfigWidget::onUpdateSetLPRBlackWhiteListMode(long device, int channel, int, int result)
{
    // The order matters: take runs first and removes the request even if the comparison then
    // fails. Only its presence is tested, as a write answer does not change the record or the
    // controls.
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_LIST_MODE) || device != m_device
        || channel != m_channel)
        return;
    // The other plate pages report a refused write; this one does too.
    showFancyMessage(
        result > 0 ? tr("Set Black White List Mode Config Success") : tr("Set Black White List Mode Config Failed"));
}

void CLprBlackWhiteListConfigWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Reading then would let the answer overwrite edits not yet applied, so only a show
    // made by the program starts a read.
    if (event->type() == QEvent::Show && !event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_LIST_MODE, m_record);
}
