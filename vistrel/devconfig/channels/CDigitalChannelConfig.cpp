/*
 * Edits the remote sources of a recorder's channels in the record that m_record points to.
 * onUpdateConfig refills the combo boxes and picks a channel, which leads through onChangedChannel
 * to showChannelConfig; saveChannelConfig takes the form back when the user moves from one channel
 * to another or saves. Adding, editing or deleting a remote configuration writes to the record at
 * once. m_ready holds off channel signals during the refill, while m_shownChannel and m_shownMode
 * tell which channel and mode the form stands for. The "All" entry works on channel 0, which
 * onSaveConfig copies to the others.
 */
#include "CDigitalChannelConfig.h"

#include "CRemoteChannelDlg.h"
#include "core/RecordText.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

static_assert(CDigitalChannelConfig::kLength == int(sizeof(DIGIT_CHANNEL_CONFIG_INFO)), "record 63 size");
static_assert(CDigitalChannelConfig::kMaxChannels == TESRA_DIGIT_CHANNELS, "channel entries");
static_assert(CDigitalChannelConfig::kMaxSlots == TESRA_DIGIT_REMOTE_CONFIGS, "remote slots");

namespace {

// The values serve directly as model columns; kHeaders, kWidths and the item list in fillRow
// follow this order and must change with it.
enum Column { ColNo = 0, ColName, ColType, ColAddress, ColRemoteChannel, ColumnCount };

const char *const kHeaders[ColumnCount] = {
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "No."),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "Config Name"),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "Device Type"),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IP Address"),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "Remote Channel"),
};
const int kWidths[ColumnCount] = { 70, 100, 100, 100, 100 };

// The caller owns the item until the model takes it over. Text editing is off, but a check box in
// the cell still reacts, because that is a separate item flag.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// The first address byte alone decides: a slot with a name but no address counts as empty, is not
// listed and is not accepted from the dialog.
bool slotUsed(const DIGIT_REMOTE_CONFIG &slot)
{
    return slot.IpAddress[0] != '\0';
}

} // namespace

CDigitalChannelConfig::CDigitalChannelConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelConfig"));
    setWindowTitle(QStringLiteral("CDigitalChannelConfig"));
    resize(859, 581);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto toolButton = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };

    m_labelChannel = label("labelChannel", tr("Channel"));
    m_channel = combo("comboBoxChannel");
    m_enable = check("checkBoxEnable", tr("Enable"));
    m_labelSync = label("labelSync", tr("Sync"));
    m_sync = check("checkBoxSync", QString());
    m_time = combo("comboBoxTime");
    m_labelDecode = label("labelDecode", tr("Decode"));
    m_decode = combo("comboBoxDecode");
    m_labelMode = label("labelMode", tr("Mode"));
    m_mode = combo("comboBoxMode");
    m_synResolution = check("checkBoxSynResolution", tr("SyncResolution"));
    m_labelTourTime = label("labelTourTime", tr("TourTime"));
    m_tourTime = new QLineEdit(this);
    m_tourTime->setObjectName(QStringLiteral("lineEditTourTime"));
    m_labelSec = label("labelSec", tr("Sec"));
    m_labelNetConfigList = label("labelNetConfigList", tr("NetConfigList"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewNetConfigList"));
    m_btnAdd = toolButton("toolButtonAdd", tr("Add"));
    m_btnDelete = toolButton("toolButtonDelete", tr("Delete"));
    m_btnApply = toolButton("toolButtonApply", tr("Apply"));
    m_btnOK = toolButton("toolButtonOK", tr("OK"));
    m_btnCancel = toolButton("toolButtonCancel", tr("Cancel"));
    adjustLayout();

    // Passes the address of m_record, so the base class can set the pointer. With WhileShown it
    // can become null once the page is hidden, which matters to code that resumes after a modal
    // dialog.
    setConfigBuffer(kConfigId, &m_record, kLength, RecordKept::WhileShown);

    m_dialog = new CRemoteChannelDlg(this, 0);

    m_model = new QStandardItemModel(this);
    QStringList headers;
    for (const char *header : kHeaders)
        headers << tr(header);
    m_model->setHorizontalHeaderLabels(headers);
    m_table->setModel(m_model);
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, scaledPixels(kWidths[column]));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(scaledPixels(30));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_sync->setChecked(false);
    m_time->addItems({ tr("AuxOff"), tr("UTC Date"), tr("Local Time"), tr("Zone Time") });
    m_time->hide();

    connect(m_table, &QTableView::doubleClicked, this, &CDigitalChannelConfig::onDoubleClickedRow);
    connect(m_table, &QTableView::clicked, this, &CDigitalChannelConfig::onClickedRow);
    connect(m_channel, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigitalChannelConfig::onChangedChannel);
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigitalChannelConfig::onChangedMode);
    connect(m_btnAdd, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnAdd);
    connect(m_btnDelete, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnDelete);
    connect(m_enable, &QCheckBox::stateChanged, this, &CDigitalChannelConfig::onSetBtnEnable);
    connect(m_tourTime, &QLineEdit::textChanged, this, &CDigitalChannelConfig::onTourTimeChanged);
    connect(m_tourTime, &QLineEdit::editingFinished, this, &CDigitalChannelConfig::onTourTimeEditingFinished);
    connect(m_btnOK, &QToolButton::clicked, this, &CDigitalChannelConfig::onOK);
    connect(m_btnApply, &QToolButton::clicked, this, &CDigitalChannelConfig::onApply);
    connect(m_btnCancel, &QToolButton::clicked, this, &CDigitalChannelConfig::returnToMainPanel);
    connect(
        this, &CDigitalChannelConfig::updateDigRemoteChannelConfig, m_dialog, &CRemoteChannelDlg::onUpdateDeviceCofnig);
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice, m_dialog,
        &CRemoteChannelDlg::onUpdateSearchDevice);
    connect(this, &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP, m_dialog,
        &CRemoteChannelDlg::onUpdateModifyDeviceIP);
    for (QToolButton *b : { m_btnAdd, m_btnDelete, m_btnApply, m_btnOK, m_btnCancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

CDigitalChannelConfig::~CDigitalChannelConfig() = default;

void CDigitalChannelConfig::adjustLayout()
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    outer->setHorizontalSpacing(scaledPixels(15));
    outer->setVerticalSpacing(scaledPixels(15));

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(scaledPixels(10));
    grid->setVerticalSpacing(scaledPixels(10));
    const QSize field(scaledPixels(120), scaledPixels(22));
    for (QWidget *w : std::initializer_list<QWidget *> { m_channel, m_sync, m_time, m_decode, m_mode, m_tourTime })
        w->setFixedSize(field);
    // Texts: 120 wide by design, wider where a font or translation needs it.
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_labelChannel, m_enable, m_labelDecode, m_synResolution, m_labelTourTime }) {
        w->setMinimumWidth(field.width());
        w->setFixedHeight(field.height());
    }
    m_labelNetConfigList->setFixedSize(scaledPixels(150), scaledPixels(22));
    m_table->setFixedSize(scaledPixels(800), scaledPixels(350));
    for (QToolButton *b : { m_btnAdd, m_btnDelete, m_btnApply, m_btnOK, m_btnCancel })
        b->setFixedSize(scaledPixels(75), scaledPixels(25));

    grid->addWidget(m_labelChannel, 0, 0);
    grid->addWidget(m_channel, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addWidget(m_labelSync, 1, 0);
    auto *syncRow = new QHBoxLayout;
    syncRow->setContentsMargins(0, 0, 0, 0);
    syncRow->addWidget(m_sync);
    syncRow->addWidget(m_time);
    grid->addLayout(syncRow, 1, 1);
    grid->addWidget(m_labelDecode, 1, 2);
    grid->addWidget(m_decode, 1, 3);
    grid->addWidget(m_labelMode, 2, 0);
    grid->addWidget(m_mode, 2, 1);
    auto *resolutionRow = new QHBoxLayout;
    resolutionRow->setSpacing(scaledPixels(10));
    resolutionRow->addWidget(m_synResolution);
    resolutionRow->addWidget(m_labelTourTime);
    resolutionRow->addWidget(m_tourTime);
    resolutionRow->addWidget(m_labelSec);
    grid->addLayout(resolutionRow, 2, 2, 1, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    outer->addLayout(grid, 0, 0);

    auto *listRow = new QHBoxLayout;
    listRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    listRow->addWidget(m_labelNetConfigList);
    listRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(listRow, 1, 0);
    outer->addWidget(m_table, 2, 0);

    auto *editRow = new QHBoxLayout;
    editRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    editRow->addWidget(m_btnAdd);
    editRow->addWidget(m_btnDelete);
    editRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(editRow, 3, 0);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    auto *bottom = new QHBoxLayout;
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(m_btnApply);
    bottom->addWidget(m_btnOK);
    bottom->addWidget(m_btnCancel);
    outer->addLayout(bottom, 5, 0);
}

QString CDigitalChannelConfig::deviceTypeText(int type)
{
    // Indexed by a slot's DeviceType. Types 0, 3 and 5 share one text, so the text cannot be
    // turned back into a type; a type outside 0 to 5 gives an empty cell.
    static const char *const kTexts[] = { "IPC", "DVR", "HVR", "IPC", "NVR", "IPC" };
    if (type < 0 || type >= int(std::size(kTexts)))
        return QString();
    return QLatin1String(kTexts[type]);
}

bool CDigitalChannelConfig::checkMemory(int channel, int row) const
{
    if (channel < 0 || channel >= kMaxChannels || row < 0 || row >= kMaxChannels)
        return false;
    return m_checkMemory[channel][row];
}

int CDigitalChannelConfig::channelCount() const
{
    // The count comes with the record and bounds loops over fixed arrays, so it is held within 0
    // to kMaxChannels. m_record must be set when this is called.
    return std::clamp(int(m_record->ChannelCount), 0, int(kMaxChannels));
}

int CDigitalChannelConfig::boxChannel() const
{
    // The All entry carries the channel count as its data and maps to channel 0: with 8 channels,
    // data 3 gives 3 and data 8 gives 0. With nothing selected, the empty data reads as 0 too.
    const int c = m_channel->currentData().toInt();
    return c == channelCount() ? 0 : c;
}

void CDigitalChannelConfig::setChildWidgetsEnabled(bool enabled)
{
    // Cancel stays usable, so the page can be left after a result of 0. Child windows are left
    // alone.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_btnCancel && !child->isWindow())
            child->setEnabled(enabled);
    }
}

void CDigitalChannelConfig::swapTimeSyncWidgets()
{
    m_sync->setVisible(m_time->isHidden());
}

void CDigitalChannelConfig::lockTimeBox()
{
    // Pins the time mode at entry 3, Zone Time, for a checked source of device type 3. m_timeLock
    // makes onSetBtnEnable, which showChannelConfig calls later, leave the box disabled.
    m_time->setEnabled(false);
    swapTimeSyncWidgets();
    m_time->setCurrentIndex(3);
    m_timeLock = true;
}

void CDigitalChannelConfig::setMemoryFromSingleLink(int channel)
{
    if (channel < 0 || channel >= kMaxChannels)
        return;
    // SingleLinkConfig counts from 1, and 0 means no choice: 3 marks row 2 alone, 0 marks none.
    // onClickedRow compares the table with this memory to find what a click changed.
    const int chosen = m_record->Channels[channel].SingleLinkConfig;
    for (int row = 0; row < kMaxChannels; ++row)
        m_checkMemory[channel][row] = row + 1 == chosen;
}

// Writes one table row from a slot: appends it if the row does not exist yet, otherwise replaces
// the cells. The model deletes replaced cells, so item pointers taken before the call must not be
// used after it.
void CDigitalChannelConfig::fillRow(int row, const DIGIT_REMOTE_CONFIG &slot, Qt::CheckState check)
{
    auto *number = cell(QString::number(row + 1));
    number->setCheckable(true);
    number->setCheckState(check);
    // The remote channel is stored from 0 and shown from 1; adding in 64 bits keeps the largest
    // stored value from overflowing.
    const QList<QStandardItem *> items = { number, cell(RecordText::text(slot.ConfigName, sizeof slot.ConfigName)),
        cell(deviceTypeText(slot.DeviceType)), cell(RecordText::text(slot.IpAddress, sizeof slot.IpAddress)),
        cell(QString::number(qint64(slot.RemoteChannel) + 1)) };
    if (row >= m_model->rowCount()) {
        m_model->appendRow(items);
        return;
    }
    for (int column = 0; column < ColumnCount; ++column)
        m_model->setItem(row, column, items.at(column));
}

void CDigitalChannelConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    setChildWidgetsEnabled(nResult != 0);
    // Both resets must come before any box is cleared. With m_shownChannel at -1, saveRemoteChecks
    // returns early, so mode signals from the refill cannot write the old form into the new
    // record; m_ready does the same for channel signals.
    m_shownChannel = -1;
    m_ready = false;
    m_timeSyncFixed = m_record->TimeSyncFixed;
    m_timeSyncModeUsed = m_record->TimeSyncModeUsed;
    m_device = lDeviceID;

    const int count = channelCount();
    m_channel->clear();
    // The text is the number shown to the user, the data the index into Channels: with
    // FirstChannelNo 16, index 2 reads 19.
    for (int i = 0; i < count; ++i)
        m_channel->addItem(QString::number(qint64(m_record->FirstChannelNo) + i + 1), i);
    // A single channel needs no All entry. Its data, the count, is one past the last valid index
    // and so cannot be mistaken for a channel.
    if (count != 1)
        m_channel->addItem(tr("All"), count);

    m_mode->clear();
    m_mode->addItems({ tr("SingleLink"), tr("MulLink") });

    m_decode->clear();
    // The seven entries, two RealPriority, one Middle and four FlowPriority, match
    // DecodePriorityLevels by index; showing and saving depend on that order.
    if (m_record->DecodePriorityUsed) {
        m_labelDecode->show();
        m_decode->show();
        for (int i = 1; i <= 2; ++i)
            m_decode->addItem(tr("RealPriority") + QString::number(i));
        m_decode->addItem(tr("Middle"));
        for (int i = 1; i <= 4; ++i)
            m_decode->addItem(tr("FlowPriority") + QString::number(i));
    } else {
        m_labelDecode->hide();
        m_decode->hide();
    }

    m_sync->setVisible(!m_record->ShowTimeSyncMode);
    m_time->setVisible(m_record->ShowTimeSyncMode != 0);
    m_ready = true;

    // Filling the box has already selected its first entry, so choosing entry 0 would raise no
    // signal and leave the form unfilled. Going through -1, which onChangedChannel ignores, turns
    // it into a change.
    m_channel->setCurrentIndex(-1);
    // -1 stands for the whole device and selects the entry behind the last channel, All. Otherwise
    // the box is locked to one channel and the absolute number becomes an index: 18 with
    // FirstChannelNo 16 gives 2.
    if (nChannel == -1) {
        m_channel->setCurrentIndex(count);
        m_channel->setEnabled(true);
    } else {
        m_channel->setCurrentIndex(int(qint64(nChannel) - m_record->FirstChannelNo));
        m_channel->setEnabled(false);
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CDigitalChannelConfig::onChangedChannel(int index)
{
    if (index < 0 || !m_ready)
        return;
    const int c = m_channel->itemData(index).toInt();
    const int count = channelCount();
    // All shows channel 0 as the pattern for the rest; m_shownChannel holds the count, so later
    // calls can tell All from channel 0.
    if (c == count) {
        showChannelConfig(0);
        m_shownChannel = count;
        setMemoryFromSingleLink(0);
    } else if (m_shownChannel == count) {
        showChannelConfig(c);
        m_shownChannel = c;
        setMemoryFromSingleLink(c);
    } else {
        // Saving has to precede showChannelConfig, which overwrites the form, and m_shownChannel
        // may change only afterwards, because saveRemoteChecks finds the entry through it. On the
        // first call it is -1 and nothing is stored.
        saveChannelConfig(m_shownChannel);
        showChannelConfig(c);
        setMemoryFromSingleLink(c);
        m_shownChannel = c;
    }
}

void CDigitalChannelConfig::showChannelConfig(int ch)
{
    if (ch < 0 || ch >= kMaxChannels || !m_ready)
        return;
    m_timeLock = false;
    const int count = channelCount();
    if (m_channel->currentIndex() != count)
        m_channel->setCurrentIndex(ch);
    const DIGIT_CHANNEL_ENTRY &e = m_record->Channels[ch];
    m_enable->setChecked(e.Enable != 0);
    m_sync->setChecked(e.TimeSync != 0);
    // Where sync modes are in use, the mode overrides the plain TimeSync flag; a value above 0
    // counts as on.
    if (m_timeSyncModeUsed)
        m_sync->setChecked(m_record->TimeSyncMode[ch] > 0);
    {
        // The shown mode follows the record; nothing of the form is stored.
        QSignalBlocker block(m_mode);
        // A ConnectMode other than 0 or 1 selects no entry, and saveChannelConfig then leaves the
        // stored value alone. m_shownMode keeps the raw value, and anything but 0 is laid out as
        // MulLink.
        m_mode->setCurrentIndex(e.ConnectMode == 0 || e.ConnectMode == 1 ? e.ConnectMode : -1);
    }
    m_shownMode = e.ConnectMode;

    m_model->removeRows(0, m_model->rowCount());
    for (int s = 0; s < kMaxSlots; ++s) {
        if (slotUsed(e.RemoteConfigs[s]))
            fillRow(m_model->rowCount(), e.RemoteConfigs[s], Qt::Unchecked);
    }
    // fillRow numbers rows by position; the "No." of a row is its slot.
    for (int s = 0, row = 0; s < kMaxSlots; ++s) {
        if (slotUsed(e.RemoteConfigs[s]))
            m_model->item(row++, ColNo)->setText(QString::number(s + 1));
    }
    m_time->setEnabled(true);
    swapTimeSyncWidgets();

    const bool mulLink = m_shownMode != 0;
    m_labelTourTime->setVisible(mulLink);
    m_tourTime->setVisible(mulLink);
    m_labelSec->setVisible(mulLink);
    m_synResolution->setVisible(!mulLink);
    if (mulLink) {
        m_tourTime->setText(QString::number(e.TourTime));
        int row = 0;
        // The row advances on used slots only, in the order the table was filled, so a check lands
        // on the row made from the same slot: with slots 0 and 2 used, slot 2 sets row 1.
        for (int s = 0; s < kMaxSlots && row < m_model->rowCount(); ++s) {
            const DIGIT_REMOTE_CONFIG &slot = e.RemoteConfigs[s];
            if (!slotUsed(slot))
                continue;
            QStandardItem *item = m_model->item(row++, ColNo);
            item->setCheckState(slot.Enable ? Qt::Checked : Qt::Unchecked);
            if (slot.DeviceType == 3 && slot.Enable)
                lockTimeBox();
        }
    } else {
        const int chosen = e.SingleLinkConfig;
        // A choice past the last slot names none.
        if (chosen >= 1 && chosen <= kMaxSlots && chosen - 1 < m_model->rowCount()) {
            m_model->item(chosen - 1, ColNo)->setCheckState(Qt::Checked);
            if (e.RemoteConfigs[chosen - 1].DeviceType == 3)
                lockTimeBox();
        }
        // The record stores the opposite sense: NoSyncResolution 0 checks the box.
        // saveRemoteChecks inverts it again.
        m_synResolution->setChecked(e.NoSyncResolution == 0);
    }

    m_decodeReady = true;
    const uint32_t d = m_record->DecodePriority[ch];
    int entry = -1;
    // Picks the first level that is not below the stored value: with levels 10, 20, 30 and so on,
    // a value of 15 shows entry 1.
    for (int k = 0; k < 7; ++k) {
        if (d <= m_record->DecodePriorityLevels[k]) {
            entry = k;
            break;
        }
    }
    // Above every level: no entry, and a save leaves the value as it came.
    m_decode->setCurrentIndex(entry < m_decode->count() ? entry : -1);
    // Lets a save write a level only after another entry was picked; otherwise a stored 15, shown
    // as level 20, would become 20 without any edit.
    m_decodeShownIndex = m_decode->currentIndex();

    // Called directly because setChecked raises stateChanged only on a real change, and because
    // m_timeLock is settled only now.
    onSetBtnEnable(m_enable->checkState());
    if (m_timeSyncModeUsed) {
        const int mode = m_record->TimeSyncMode[ch];
        m_time->setCurrentIndex(mode >= 0 && mode < m_time->count() ? mode : -1);
    }
}

void CDigitalChannelConfig::saveChannelConfig(int ch)
{
    // The count stands for All, which has no entry of its own; onSaveConfig passes 0 for it. The
    // -1 of a freshly loaded page is refused too.
    if (ch < 0 || ch >= kMaxChannels || ch == channelCount())
        return;
    DIGIT_CHANNEL_ENTRY &e = m_record->Channels[ch];
    e.Enable = m_enable->isChecked() ? 1 : 0;
    e.TimeSync = m_sync->isChecked() ? 1 : 0;
    // With sync modes in use, the mode box replaces the check box as the source: entry 0 stores 0,
    // entries 1 to 3 store 1.
    if (m_timeSyncModeUsed && m_time->currentIndex() >= 0)
        e.TimeSync = m_time->currentIndex() > 0 ? 1 : 0;
    if (m_mode->currentIndex() >= 0)
        e.ConnectMode = m_mode->currentIndex();
    const int decode = m_decode->currentIndex();
    if (m_decodeReady && decode >= 0 && decode < 7 && decode != m_decodeShownIndex)
        m_record->DecodePriority[ch] = m_record->DecodePriorityLevels[decode];
    if (m_timeSyncModeUsed && m_time->currentIndex() >= 0)
        m_record->TimeSyncMode[ch] = m_time->currentIndex();
    saveRemoteChecks(m_shownMode);
}

void CDigitalChannelConfig::saveRemoteChecks(int mode)
{
    // mode is the one whose marks the table still shows, which during a switch is not the one in
    // the box. A negative value means there is nothing to store.
    if (mode < 0)
        return;
    const int c = m_shownChannel == channelCount() ? 0 : m_shownChannel;
    if (c < 0 || c >= kMaxChannels)
        return;
    if (m_tourTime->text().toInt() < 10)
        m_tourTime->setText(QStringLiteral("10"));
    DIGIT_CHANNEL_ENTRY &e = m_record->Channels[c];
    // In MulLink the checks are the slots' Enable flags. In SingleLink they mean the one choice,
    // which onClickedRow has already stored, so only the resolution flag is left.
    if (mode != 0) {
        const int rows = std::min(m_model->rowCount(), int(kMaxSlots));
        for (int r = 0; r < rows; ++r) {
            e.RemoteConfigs[r].Enable = m_model->item(r, ColNo)->checkState() != Qt::Unchecked ? 1 : 0;
            e.TourTime = m_tourTime->text().toInt();
        }
    } else {
        e.NoSyncResolution = m_synResolution->isChecked() ? 0 : 1;
    }
}

void CDigitalChannelConfig::onChangedMode(int index)
{
    const bool mulLink = index != 0;
    m_labelTourTime->setVisible(mulLink);
    m_tourTime->setVisible(mulLink);
    m_labelSec->setVisible(mulLink);
    m_synResolution->setVisible(!mulLink);
    const int c = boxChannel();
    // Both modes share one check column, so the marks must be stored under the old mode before the
    // loops below redraw them, or unsaved MulLink checks would be lost.
    if (m_mode->currentIndex() != m_shownMode) {
        saveRemoteChecks(m_shownMode);
        m_shownMode = m_mode->currentIndex();
    }
    if (c < 0 || c >= kMaxChannels)
        return;
    const DIGIT_CHANNEL_ENTRY &e = m_record->Channels[c];
    const int rows = std::min(m_model->rowCount(), int(kMaxSlots));
    bool locked = false;
    if (m_mode->currentIndex() != 0) {
        for (int r = 0; r < rows; ++r) {
            const bool on = e.RemoteConfigs[r].Enable != 0;
            m_model->item(r, ColNo)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            if (on && e.RemoteConfigs[r].DeviceType == 3) {
                m_time->setEnabled(false);
                m_time->setCurrentIndex(3);
                locked = true;
            }
        }
        m_tourTime->setText(QString::number(e.TourTime));
    } else {
        for (int r = 0; r < rows; ++r) {
            const bool on = r + 1 == e.SingleLinkConfig;
            m_model->item(r, ColNo)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            if (on && e.RemoteConfigs[r].DeviceType == 3) {
                m_time->setEnabled(false);
                m_time->setCurrentIndex(3);
                locked = true;
            }
        }
        m_synResolution->setChecked(e.NoSyncResolution == 0);
    }
    if (!locked)
        m_time->setEnabled(true);
}

void CDigitalChannelConfig::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Kept in MulLink too, since Delete works on this row. The rest enforces a single check, which
    // MulLink does not want.
    m_selectedRow = index.row();
    if (m_mode->currentIndex() > 0)
        return;
    const int c = boxChannel();
    if (c < 0 || c >= kMaxChannels)
        return;
    const int rows = std::min(m_model->rowCount(), int(kMaxChannels));
    int changed = -1;
    bool nowChecked = false;
    // Qt toggles a check box before it emits clicked, so a click on the box shows as a difference
    // from the memory. A click elsewhere in the row makes no difference and changes nothing.
    for (int r = 0; r < rows; ++r) {
        const bool checked = m_model->item(r, ColNo)->checkState() != Qt::Unchecked;
        if (checked != m_checkMemory[c][r]) {
            changed = r;
            nowChecked = checked;
            break;
        }
    }
    if (changed < 0)
        return;
    DIGIT_CHANNEL_ENTRY &e = m_record->Channels[c];
    // The checks act like radio buttons that can also be cleared. If row 0 was checked and the
    // user checks row 2, row 0 is unchecked and SingleLinkConfig becomes 3; unchecking row 2 makes
    // it 0.
    for (int k = 0; k < rows; ++k) {
        if (k == m_selectedRow) {
            m_checkMemory[c][k] = nowChecked;
            e.SingleLinkConfig = nowChecked ? m_selectedRow + 1 : 0;
        } else {
            m_model->item(k, ColNo)->setCheckState(Qt::Unchecked);
            m_checkMemory[c][k] = false;
        }
    }
}

void CDigitalChannelConfig::onBtnAdd()
{
    const int n = m_model->rowCount();
    const int c = boxChannel();
    if (c < 0 || c >= kMaxChannels)
        return;
    if (n >= kMaxSlots) {
        showFancyMessage(tr("A channel holds at most %1 remote configurations").arg(kMaxSlots));
        return;
    }
    m_dialog->setRemoteConfig(nullptr, n, 0, m_device, c);
    // The page may have been hidden, and its record let go, meanwhile.
    if (m_dialog->exec() != 1 || !m_record)
        return;
    DIGIT_REMOTE_CONFIG result;
    m_dialog->remoteConfig(&result);
    if (!slotUsed(result))
        return;
    // n equals the row count, so fillRow appends. Under All the slot goes to channel 0, and the
    // other channels receive it on save.
    fillRow(n, result, Qt::Unchecked);
    m_record->Channels[c].RemoteConfigs[n] = result;
}

void CDigitalChannelConfig::onDoubleClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int c = boxChannel();
    const int r = index.row();
    if (c < 0 || c >= kMaxChannels || r < 0 || r >= kMaxSlots)
        return;
    m_dialog->setRemoteConfig(&m_record->Channels[c].RemoteConfigs[r], 0, 0, m_device, c);
    if (m_dialog->exec() != 1 || !m_record)
        return;
    DIGIT_REMOTE_CONFIG result;
    m_dialog->remoteConfig(&result);
    if (!slotUsed(result))
        return;
    // fillRow replaces the number cell together with its check, so the state is read first and
    // passed on.
    const Qt::CheckState kept = m_model->item(r, ColNo) ? m_model->item(r, ColNo)->checkState() : Qt::Unchecked;
    fillRow(r, result, kept);
    m_record->Channels[c].RemoteConfigs[r] = result;
}

void CDigitalChannelConfig::onBtnDelete()
{
    const int n = m_model->rowCount();
    const int gone = m_selectedRow;
    if (gone < 0 || gone >= n)
        return;
    const int c = boxChannel();
    if (c < 0 || c >= kMaxChannels)
        return;
    m_model->removeRow(gone);
    DIGIT_CHANNEL_ENTRY &e = m_record->Channels[c];
    // The channel's slots as they were, to close the gap from.
    std::vector<DIGIT_REMOTE_CONFIG> before(std::begin(e.RemoteConfigs), std::end(e.RemoteConfigs));
    if (gone < kMaxSlots)
        std::memset(&before[size_t(gone)], 0, sizeof(DIGIT_REMOTE_CONFIG));
    int i = 0;
    // Closes the gap: with 4 rows and row 1 deleted, slots 0, 2 and 3 become 0, 1 and 2, and the
    // following ones are zeroed. i ends one short of kMaxSlots, so the next loop clears the last
    // slot.
    for (int j = 0; j < kMaxSlots; ++j) {
        if (j == gone)
            continue;
        if (j < n)
            e.RemoteConfigs[i] = before[size_t(j)];
        else
            std::memset(&e.RemoteConfigs[i], 0, sizeof(DIGIT_REMOTE_CONFIG));
        ++i;
    }
    for (; i < kMaxSlots; ++i)
        std::memset(&e.RemoteConfigs[i], 0, sizeof(DIGIT_REMOTE_CONFIG));

    // The SingleLink choice and the check memory move with their slots; the
    // choice is cleared when its slot went.
    const int chosen = e.SingleLinkConfig;
    // The choice counts from 1: deleting row 1 clears a choice of 2, turns 4 into 3 and leaves 1
    // alone.
    if (chosen == gone + 1)
        e.SingleLinkConfig = 0;
    else if (chosen > gone + 1 && chosen <= kMaxSlots)
        e.SingleLinkConfig = chosen - 1;
    // Without this shift the memory would no longer match the table, and the next click could be
    // taken for a check change that never happened.
    for (int r = gone; r < kMaxChannels - 1; ++r)
        m_checkMemory[c][r] = m_checkMemory[c][r + 1];
    m_checkMemory[c][kMaxChannels - 1] = false;
    // A second press of Delete then does nothing until a row is clicked again.
    m_selectedRow = -1;
}

void CDigitalChannelConfig::onSetBtnEnable(int state)
{
    const bool on = state != 0;
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_sync, m_decode, m_mode, m_table, m_btnAdd, m_btnDelete, m_tourTime, m_synResolution })
        w->setEnabled(on);
    // The exceptions must follow the loop, which has just enabled everything in its list: a locked
    // time box and a fixed sync box stay disabled even on an enabled channel.
    if (on) {
        m_time->setEnabled(!m_timeLock);
        if (m_timeSyncFixed)
            m_sync->setEnabled(false);
    } else {
        m_time->setEnabled(false);
    }
}

void CDigitalChannelConfig::onTourTimeChanged(const QString &text)
{
    // Only the upper bound can apply while typing, since 30 passes through 3. setText raises
    // textChanged again, but 600 is not above 600, so it ends there.
    if (text.toInt() > 600)
        m_tourTime->setText(QStringLiteral("600"));
}

void CDigitalChannelConfig::onTourTimeEditingFinished()
{
    // Typing is over, so both bounds apply. An empty field reads as 0 and becomes 10, as does 5.
    const int seconds = m_tourTime->text().toInt();
    if (seconds > 600)
        m_tourTime->setText(QStringLiteral("600"));
    else if (seconds < 10)
        m_tourTime->setText(QStringLiteral("10"));
}

void CDigitalChannelConfig::onSaveConfig()
{
    // No channel shown (a one-channel record read for the whole device): the
    // form holds nothing of the record, so none of it is stored.
    if (m_shownChannel >= 0) {
        const int count = channelCount();
        const int c = m_channel->currentData().toInt();
        if (c == count) {
            saveChannelConfig(0);
            // The other channels take over the complete entry of channel 0, remote configurations
            // included, and its values in the two arrays that run beside Channels. What they held
            // before is replaced.
            for (int i = 1; i < count; ++i) {
                m_record->Channels[i] = m_record->Channels[0];
                m_record->DecodePriority[i] = m_record->DecodePriority[0];
                m_record->TimeSyncMode[i] = m_record->TimeSyncMode[0];
            }
        } else {
            saveChannelConfig(c);
        }
    }
    // Comes last, so that the base class finds the form already stored in the record.
    CConfigPageBase::onSaveConfig();
}

void CDigitalChannelConfig::onOK()
{
    // Saving comes first, because leaving can hide the page and the record is kept only while it
    // is shown.
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CDigitalChannelConfig::onApply()
{
    onSaveConfig();
}
