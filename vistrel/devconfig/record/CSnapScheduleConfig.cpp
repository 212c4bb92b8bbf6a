/*
 * Edits one channel's timed snapshots: repeated at an interval for each destination, taken at
 * listed times of day, or switched off. The record holds blocks for many channels, and block()
 * picks the one that onUpdateConfig shows and onSaveConfig writes. Between the two, the table
 * model is the working copy of the time points, with the times as text and the destinations as
 * marks. Add and Delete change the model only, and sortTimePoints follows them to keep the rows in
 * time order and numbered. A one-second timer moves the time field on independently of the record.
 */
#include "CSnapScheduleConfig.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Used both by the time field and to read table cells back, so cell texts must have two digits in
// each part.
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
// The interval boxes, storage's too, take up to a day: a box of 0 to 99
// would send a stored 150 s back as 99.
constexpr int kIntervalMaximum = 86400;
// Time points closer than this to each other are refused.
constexpr int kMinimumSpacing = 5;

// Pads with a zero: 7 becomes "07". The table is sorted as text, and without the padding "9:00:00"
// would come after "10:00:00".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The caller owns the new item until it is put into a model, which then deletes it.
QStandardItem *centred(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// The order matters: buildForm makes the widgets, applyScale finds some of them by name, and only
// then is the table given its model. With m_pageChannel at -1, block() returns null until a record
// has been shown.
CSnapScheduleConfig::CSnapScheduleConfig(QWidget *parent)
    : CConfigPageBase(parent)
    , m_clock([] { return QTime::currentTime(); })
{
    setObjectName(QStringLiteral("CSnapScheduleConfig"));
    buildForm();
    setConfigBuffer(kConfigId, &m_record, kLength, RecordKept::WhileShown);
    // Must come after buildForm, whose layout and object names it relies on.
    applyScale();
    m_mode = 2;
    m_pageChannel = -1;
    m_pageLogin = -1;

    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels(
        { tr("No."), tr("TimePoint"), tr("Email"), QStringLiteral("FTP"), tr("PicStor") });
    m_table->setModel(m_model);
    m_table->setColumnWidth(0, scaledPixels(40));
    // Columns 1 to 3 get a fixed start width; the last column takes whatever width is left.
    for (int column = 1; column < 4; ++column)
        m_table->setColumnWidth(column, scaledPixels(100));
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Cells cannot be typed over, but the check boxes in the first column still react to the
    // mouse. Delete depends on them.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // Turning sorting on makes the view sort by this indicator, so it has to name the time column
    // before sortTimePoints runs.
    m_table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_modeGroup = new QButtonGroup(this);
    // The ids are the mode values of the record: 0 interval, 1 listed times, 2 closed.
    // on_groupButton_clicked stores the id as the mode without translating it.
    m_modeGroup->addButton(m_interval, 0);
    m_modeGroup->addButton(m_uploading, 1);
    m_modeGroup->addButton(m_close, 2);
    // idClicked does not fire for setChecked. onUpdateConfig therefore calls the slot itself after
    // it has set a button.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &CSnapScheduleConfig::on_groupButton_clicked);
    m_close->setChecked(true);

    connect(m_inEmail, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::on_checkBoxInEmail_stateChanged);
    connect(m_inFtp, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::on_checkBoxInFtp_stateChanged);
    connect(m_inStorage, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::on_checkBoxInStorage_stateChanged);
    connect(m_apply, &QPushButton::clicked, this, &CSnapScheduleConfig::onApply);
    connect(m_ok, &QPushButton::clicked, this, &CSnapScheduleConfig::onOK);
    connect(m_cancel, &QPushButton::clicked, this, &CSnapScheduleConfig::returnToMainPanel);
    // The names from buildForm are replaced here, so these five buttons can no longer be found
    // under "btnOK" and the like.
    for (QPushButton *button : { m_ok, m_apply, m_cancel, m_add, m_delete })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &CSnapScheduleConfig::onUpdateDateTime);
    m_clockTimer->start(1000);
}

// Replaces the source of the time that onUpdateConfig puts into the time field, so a new clock
// shows at the next load. The function must not be empty, because it is called without a check and
// an empty std::function throws.
void CSnapScheduleConfig::setClock(std::function<QTime()> clock)
{
    m_clock = std::move(clock);
}

// Builds the three modes from top to bottom, with the controls of the first two in a frame each.
// One call on a frame can then enable or disable everything in it.
void CSnapScheduleConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *channelRow = new QHBoxLayout();
    channelRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("labelChannel"));
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(QStringLiteral("comboBoxCho"));
    channelRow->addWidget(channelLabel);
    channelRow->addWidget(m_channelCombo);
    channelRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(channelRow, 0, 0, 1, 2);

    m_breviary = new QCheckBox(tr("Breviary"), this);
    m_breviary->setObjectName(QStringLiteral("checkBoxBreviary"));
    grid->addWidget(m_breviary, 1, 0);

    m_interval = new QRadioButton(tr("Interval"), this);
    m_interval->setObjectName(QStringLiteral("radioButtonInterval"));
    grid->addWidget(m_interval, 2, 0);

    m_intervalFrame = new QFrame(this);
    m_intervalFrame->setObjectName(QStringLiteral("IntervalFrame"));
    m_intervalFrame->setFrameShape(QFrame::StyledPanel);
    m_intervalFrame->setFrameShadow(QFrame::Raised);
    auto *intervalRows = new QVBoxLayout(m_intervalFrame);
    intervalRows->setObjectName(QStringLiteral("verticalLayout_2"));
    intervalRows->setSpacing(10);
    intervalRows->setContentsMargins(0, 0, 0, 0);
    // Adds one interval row to the frame and returns its number box. The check box is made by the
    // caller, which keeps it in a member; the helper only places it. The frame must already exist,
    // as it becomes the parent of the new widgets.
    auto intervalRow = [this, intervalRows](const char *layout, QCheckBox *check, const char *spinName,
                           const char *labelName, int maximum) {
        auto *row = new QHBoxLayout();
        row->setObjectName(QLatin1String(layout));
        auto *spin = new QSpinBox(m_intervalFrame);
        // The names begin with "lineEdit", but the widgets are spin boxes and must be searched for
        // as QSpinBox.
        spin->setObjectName(QLatin1String(spinName));
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // The lower end is provisional: each load raises it according to the number of channels.
        spin->setRange(0, maximum);
        auto *seconds = new QLabel(tr("Sec"), m_intervalFrame);
        seconds->setObjectName(QLatin1String(labelName));
        row->addWidget(check);
        row->addWidget(spin);
        row->addWidget(seconds);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        intervalRows->addLayout(row);
        return spin;
    };
    m_inEmail = new QCheckBox(tr("Email"), m_intervalFrame);
    m_inEmail->setObjectName(QStringLiteral("checkBoxInEmail"));
    m_email = intervalRow("horizontalLayout_2", m_inEmail, "lineEditEmail", "label", kIntervalMaximum);
    m_inFtp = new QCheckBox(QStringLiteral("FTP"), m_intervalFrame);
    m_inFtp->setObjectName(QStringLiteral("checkBoxInFtp"));
    m_ftp = intervalRow("horizontalLayout_3", m_inFtp, "lineEditFtp", "label_3", kIntervalMaximum);
    m_inStorage = new QCheckBox(tr("Storage"), m_intervalFrame);
    m_inStorage->setObjectName(QStringLiteral("checkBoxInStorage"));
    m_storage = intervalRow("horizontalLayout_4", m_inStorage, "lineEditStorage", "label_4", kIntervalMaximum);
    grid->addWidget(m_intervalFrame, 3, 0);

    m_uploading = new QRadioButton(tr("Uploading"), this);
    m_uploading->setObjectName(QStringLiteral("radioButtonUploading"));
    grid->addWidget(m_uploading, 4, 0);

    m_uploadFrame = new QFrame(this);
    m_uploadFrame->setObjectName(QStringLiteral("UploadFrame"));
    m_uploadFrame->setFrameShape(QFrame::StyledPanel);
    m_uploadFrame->setFrameShadow(QFrame::Raised);
    auto *uploadOuter = new QHBoxLayout(m_uploadFrame);
    uploadOuter->setObjectName(QStringLiteral("horizontalLayout_8"));
    auto *upload = new QVBoxLayout();
    upload->setObjectName(QStringLiteral("verticalLayout"));
    upload->setSpacing(10);
    upload->setContentsMargins(40, 0, 0, 0);
    auto *destinations = new QHBoxLayout();
    destinations->setObjectName(QStringLiteral("horizontalLayout"));
    m_upEmail = new QCheckBox(tr("Email"), m_uploadFrame);
    m_upEmail->setObjectName(QStringLiteral("checkBoxUpEmail"));
    m_upFtp = new QCheckBox(tr("FTP"), m_uploadFrame);
    m_upFtp->setObjectName(QStringLiteral("checkBoxUpFtp"));
    m_upStorage = new QCheckBox(tr("Storage"), m_uploadFrame);
    m_upStorage->setObjectName(QStringLiteral("checkBoxUpStorage"));
    for (QCheckBox *check : { m_upEmail, m_upFtp, m_upStorage })
        destinations->addWidget(check);
    destinations->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    upload->addLayout(destinations);
    auto *timeRow = new QHBoxLayout();
    timeRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    auto *upTime = new QLabel(tr("UpTime"), m_uploadFrame);
    upTime->setObjectName(QStringLiteral("label_2"));
    m_timeEdit = new QTimeEdit(m_uploadFrame);
    m_timeEdit->setObjectName(QStringLiteral("timeEdit"));
    m_timeEdit->setDisplayFormat(kTimeFormat);
    // The edit is 80 pixels wide: arrows would hide the seconds. The keys and
    // the wheel still step it.
    m_timeEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_add = new QPushButton(tr("Add"), m_uploadFrame);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_delete = new QPushButton(tr("Delete"), m_uploadFrame);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    timeRow->addWidget(upTime);
    timeRow->addWidget(m_timeEdit);
    timeRow->addWidget(m_add);
    timeRow->addWidget(m_delete);
    timeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    upload->addLayout(timeRow);
    m_table = new QTableView(m_uploadFrame);
    m_table->setObjectName(QStringLiteral("tableView"));
    // Only a first size; applyScale later fixes the table to its scaled measures.
    m_table->setMinimumSize(500, 150);
    upload->addWidget(m_table);
    uploadOuter->addLayout(upload);
    grid->addWidget(m_uploadFrame, 5, 0, 1, 2);
    connect(m_add, &QPushButton::clicked, this, &CSnapScheduleConfig::on_btnAdd_clicked);
    connect(m_delete, &QPushButton::clicked, this, &CSnapScheduleConfig::on_btnDelete_clicked);

    m_close = new QRadioButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("radioButtonClose"));
    grid->addWidget(m_close, 6, 0);

    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_7"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_apply = new QPushButton(tr("Apply"), this);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : { m_apply, m_ok, m_cancel })
        buttons->addWidget(button);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    grid->addLayout(buttons, 8, 0, 1, 2);
    // Spare width goes to the second column, so the mode controls stay together at the left.
    grid->setColumnStretch(1, 1);
}

// Brings margins, spacings and widget sizes to the current scale. Changing an object name in
// buildForm means changing it here too, because "labelChannel" and "label_2" are looked up by name
// and used without a null check.
void CSnapScheduleConfig::applyScale()
{
    // The cast holds only as long as the page's top layout is the grid made in buildForm.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    if (auto *upload = findChild<QVBoxLayout *>(QStringLiteral("verticalLayout"))) {
        upload->setSpacing(scaledPixels(15));
        upload->setContentsMargins(scaledPixels(40), 0, 0, 0);
    }
    for (QWidget *w : std::initializer_list<QWidget *> { m_breviary, m_interval, m_close })
        w->setFixedHeight(scaledPixels(22));
    findChild<QLabel *>(QStringLiteral("labelChannel"))->setFixedWidth(scaledPixels(100));
    for (QWidget *w : std::initializer_list<QWidget *> { m_channelCombo, m_inEmail, m_inFtp, m_inStorage, m_email,
             m_ftp, m_storage, m_upEmail, m_upFtp, m_upStorage, findChild<QLabel *>(QStringLiteral("label_2")),
             m_timeEdit, m_add, m_delete })
        w->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_table->setFixedSize(scaledPixels(500), scaledPixels(150));
    for (QPushButton *button : { m_ok, m_apply, m_cancel })
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
}

// Gives an invalid QTime when the text does not match the format.
QTime CSnapScheduleConfig::timeFromText(const QString &text)
{
    return QTime::fromString(text, kTimeFormat);
}

// Returns the shown channel's place inside the record, not a copy, so writing through it changes
// what is saved. It is null for a channel outside the record's blocks, for example 64 or -1, and
// callers have to handle that.
SnapScheduleChannel *CSnapScheduleConfig::block() const
{
    if (m_pageChannel < 0 || m_pageChannel >= SNAPSCHDULE_CONFIG::kChannels)
        return nullptr;
    return &m_record->Channels[m_pageChannel];
}

// A stored 0 means that this destination is off. The number box then keeps its former number,
// greyed out, and saving still writes 0 because the check box is clear.
void CSnapScheduleConfig::showInterval(int32_t value, QCheckBox *check, QSpinBox *spin)
{
    if (value != 0) {
        // The box forces the value into its range, so the minimum has to be set before this is
        // called.
        spin->setValue(value);
        check->setChecked(true);
        // Set directly because the check box signals only a change: if it was already checked, its
        // slot would not run.
        spin->setEnabled(true);
    } else {
        check->setChecked(false);
        spin->setEnabled(false);
    }
}

// Shows the block of the current channel after a matching reply. The steps build on each other:
// the channel is fixed before block() is asked, the minimums before the intervals, and the old
// rows are removed before the new ones are added.
void CSnapScheduleConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    const int channels = g_configAnalogChannels + g_configDigitalChannels;

    // Without this, clearing and filling the list would call onChannelNoChanged and request a
    // channel during the load.
    disconnect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CSnapScheduleConfig::onChannelNoChanged);
    m_pageLogin = lDeviceID;
    m_channelCombo->clear();
    // The record has blocks for 64 channels only: no channel beyond is offered.
    for (int i = 0; i < std::min(channels, int(SNAPSCHDULE_CONFIG::kChannels)); ++i)
        m_channelCombo->addItem(QStringLiteral("%1").arg(i + 1), i);
    if (channels > 1)
        m_channelCombo->addItem(tr("ALL"), -1);
    m_pageChannel = g_configChannel;
    // A channel beyond the record's blocks, such as 70, has no entry in the list. The list then
    // shows no selection, and the empty block is used below.
    if (m_channelCombo->findData(m_pageChannel) >= 0)
        setComboCurrentByData(m_pageChannel, m_channelCombo);
    else
        m_channelCombo->setCurrentIndex(-1);
    connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CSnapScheduleConfig::onChannelNoChanged);
    // For "ALL" the page shows and edits the first channel's block. The list was set before this,
    // so it still shows "ALL".
    if (m_pageChannel == -1)
        m_pageChannel = 0;

    m_timeEdit->setTime(m_clock());

    // The box appears only where the device reports the ability. onSaveConfig uses the same
    // visibility to decide whether to write the flag.
    const bool breviary = g_deviceAbility && g_deviceAbility->has(kBreviaryAbility);
    m_breviary->setVisible(breviary);
    if (breviary)
        m_breviary->setChecked(m_record->Breviary != 0);

    // A channel the record has no block for shows an empty Close block.
    static const SnapScheduleChannel kEmpty = [] {
        SnapScheduleChannel empty {};
        // A zeroed block would mean interval mode, since 0 is a real mode; closed has to be set
        // explicitly.
        empty.Mode = 2;
        return empty;
    }();
    const SnapScheduleChannel &b = block() ? *block() : kEmpty;
    // An unknown mode is shown as closed on the buttons.
    QRadioButton *checked = b.Mode == 0 ? m_interval : b.Mode == 1 ? m_uploading : m_close;
    checked->setChecked(true);
    // Called by hand because setChecked does not trigger it. It receives the stored mode itself,
    // so an unknown value stays in m_mode and is saved unchanged unless a button is clicked.
    on_groupButton_clicked(b.Mode);

    for (QSpinBox *spin : { m_email, m_ftp, m_storage })
        spin->setMinimum(4 * channels);
    showInterval(b.EmailInterval, m_inEmail, m_email);
    showInterval(b.FtpInterval, m_inFtp, m_ftp);
    showInterval(b.StorageInterval, m_inStorage, m_storage);

    // Removing the rows keeps the column headings, which clearing the whole model would drop.
    m_model->removeRows(0, m_model->rowCount());
    // A count beyond the block's room shows the 256 entries it has.
    const int count = std::clamp<int32_t>(b.Count, 0, SnapScheduleChannel::kMaxTimePoints);
    // A damaged count is harmless to this loop: -3 gives no rows and 300 gives 256.
    for (int j = 0; j < count; ++j) {
        const SnapScheduleTimePoint &p = b.TimePoints[j];
        appendTimePoint(QStringLiteral("%1:%2:%3").arg(twoDigits(p.Hour), twoDigits(p.Minute), twoDigits(p.Second)),
            p.Email != 0, p.Ftp != 0, p.Storage != 0);
    }
    // The device may list the points in any order; this sorts them and corrects the numbers.
    sortTimePoints();

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Adds one row at the end. The number is provisional, so callers run sortTimePoints when they have
// finished adding. A destination is stored as "*" or an empty text, and onSaveConfig reads it back
// by testing for empty.
void CSnapScheduleConfig::appendTimePoint(const QString &time, bool email, bool ftp, bool storage)
{
    QStandardItem *number = centred(QString::number(m_model->rowCount() + 1));
    // This check box selects the row for Delete and is not part of the record.
    number->setCheckable(true);
    number->setCheckState(Qt::Unchecked);
    const QString mark = QStringLiteral("*");
    m_model->appendRow({ number, centred(time), centred(email ? mark : QString()), centred(ftp ? mark : QString()),
        centred(storage ? mark : QString()) });
}

// Sorts by the text of the time column, which matches time order because each part has two digits.
// The rows are numbered afterwards, as sorting carries the old numbers along with them.
void CSnapScheduleConfig::sortTimePoints()
{
    m_table->setSortingEnabled(true);
    m_model->sort(1, Qt::AscendingOrder);
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, 0)->setText(QString::number(row + 1));
    // Switched off again so that a click on a heading cannot reorder the rows and mix up the
    // numbers.
    m_table->setSortingEnabled(false);
}

// Enables the frame that belongs to the mode and remembers the mode for saving. Disabled controls
// keep their values, so the operator can switch back and forth without losing input.
void CSnapScheduleConfig::on_groupButton_clicked(int id)
{
    switch (id) {
    case 0:
        m_intervalFrame->setEnabled(true);
        m_uploadFrame->setEnabled(false);
        break;
    case 1:
        m_intervalFrame->setEnabled(false);
        m_uploadFrame->setEnabled(true);
        break;
    case 2:
        m_intervalFrame->setEnabled(false);
        m_uploadFrame->setEnabled(false);
        break;
    // Both frames stay as they are for an unknown mode, but the line below still records it.
    default:
        break;
    }
    m_mode = id;
}

// The state is 0 only when the box is unchecked, so the number can be edited exactly while its
// destination is on. The two slots below do the same for theirs.
void CSnapScheduleConfig::on_checkBoxInEmail_stateChanged(int state)
{
    m_email->setEnabled(state != 0);
}

void CSnapScheduleConfig::on_checkBoxInFtp_stateChanged(int state)
{
    m_ftp->setEnabled(state != 0);
}

void CSnapScheduleConfig::on_checkBoxInStorage_stateChanged(int state)
{
    m_storage->setEnabled(state != 0);
}

// Runs each second and adds one to the displayed time instead of reading the clock again. A time
// typed by the operator therefore runs on from there, and 23:59:59 is followed by 00:00:00.
void CSnapScheduleConfig::onUpdateDateTime()
{
    // The operator is typing a time: the clock waits for the focus to leave.
    if (m_timeEdit->hasFocus())
        return;
    m_timeEdit->setTime(m_timeEdit->time().addSecs(1));
}

// Adds the time in the field with the chosen destinations, unless the table is full or the time
// lies too near an existing one. All checks come before the model is touched, so a refusal leaves
// the table as it was.
void CSnapScheduleConfig::on_btnAdd_clicked()
{
    const QTime t = m_timeEdit->time();
    const QString text
        = QStringLiteral("%1:%2:%3").arg(twoDigits(t.hour()), twoDigits(t.minute()), twoDigits(t.second()));
    // The block has room for this many points, and a further row could not be saved.
    if (m_model->rowCount() >= SnapScheduleChannel::kMaxTimePoints) {
        showFancyMessage(tr("The number of time configurations cannot be more than 256"));
        return;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // The difference is signed, as the existing row may be earlier or later. With 08:00:00 in
        // the field, a row at 08:00:04 gives 4 and is refused, one at 07:59:56 gives -4 and is
        // refused too, and one at 08:00:05 is far enough away.
        const int d = t.secsTo(timeFromText(m_model->item(row, 1)->text()));
        // The same time again is dropped without a message, and the existing row keeps its
        // destinations.
        if (d == 0)
            return;
        if (d > -kMinimumSpacing && d < kMinimumSpacing) {
            showFancyMessage(tr("The time interval cannot be less than 5s"));
            return;
        }
    }
    appendTimePoint(text, m_upEmail->isChecked(), m_upFtp->isChecked(), m_upStorage->isChecked());
    sortTimePoints();
}

// Removes the rows checked in the first column; the highlighted row plays no part in it.
void CSnapScheduleConfig::on_btnDelete_clicked()
{
    for (int row = 0; row < m_model->rowCount();) {
        if (m_model->item(row, 0)->checkState() == Qt::Checked)
            m_model->removeRow(row);
        else
            ++row;
    }
    // No order is lost by deleting, but the remaining rows need new numbers without gaps.
    sortTimePoints();
}

// Writes the controls into the channel's block and then calls the base. Intervals and time points
// are both written whatever the mode is, so the settings of an inactive mode are kept.
void CSnapScheduleConfig::onSaveConfig()
{
    // isVisibleTo asks whether the box would show with the page open, so the answer is also right
    // while the page itself is hidden. Where the device lacks the ability, the stored flag is left
    // as it came.
    if (m_breviary->isVisibleTo(this))
        m_record->Breviary = m_breviary->isChecked() ? 1 : 0;
    // A channel without a block in the record changes nothing but Breviary.
    if (SnapScheduleChannel *b = block()) {
        b->Mode = m_mode;
        // An unchecked destination is stored as 0, the value showInterval reads as off.
        b->EmailInterval = m_inEmail->isChecked() ? m_email->value() : 0;
        b->FtpInterval = m_inFtp->isChecked() ? m_ftp->value() : 0;
        b->StorageInterval = m_inStorage->isChecked() ? m_storage->value() : 0;
        // Clears all entries first, so points deleted from the table do not remain behind the new
        // count.
        std::memset(b->TimePoints, 0, sizeof b->TimePoints);
        const int rows = std::min(m_model->rowCount(), int(SnapScheduleChannel::kMaxTimePoints));
        b->Count = rows;
        // The table is already sorted, so the points go into the record in time order.
        for (int i = 0; i < rows; ++i) {
            SnapScheduleTimePoint &p = b->TimePoints[i];
            const QTime time = timeFromText(m_model->item(i, 1)->text());
            p.Hour = time.hour();
            p.Minute = time.minute();
            p.Second = time.second();
            p.Email = m_model->item(i, 2)->text().isEmpty() ? 0 : 1;
            p.Ftp = m_model->item(i, 3)->text().isEmpty() ? 0 : 1;
            p.Storage = m_model->item(i, 4)->text().isEmpty() ? 0 : 1;
        }
    }
    // Comes last, when the block is complete.
    CConfigPageBase::onSaveConfig();
}

// Saves, then asks to leave the page.
void CSnapScheduleConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

// Saves and keeps the page open for further changes.
void CSnapScheduleConfig::onApply()
{
    onSaveConfig();
}

// Requests the chosen channel by its data, which is -1 for "ALL". An empty selection, a login not
// yet known or a hidden page makes no request.
void CSnapScheduleConfig::onChannelNoChanged(int nIndex)
{
    if (nIndex < 0 || m_pageLogin <= 0 || !isVisible())
        return;
    Q_EMIT updateConfigByChannelChanged(m_pageLogin, m_channelCombo->itemData(nIndex).toInt());
}
