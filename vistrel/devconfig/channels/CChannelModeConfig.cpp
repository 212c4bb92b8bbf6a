/*
 * Lists the channel modes of a device, one table row per mode, and on devices with the custom
 * module ability lets the user pick a channel count and switch channels between analog and
 * digital. Everything is read from and written to one record in m_buffer: onUpdateConfig fills the
 * widgets from it, onSaveConfig puts the choices back before the base class saves.
 * showPlaybackInfo sets m_selectedRow, on which the count buttons and module limits depend, so it
 * must run before them. A chosen count then passes through SetChannelMode, which seeds states and
 * layout, and RefushAllChannelMode, which shows and numbers the channels.
 */
#include "CChannelModeConfig.h"

#include "CChnDAModeWnd.h"

#include "tesralink/TesraDeviceRecords.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cmath>

Q_LOGGING_CATEGORY(lcChannelMode, "vistrel.devconfig.channelmode", QtInfoMsg)

namespace {

// One possible table column: its header text and the index into a mode's Counts array that its
// cells show.
struct Column
{
    const char *header;
    int byte;
};

// The columns of each group in header order, with the entry byte each shows.
const Column kVirtualColumns[] = { { "AHDH", 35 }, { "1080N", 44 }, { "AHDM", 34 }, { "AHDL", 33 }, { "D1", 32 },
    { "HD1", 37 }, { "CIF", 36 }, { "4M", 45 }, { "720N", 46 }, { "3M", 41 }, { "4K_N", 42 }, { "4K", 48 },
    { "3M_N", 49 }, { "4M_N", 50 }, { "5M_N", 51 }, { "4K_N", 52 } };
const Column kNetColumns[] = { { "1080P", 3 }, { "960P", 8 }, { "720P", 2 }, { "960H", 1 }, { "D1", 0 }, { "3M", 9 },
    { "5M", 10 }, { "1080N", 12 }, { "4M", 13 }, { "720N", 14 }, { "4K", 16 }, { "3M_N", 17 }, { "4M_N", 18 },
    { "5M_N", 19 }, { "4K_N", 20 } };

// Each value is at once the radio button's text, its id in m_countGroup and the channel count it
// selects. The ascending order matters: onClickedDevicesTable takes the last offered one as the
// largest.
const int kCountIds[] = { 1, 2, 3, 4, 6, 8, 9, 10, 12, 16, 20, 24, 25, 32, 64 };

// This and the next two constants index Counts of a mode entry; the two after them are ability
// numbers asked of g_deviceAbility.
constexpr int kPlaybackMaxByte = 6;
constexpr int kHidingByte = 7;
constexpr int kPlaybackDefaultByte = 38;
constexpr int kCustomModuleAbility = 10;
constexpr int kXpoeAbility = 202;

// The virtual channels a mode runs in total (byte 48 is not part of it).
int virtualTotal(const CHANNEL_MODE_ENTRY &entry)
{
    // Bytes 40, 43 and 47 are added here although no table column shows them, so the total can
    // exceed the sum of the visible virtual cells.
    int total = 0;
    for (int b : { 32, 33, 34, 35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 52 })
        total += entry.Counts[b];
    return total;
}

// A zero count is shown as a dot, so the digit 0 never stands alone in a cell.
QStandardItem *countCell(int count)
{
    auto *item = new QStandardItem(count == 0 ? QStringLiteral(".") : QString::number(count));
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QStandardItem *checkCell(bool checked)
{
    auto *item = new QStandardItem(QString());
    item->setEditable(false);
    item->setCheckable(true);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

// buildForm must come first, since adjustLayout and the connections use the widgets it creates.
CChannelModeConfig::CChannelModeConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CChannelModeConfig"));
    buildForm();
    adjustLayout();
    setConfigBuffer(kConfigId, &m_buffer, kLength);

    m_model = new QStandardItemModel(this);
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_btnApply->hide();

    connect(m_table, &QTableView::clicked, this, &CChannelModeConfig::onClickedDevicesTable);
    connect(m_btnOK, &QToolButton::clicked, this, &CChannelModeConfig::onOK);
    connect(m_btnApply, &QToolButton::clicked, this, &CChannelModeConfig::onApply);
    connect(m_btnCancel, &QToolButton::clicked, this, &CChannelModeConfig::returnToMainPanel);
    connect(m_countGroup, &QButtonGroup::idClicked, this, &CChannelModeConfig::onButtonGroupClicked);
    connect(m_checkBoxCustom, &QCheckBox::clicked, this, &CChannelModeConfig::onCheckBoxCustomClicked);

    // Sixteen channel widgets exist from the start; SetChannelMode adds more when a mode has more
    // channels. Both number them upwards without gaps, which is why RefushChannelMode can use the
    // map's size as the highest channel.
    for (int k = 1; k <= 16; ++k)
        makeChannelWidget(k)->hide();

    // This replaces the individual names given in buildForm, so the three buttons can no longer be
    // told apart by object name.
    for (QToolButton *b : { m_btnApply, m_btnOK, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

// Grid rows from the top: group labels, mode table, playback labels, custom check box, count
// radios, channel frame, buttons. The channel frame gets no layout here; layoutChannelWidgets
// makes one for each chosen count.
void CChannelModeConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CChannelModeConfig"));
    resize(748, 662);
    m_pageLayout = new QGridLayout(this);
    m_pageLayout->setObjectName(QStringLiteral("gridLayout_3"));
    m_pageLayout->setSpacing(10);

    auto *groups = new QGridLayout;
    groups->setObjectName(QStringLiteral("gridLayout"));
    groups->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_labelVirtualChannel = new QLabel(tr("VirtualChannel"), this);
    m_labelVirtualChannel->setObjectName(QStringLiteral("labelVirtualChannel"));
    m_labelVirtualChannel->setMinimumHeight(25);
    groups->addWidget(m_labelVirtualChannel, 0, 1);
    m_widgetSpace = new QWidget(this);
    m_widgetSpace->setObjectName(QStringLiteral("widgetSpace"));
    m_widgetSpace->setMinimumWidth(200);
    groups->addWidget(m_widgetSpace, 0, 2);
    m_labelNetChannel = new QLabel(tr("NetChannel"), this);
    m_labelNetChannel->setObjectName(QStringLiteral("labelNetChannel"));
    m_labelNetChannel->setMinimumHeight(25);
    groups->addWidget(m_labelNetChannel, 0, 3);
    groups->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    m_pageLayout->addLayout(groups, 0, 0, 1, 6);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewChannelMode"));
    m_table->setMaximumWidth(800);
    m_table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pageLayout->addWidget(m_table, 1, 0, 1, 6);

    auto label = [this](const char *name, const QString &text, int column, int minimumHeight) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        if (minimumHeight > 0)
            l->setMinimumHeight(minimumHeight);
        m_pageLayout->addWidget(l, 2, column);
        return l;
    };
    // The numbers 4 and 2 are placeholders until showPlaybackInfo sets or hides these labels from
    // a record.
    m_labelPlayback = label("labelPlayback", tr("PlayBackMaxSupport"), 0, 25);
    m_labelPlsybackNum = label("labelPlsybackNum", QStringLiteral("4"), 1, 0);
    m_labelPlaybackDefault = label("labelPlaybackDefault", tr("PlaybackDefault"), 3, 25);
    m_labelPlaybackDefaultNum = label("labelPlaybackDefaultNum", QStringLiteral("2"), 4, 0);

    m_checkBoxCustom = new QCheckBox(tr("ModuleCustom"), this);
    m_checkBoxCustom->setObjectName(QStringLiteral("checkBoxCustom"));
    m_pageLayout->addWidget(m_checkBoxCustom, 3, 0);

    m_radioFrame = new QFrame(this);
    m_radioFrame->setObjectName(QStringLiteral("radioFrame"));
    m_radioFrame->setMinimumHeight(35);
    auto *radios = new QHBoxLayout(m_radioFrame);
    m_countGroup = new QButtonGroup(this);
    for (int id : kCountIds) {
        auto *radio = new QRadioButton(QString::number(id), m_radioFrame);
        radio->setObjectName(QStringLiteral("radioBtn%1").arg(id));
        radios->addWidget(radio);
        m_countGroup->addButton(radio, id);
    }
    radios->addStretch();
    // A single channel cannot be picked by hand. The button was disabled explicitly, so enabling
    // the frame around it does not enable it, but code can still check it.
    m_countGroup->button(1)->setEnabled(false);
    m_pageLayout->addWidget(m_radioFrame, 4, 0, 1, 7);

    m_moduleFrame = new QFrame(this);
    m_moduleFrame->setObjectName(QStringLiteral("moduleFrame"));
    m_moduleFrame->setMinimumHeight(200);
    m_moduleFrame->setStyleSheet(QStringLiteral("#moduleFrame{border:2px solid rgb(120,120,120);border-radius:0px;}"));
    m_pageLayout->addWidget(m_moduleFrame, 5, 0, 1, 5);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    auto button = [this, buttons](const char *name, const QString &text, int column) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setMinimumSize(80, 35);
        buttons->addWidget(b, 0, column);
        return b;
    };
    m_btnApply = button("toolButtonApply", tr("Apply"), 1);
    m_btnOK = button("toolButtonOK", tr("OK"), 2);
    m_btnCancel = button("toolButtonCancel", tr("Cancel"), 3);
    m_pageLayout->addLayout(buttons, 6, 0, 1, 7);
}

// The fixed sizes set here take over from the unscaled minimum and maximum sizes of buildForm.
void CChannelModeConfig::adjustLayout()
{
    const int margin = scaledPixels(40);
    m_pageLayout->setContentsMargins(margin, margin, margin, margin);
    m_pageLayout->setVerticalSpacing(scaledPixels(15));
    m_pageLayout->setHorizontalSpacing(scaledPixels(15));
    m_table->setFixedWidth(scaledPixels(800));
    m_checkBoxCustom->setFixedHeight(scaledPixels(22));
    m_moduleFrame->setMinimumHeight(scaledPixels(200));
    for (QToolButton *b : { m_btnApply, m_btnOK, m_btnCancel })
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
}

QLabel *CChannelModeConfig::label(const char *objectName) const
{
    return findChild<QLabel *>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

// The returned pointer aliases m_buffer, the buffer registered with the base class, so a write
// through it changes the record to be saved at once.
CHANNEL_MODE_CONFIG *CChannelModeConfig::record() const
{
    return reinterpret_cast<CHANNEL_MODE_CONFIG *>(m_buffer);
}

// The record holds 32 modes; a larger count lists those 32.
int CChannelModeConfig::modeCount() const
{
    return qBound(0, int(record()->ModeCount), int(TESRA_CHANNEL_MODES));
}

// Null when no valid row is selected; SetChannelMode then works with a total of 0 and
// CheckChannelModule refuses every switch.
const CHANNEL_MODULE_ENTRY *CChannelModeConfig::selectedModule() const
{
    if (m_selectedRow < 0 || m_selectedRow >= TESRA_CHANNEL_MODES)
        return nullptr;
    return &record()->Modules[m_selectedRow];
}

// A channel without a widget reads as 0, the digital state.
int CChannelModeConfig::stateOf(int channel) const
{
    CChnDAModeWnd *w = m_channels.value(channel, nullptr);
    return w ? w->state() : 0;
}

bool CChannelModeConfig::customAbility() const
{
    return g_deviceAbility && g_deviceAbility->has(kCustomModuleAbility);
}

bool CChannelModeConfig::analogAsXpoe() const
{
    return g_deviceAbility && g_deviceAbility->has(kXpoeAbility);
}

// Call it just for numbers not yet in m_channels: inserting a second widget under the same number
// would overwrite the entry, and the page would lose track of the first.
CChnDAModeWnd *CChannelModeConfig::makeChannelWidget(int channel)
{
    auto *w = new CChnDAModeWnd(m_moduleFrame, channel);
    connect(w, &CChnDAModeWnd::updateChannelMode, this, &CChannelModeConfig::onUpdateChannelMode);
    m_channels.insert(channel, w);
    return w;
}

// Cancel is left out so that the page can still be left after a failed read. Only direct children
// are set; the widgets inside the frames follow their parent.
void CChannelModeConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_btnCancel)
            child->setEnabled(enabled);
    }
}

void CChannelModeConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcChannelMode) << "update ChannelModeConfig";
    // This also enables the radio and channel frames, so it has to precede restoreCustomModule,
    // which sets them again according to the custom check box.
    setChildWidgetsEnabled(nResult != 0);
    // fillModeTable hides some of these when a record has just one group of columns, so they are
    // brought back before each refill.
    m_labelVirtualChannel->show();
    m_widgetSpace->show();
    m_labelNetChannel->show();

    CHANNEL_MODE_CONFIG *r = record();
    // An index outside the record's modes is replaced by 0 in the record itself, because it is
    // used below to check a row and to index the arrays.
    if (r->CurrentMode < 0 || r->CurrentMode >= TESRA_CHANNEL_MODES)
        r->CurrentMode = 0;
    fillModeTable();
    // Sets m_selectedRow to the current mode, which restoreCustomModule needs to find the matching
    // module entry.
    showPlaybackInfo(r->CurrentMode);

    const bool custom = customAbility();
    m_moduleFrame->setVisible(custom);
    m_checkBoxCustom->setVisible(custom);
    m_radioFrame->setVisible(custom);
    m_checkBoxCustom->setChecked(r->CustomModule != 0);
    if (custom)
        restoreCustomModule();

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// A column appears only if at least one listed mode has a non-zero count for it. If the modes use
// just bytes 35 and 3, the headers are blank, AHDH, blank, 1080P: each group that has columns
// starts with a check mark column.
void CChannelModeConfig::fillModeTable()
{
    const CHANNEL_MODE_CONFIG *r = record();
    const int modes = modeCount();
    auto used = [r, modes](int byte) {
        for (int m = 0; m < modes; ++m) {
            if (r->Modes[m].Counts[byte] != 0)
                return true;
        }
        return false;
    };
    std::vector<int> virtualBytes;
    std::vector<int> netBytes;
    m_headers.clear();
    QStringList virtualHeaders;
    QStringList netHeaders;
    for (const Column &c : kVirtualColumns) {
        if (used(c.byte)) {
            virtualBytes.push_back(c.byte);
            virtualHeaders << QLatin1String(c.header);
        }
    }
    for (const Column &c : kNetColumns) {
        if (used(c.byte)) {
            netBytes.push_back(c.byte);
            netHeaders << QLatin1String(c.header);
        }
    }
    const bool hasVirtual = !virtualBytes.empty();
    const bool hasNet = !netBytes.empty();
    if (hasVirtual)
        m_headers << QStringLiteral(" ") << virtualHeaders;
    if (hasNet)
        m_headers << QStringLiteral(" ") << netHeaders;

    // clear() drops the header labels along with the rows, so they must be set after it, and the
    // columns must exist before their widths are set.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(m_headers);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const int n = int(m_headers.size());
    const int width = m_table->width();
    // The width is shared evenly, but no column gets less than 50 pixels. At a width of 800, 4
    // columns get 200 each, while 20 columns would get 40 and are raised to 50, so the table
    // scrolls sideways.
    const int columnWidth = (n > 0 && width / n > 50) ? width / n : 50;
    for (int column = 0; column < n; ++column)
        m_table->setColumnWidth(column, columnWidth);

    // With a single group the other group's label and the gap between the two have nothing to
    // head.
    if (hasVirtual && !hasNet) {
        m_widgetSpace->hide();
        m_labelNetChannel->hide();
    } else if (hasNet && !hasVirtual) {
        m_labelVirtualChannel->hide();
        m_widgetSpace->hide();
    }

    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    for (int m = 0; m < modes; ++m) {
        const CHANNEL_MODE_ENTRY &entry = r->Modes[m];
        const bool current = m == r->CurrentMode;
        QList<QStandardItem *> row;
        if (hasVirtual) {
            row << checkCell(current);
            for (int byte : virtualBytes)
                row << countCell(entry.Counts[byte]);
        }
        if (hasNet) {
            // The current mode is marked in column 0 only, whichever group that belongs to,
            // because clicking and saving look at column 0.
            row << checkCell(current && !hasVirtual);
            for (int byte : netBytes)
                row << countCell(entry.Counts[byte]);
        }
        // Whether a row is empty depends on the columns, not on the mode, so either all modes get
        // a row or none does. The row number therefore equals the mode index, and onSaveConfig
        // relies on that.
        if (!row.isEmpty())
            m_model->appendRow(row);
    }
}

// The row is stored even when it is out of range, which makes selectedModule return null. With a
// maximum of 8 and a default of 4 both pairs of labels show; with 8 and 8 the default is left out;
// a maximum of 0 hides all four.
void CChannelModeConfig::showPlaybackInfo(int row)
{
    m_selectedRow = row;
    if (row < 0 || row >= TESRA_CHANNEL_MODES)
        return;
    const CHANNEL_MODE_CONFIG *r = record();
    const int a = r->Modes[row].Counts[kPlaybackMaxByte];
    const int b = r->Modes[row].Counts[kPlaybackDefaultByte];
    if (r->PlaybackInfo == 0 || a == 0) {
        for (QLabel *l : { m_labelPlayback, m_labelPlsybackNum, m_labelPlaybackDefault, m_labelPlaybackDefaultNum })
            l->hide();
        return;
    }
    m_labelPlayback->show();
    m_labelPlsybackNum->show();
    m_labelPlsybackNum->setText(QString::number(a));
    const bool showDefault = b != a;
    m_labelPlaybackDefault->setVisible(showDefault);
    m_labelPlaybackDefaultNum->setVisible(showDefault);
    if (showDefault)
        m_labelPlaybackDefaultNum->setText(QString::number(b));
}

void CChannelModeConfig::onClickedDevicesTable(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Makes the check marks behave like radio buttons. A click on the box itself has already
    // toggled it, so clearing all rows and then checking the clicked one also restores a mark the
    // user has just removed.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (QStandardItem *item = m_model->item(row, 0))
            item->setCheckState(Qt::Unchecked);
    }
    const int clicked = index.row();
    if (QStandardItem *item = m_model->item(clicked, 0))
        item->setCheckState(Qt::Checked);
    m_table->setCurrentIndex(index);
    showPlaybackInfo(clicked);
    if (!customAbility())
        return;
    const CHANNEL_MODE_CONFIG *r = record();
    // Returning to the mode stored in the record brings back its saved channel states instead of
    // the defaults set up below for other rows.
    if (clicked == r->CurrentMode && r->CustomModule != 0) {
        restoreCustomModule();
        return;
    }
    m_checkBoxCustom->setEnabled(true);
    m_checkBoxCustom->setChecked(false);
    // setChecked does not emit clicked, so the slot is called by hand to disable the two frames.
    onCheckBoxCustomClicked();
    for (QAbstractButton *b : m_countGroup->buttons()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    updateCountButtons(clicked);
    QAbstractButton *last = nullptr;
    for (int id : kCountIds) {
        QAbstractButton *b = m_countGroup->button(id);
        // isHidden tells what setVisible last said about the button itself; isVisible would also
        // be false whenever the frame around it is hidden.
        if (!b->isHidden())
            last = b;
    }
    if (last) {
        // The largest offered count becomes the default: with 4, 8 and 16 on offer, 16 is chosen.
        // Checking the button emits no idClicked, so the handler is called directly.
        last->setChecked(true);
        onButtonGroupClicked(m_countGroup->id(last));
    }
    const bool found = last != nullptr;
    m_moduleFrame->setVisible(found);
    m_checkBoxCustom->setVisible(found);
    m_radioFrame->setVisible(found);
}

// Offers the counts the mode's module entry allows; count 16, for example, is looked up in
// AllowedCounts[15]. ModuleBound is the last usable row, inclusive, and for a row past it the
// buttons and m_anyCount stay as they were.
void CChannelModeConfig::updateCountButtons(int row)
{
    const CHANNEL_MODE_CONFIG *r = record();
    if (row < 0 || row > r->ModuleBound || row >= TESRA_CHANNEL_MODES)
        return;
    m_anyCount = false;
    // A count equal to the mode's own virtual channels is not offered when
    // the mode marks it so (byte 7).
    const CHANNEL_MODE_ENTRY &entry = r->Modes[row];
    // -1 matches no button id, so nothing is held back when the mode is not marked. For a marked
    // mode with 16 virtual channels, button 16 stays hidden even if the module allows it.
    const int hiddenCount = entry.Counts[kHidingByte] != 0 ? virtualTotal(entry) : -1;
    for (int id : kCountIds) {
        const bool allowed = r->Modules[row].AllowedCounts[id - 1] == 1 && id != hiddenCount;
        m_countGroup->button(id)->setVisible(allowed);
        m_anyCount = m_anyCount || allowed;
    }
    m_checkBoxCustom->setVisible(m_anyCount);
    m_radioFrame->setVisible(m_anyCount);
    m_moduleFrame->setVisible(m_anyCount);
}

void CChannelModeConfig::onCheckBoxCustomClicked()
{
    const bool on = m_checkBoxCustom->isChecked();
    m_radioFrame->setEnabled(on);
    m_moduleFrame->setEnabled(on);
}

// The order matters: SetChannelMode gives the channels their states, and m_bound must hold the new
// count before RefushAllChannelMode counts the analog ones. An id outside 1 to 64 changes nothing.
void CChannelModeConfig::onButtonGroupClicked(int id)
{
    if (id < 1 || id > 64)
        return;
    m_selectedCount = id;
    SetChannelMode(id);
    m_bound = id;
    RefushAllChannelMode();
}

// Resets the channels to the mode's default split, analog first. With TotalChannels 16,
// AnalogChannels 8 and nChnNum 4, channels 1 to 8 become analog and 9 to 16 digital, though just
// the first four are laid out. All widgets are hidden first; RefushAllChannelMode shows the chosen
// ones again.
void CChannelModeConfig::SetChannelMode(int nChnNum)
{
    for (CChnDAModeWnd *w : std::as_const(m_channels))
        w->hide();
    const CHANNEL_MODULE_ENTRY *module = selectedModule();
    const int total = module ? qBound(0, int(module->TotalChannels), int(TESRA_CHANNEL_MODULE_STATES)) : 0;
    for (int k = 1; k <= total; ++k) {
        if (!m_channels.contains(k))
            makeChannelWidget(k);
    }
    // module may be null here, but total is 0 in that case and the loop does not run.
    for (int k = 1; k <= total; ++k)
        m_channels.value(k)->setState(k <= module->AnalogChannels ? 1 : 0);
    // Channels chosen beyond the mode's total start digital.
    for (int k = total + 1; k <= nChnNum; ++k) {
        if (CChnDAModeWnd *w = m_channels.value(k, nullptr))
            w->setState(0);
    }
    layoutChannelWidgets(nChnNum);
    for (CChnDAModeWnd *w : std::as_const(m_channels))
        w->setDAStatus(w->state() != 0);
}

// A widget can hold only one layout, so the old one is deleted before the new one is created.
// Deleting a layout leaves the channel widgets alive in the frame.
void CChannelModeConfig::layoutChannelWidgets(int count)
{
    delete m_moduleLayout;
    m_moduleLayout = new QGridLayout(m_moduleFrame);
    m_moduleLayout->setContentsMargins(0, 0, 0, 0);
    m_moduleLayout->setSpacing(0);
    auto place = [this](int k, int row, int column, int rowSpan = 1, int columnSpan = 1) {
        if (CChnDAModeWnd *w = m_channels.value(k, nullptr))
            m_moduleLayout->addWidget(w, row, column, rowSpan, columnSpan);
    };
    switch (count) {
    case 2:
    case 3:
        for (int k = 1; k <= count; ++k)
            place(k, 0, k - 1);
        break;
    case 5:
        for (int k = 1; k <= 4; ++k)
            place(k, 0, k - 1);
        place(5, 1, 0, 1, 4);
        break;
    case 6:
        // Channel 1 takes a 2 by 2 block; the others run down the right side to the corner and
        // then left along the bottom. Count 8 does the same around a 3 by 3 block.
        place(1, 0, 0, 2, 2);
        place(2, 0, 2);
        place(3, 1, 2);
        place(4, 2, 2);
        place(5, 2, 1);
        place(6, 2, 0);
        break;
    case 8:
        place(1, 0, 0, 3, 3);
        place(2, 0, 3);
        place(3, 1, 3);
        place(4, 2, 3);
        place(5, 3, 3);
        place(6, 3, 2);
        place(7, 3, 1);
        place(8, 3, 0);
        break;
    case 20:
        // Two 3 by 3 blocks side by side fill the top, and channels 3 to 20 follow in three rows
        // of six; channel 9 lands in row 4, column 0.
        place(1, 0, 0, 3, 3);
        place(2, 0, 3, 3, 3);
        for (int k = 3; k <= 20; ++k)
            place(k, 3 + (k - 3) / 6, (k - 3) % 6);
        break;
    default: {
        // The rounded-down square root gives the number of columns. Count 16 makes 4 by 4, with
        // channel 6 in row 1, column 1; count 10 makes 3 columns, with channel 10 alone in row 3.
        const int r = std::max(1, int(std::sqrt(double(count))));
        for (int k = 1; k <= count; ++k)
            place(k, (k - 1) / r, (k - 1) % r);
        break;
    }
    }
}

// The analog channels are counted in a pass of their own because the number shown on a digital
// channel depends on the finished total.
void CChannelModeConfig::RefushAllChannelMode()
{
    m_analogCount = 0;
    for (int k = 1; k <= m_bound; ++k) {
        if (stateOf(k) == 1)
            ++m_analogCount;
    }
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        if (it.key() > m_selectedCount) {
            it.value()->hide();
        } else {
            it.value()->show();
            RefushChannelMode(it.key());
        }
    }
}

void CChannelModeConfig::RefushChannelMode(int nChm)
{
    if (nChm < 1 || nChm > int(m_channels.size()))
        return;
    CChnDAModeWnd *w = m_channels.value(nChm, nullptr);
    if (!w)
        return;
    // The switch needs both a permitted change and at least one count on offer for the mode.
    w->setSwitchVisible(CheckChannelModule(nChm) && m_anyCount);
    const int state = w->state();
    const QString prefix
        = state == 1 ? (analogAsXpoe() ? QStringLiteral("XPOE") : QStringLiteral("A")) : QStringLiteral("D");
    // Analog channels show their own number, digital ones are numbered from 1 after the analog
    // block: with channels 1 to 4 analog, channel 6 reads D2.
    const int number = state != 0 ? nChm : nChm - m_analogCount;
    w->setChannelText(QStringLiteral("%1%2").arg(prefix).arg(number));
}

// Tells whether a channel may change its state without breaking the order of one analog block
// followed by one digital block. With four channels in states 1, 1, 0, 0, channels 2 and 3 may
// switch, since their neighbours differ, while 1 and 4 may not. A module without analog channels
// or with a digital limit of 0 permits no switch.
bool CChannelModeConfig::CheckChannelModule(int nChannel)
{
    const int a = nChannel;
    const int n = m_selectedCount;
    if (a < 1 || a > n)
        return false;
    const CHANNEL_MODULE_ENTRY *module = selectedModule();
    if (!module || module->AnalogChannels == 0 || module->DigitalLimit == 0)
        return false;
    auto has = [this](int k) { return m_channels.contains(k); };
    auto s = [this](int k) { return stateOf(k); };

    bool result = false;
    if (a > 1 && a < n) {
        // Inside the list only the border between the A and the D block moves.
        result = has(a - 1) && has(a + 1) && s(a - 1) != s(a + 1);
    } else if (a == n && n == 1) {
        // A lone channel has no neighbours to agree with, and it returns before the count limits
        // at the end are applied.
        return true;
    } else if (a == n) {
        // After a digital neighbour the last channel must stay digital. After an analog one it may
        // switch, but if it is analog itself, channels 2 to n-1 must all be analog too.
        if (s(n - 1) == 0) {
            result = false;
        } else if (s(n) != s(n - 1)) {
            result = true;
        } else {
            result = true;
            for (int k = n - 2; k >= 2; --k) {
                if (has(k) && s(k) != s(n - 1)) {
                    result = false;
                    break;
                }
            }
        }
    } else { // a == 1 < n
        // The mirror case: channel 1 must stay analog before an analog neighbour. Before a digital
        // one it may switch, and if it is digital itself, channels 2 to n-1 must all be digital.
        if (s(2) == 1) {
            result = false;
        } else if (s(1) != s(2)) {
            result = true;
        } else {
            result = true;
            for (int k = 3; k <= n - 1; ++k) {
                if (has(k) && s(k) != s(2)) {
                    result = false;
                    break;
                }
            }
        }
    }

    int analog = 0;
    int digital = 0;
    for (int k = 1; k <= n; ++k) {
        if (!has(k))
            continue;
        if (s(k) == 1)
            ++analog;
        else
            ++digital;
    }
    // A switch adds one channel to the other kind, so that kind must still be below its limit.
    // With AnalogChannels 8 and eight analog channels already set, no digital channel may turn
    // analog.
    if (s(a) == 1 && digital >= module->DigitalLimit)
        return false;
    if (s(a) == 0 && analog >= module->AnalogChannels)
        return false;
    return result;
}

// All channels are refreshed, not just the switched one, because the border between the blocks has
// moved: other switches appear or vanish and the digital numbers shift.
void CChannelModeConfig::onUpdateChannelMode(int nId)
{
    ChangeChannelMode(nId);
    RefushAllChannelMode();
}

void CChannelModeConfig::ChangeChannelMode(int nChm)
{
    if (nChm < 1 || nChm > m_selectedCount)
        return;
    // Swaps 0 and 1, so the state must be one of these. The block rules are not checked here; they
    // act through the visibility of the switch.
    if (CChnDAModeWnd *w = m_channels.value(nChm, nullptr))
        w->setState(1 - w->state());
}

// Expects m_selectedRow to be the record's current mode; both callers run showPlaybackInfo first.
void CChannelModeConfig::restoreCustomModule()
{
    const CHANNEL_MODE_CONFIG *r = record();
    m_checkBoxCustom->setChecked(r->CustomModule != 0);
    // Set here too because onButtonGroupClicked ignores counts outside 1 to 64; onSaveConfig then
    // writes the count back as it was read.
    m_selectedCount = r->ModuleChannelCount;
    onCheckBoxCustomClicked();
    updateCountButtons(m_selectedRow);
    onButtonGroupClicked(r->ModuleChannelCount);
    // Has to follow onButtonGroupClicked, which has just filled in the default split; the saved
    // states replace it.
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        if (it.key() > TESRA_CHANNEL_MODULE_STATES)
            continue;
        const uint8_t state = r->ChannelStates[it.key() - 1];
        it.value()->setState(state);
        it.value()->setDAStatus(state != 0);
    }
    for (QAbstractButton *b : m_countGroup->buttons()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (QAbstractButton *b = m_countGroup->button(r->ModuleChannelCount)) {
        b->setChecked(true);
        // The first refresh counted the default states, so labels, numbers and switches are worked
        // out again from the restored ones.
        RefushAllChannelMode();
    }
}

void CChannelModeConfig::onSaveConfig()
{
    CHANNEL_MODE_CONFIG *r = record();
    // If no row is checked, as when the current mode lies beyond the listed ones, CurrentMode
    // keeps its value.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row, 0);
        if (item && item->checkState() == Qt::Checked) {
            r->CurrentMode = row;
            break;
        }
    }
    // The check box follows the record even while hidden, so a device without the ability gets its
    // flag back, as 0 or 1.
    r->CustomModule = m_checkBoxCustom->isChecked() ? 1 : 0;
    // Without the custom module the page never showed the channels: their
    // states and count go back as read.
    if (customAbility()) {
        // The states of the mode being saved, so a switch past another mode's
        // total is kept; the record has room for 64.
        const int mode = qBound(0, int(r->CurrentMode), int(TESRA_CHANNEL_MODES) - 1);
        const int total = qBound(0, int(r->Modules[mode].TotalChannels), int(TESRA_CHANNEL_MODULE_STATES));
        // Covers all channels of the mode, not just the chosen count: with a total of 16 and a
        // count of 4, the twelve hidden channels are written too. States past the total stay as
        // read.
        for (int k = 1; k <= total; ++k) {
            if (CChnDAModeWnd *w = m_channels.value(k, nullptr))
                r->ChannelStates[k - 1] = uint8_t(w->state() & 0xff);
        }
        r->ModuleChannelCount = m_selectedCount;
    }
    // Comes last, when the record is complete.
    CConfigPageBase::onSaveConfig();
}

// onSaveConfig returns no result, so the page is left whatever becomes of the save.
void CChannelModeConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CChannelModeConfig::onApply()
{
    onSaveConfig();
}
