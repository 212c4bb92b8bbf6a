/*
 * Lets the user tick devices in a shared table model, starts one upgrade for them and writes the
 * incoming reports back into the same model. The ticks live in column 0 of the model, not in the
 * page, and the group box merely hides rows of the view. Starting collects the ticked IDs into a
 * member buffer and disables the button; reports then arrive by signal, are matched to a row by
 * device ID, and a closing report enables the button again. The group list is rebuilt whenever the
 * page is shown.
 */
#include "CBatchUpgradeWidget.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/CItemProcessbarDelegate.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// Shared by the whole process; while it is empty, the real file dialog opens.
CBatchUpgradeWidget::Picker g_picker;

// These two positions must match the model's columns and the widths set in this class.
constexpr int kProgressColumn = 5;
constexpr int kResultColumn = 6;

// The models leave a row's progress cell out until something is shown in it.
QStandardItem *cell(QStandardItemModel *model, int row, int column)
{
    // itemFromIndex creates a missing item for a valid index, where item() would return null. It
    // still returns null for a row or column outside the model.
    return model->itemFromIndex(model->index(row, column));
}

} // namespace

CBatchUpgradeWidget::CBatchUpgradeWidget(QWidget *parent)
    : CDropWidget(parent)
{
    // The array has no initializer in the class, so it is cleared here and again before each
    // start.
    std::memset(m_buffer, 0, sizeof m_buffer);
    setObjectName(QStringLiteral("MainWidget_CBatchUpgradeWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(grid, 0, 0);

    const int rowHeight = scaledPixels(25);
    auto *note = new QLabel(
        tr("Note:During the upgrade, do not modify the device, remove the device, or restart the device!"), this);
    note->setObjectName(QStringLiteral("label"));
    note->setFixedHeight(rowHeight);
    grid->addWidget(note, 0, 0, 1, 10);

    auto *fileLabel = new QLabel(tr("Upgrade File"), this);
    fileLabel->setObjectName(QStringLiteral("labelUpgradeFile"));
    fileLabel->setMinimumWidth(120);
    fileLabel->setFixedHeight(rowHeight);
    grid->addWidget(fileLabel, 1, 0);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEditUpgradeFilePath"));
    m_path->setEnabled(false);
    m_path->setMinimumSize(600, 30);
    m_path->setFixedHeight(rowHeight);
    grid->addWidget(m_path, 1, 1, 1, 7);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("CommonToolButton"));
    browse->setText(tr("Browse"));
    browse->setFixedSize(scaledPixels(75), rowHeight);
    grid->addWidget(browse, 1, 8);

    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_selectAll->setMinimumWidth(120);
    m_selectAll->setFixedHeight(rowHeight);
    grid->addWidget(m_selectAll, 2, 0);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("comboBoxGroup"));
    m_group->setFixedSize(scaledPixels(120), rowHeight);
    grid->addWidget(m_group, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 7);
    m_upgrade = new QToolButton(this);
    m_upgrade->setObjectName(QStringLiteral("CommonToolButton"));
    m_upgrade->setText(tr("Upgrade"));
    m_upgrade->setFixedSize(scaledPixels(75), rowHeight);
    grid->addWidget(m_upgrade, 2, 8);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 9, 2, 1);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDeviceUpgrade"));
    grid->addWidget(m_table, 3, 0, 1, 10);
    // The model comes from CModelManager and is not owned by the page. The progress slot looks
    // devices up under the same number 11, so the two must change together.
    m_model = CModelManager::Instance()->model(11);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows cannot be selected; the choice is made through the check boxes in column 0 alone.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // The view does not take ownership of a column delegate, so the table is given as its parent
    // to have it deleted.
    m_table->setItemDelegateForColumn(kProgressColumn, new CItemProcessbarDelegate(m_table));
    // Starting widths; setColumnWidths replaces them at the first resize.
    const int widths[] = { 30, 200, 150, 100, 100, 250, 150 };
    for (int column = 0; column < 7; ++column)
        m_table->setColumnWidth(column, widths[column]);

    connect(browse, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgradeFileBroswe);
    connect(m_upgrade, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgrade);
    connect(m_group, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CBatchUpgradeWidget::onComboBoxGroupCurrentIndexChanged);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllChanged);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateDeviceBatchUpgradeProgress, this,
        &CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress);
}

CBatchUpgradeWidget::~CBatchUpgradeWidget()
{
    // The list outlives the page: take the delegate and model away first.
    m_table->setModel(nullptr);
}

void CBatchUpgradeWidget::setPicker(Picker picker)
{
    g_picker = std::move(picker);
}

// Cancelling leaves the earlier path in place. The length is counted in UTF-16 units, and a path
// of exactly kMaxPathLength is still accepted.
void CBatchUpgradeWidget::onBtnUpgradeFileBroswe()
{
    const QString path = g_picker
        ? g_picker()
        : QFileDialog::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"), QStringLiteral("*.zip *.bin"));
    if (path.isEmpty())
        return;
    if (path.size() > kMaxPathLength) {
        showFancyMessage(tr("The upgrade file path is too long!"));
        return;
    }
    m_path->setText(path);
}

// Needs a file and at least one ticked device. The rows are marked as waiting while the IDs are
// collected, so the user sees at once which devices are included.
void CBatchUpgradeWidget::onBtnUpgrade()
{
    const QString path = m_path->text();
    if (path.isEmpty()) {
        showFancyMessage(tr("Please select one upgrade file"));
        return;
    }
    // Starts afresh at each press, so IDs of an earlier batch are not sent again.
    m_devices.clear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *check = m_model->item(row, 0);
        // Only the tick counts here, whether the row is shown or hidden by the group filter.
        if (!check || check->checkState() != Qt::Checked)
            continue;
        m_devices.append(check->data(CModelManager::RoleId).toInt());
        if (QStandardItem *progress = cell(m_model, row, kProgressColumn)) {
            progress->setText(tr("Waiting For Upgrade"));
            progress->setData(0, Qt::UserRole);
        }
    }
    if (m_devices.isEmpty()) {
        showFancyMessage(tr("Please select one device"));
        return;
    }
    std::memset(m_buffer, 0, sizeof m_buffer);
    // Keeps the copy inside m_buffer: with 1100 ticked devices the first 1024 are handed over.
    const int count = std::min<int>(int(m_devices.size()), kMaxDevices);
    std::copy(m_devices.cbegin(), m_devices.cbegin() + count, m_buffer);
    // The IDs are passed in a member array, not a local one, so the pointer stays valid after this
    // function returns.
    CGlobalLogic::Instance()->startDeviceBatchUpgrade(path, int(path.size()), m_buffer, count);
    m_upgrade->setEnabled(false);
}

// The handle and the mode are not used. A report is matched by device ID, so it still finds its
// row if the rows have moved since the start.
void CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress(
    long device, long, int, int progress, int state, int result)
{
    // -1 stands for the whole batch and not for a device, so it has to be handled before the
    // lookup.
    if (device == -1) {
        m_upgrade->setEnabled(true);
        return;
    }
    QStandardItem *check = CModelManager::Instance()->findDeviceItem(11, device);
    // A report for a device that is no longer in the list is dropped.
    if (!check)
        return;
    const int row = check->row();
    QStandardItem *progressCell = cell(m_model, row, kProgressColumn);
    QStandardItem *resultCell = cell(m_model, row, kResultColumn);
    if (!progressCell || !resultCell)
        return;
    Tesra_DeviceInfo info;
    // Cleared first, so the address is read from zeros and not from stray memory if the call fills
    // nothing in.
    std::memset(&info, 0, sizeof info);
    CGlobalLogic::Instance()->getDeviceInfo(device, &info);
    const QString address = RecordText::text(info.Address, sizeof info.Address);
    // States 3 and 5 may carry a byte count where a percentage belongs.
    const int tenths = std::clamp(progress, 0, 100) * 10;
    switch (state) {
    case 0:
        progressCell->setText(tr("Upgrade Failed"));
        // A marker takes the place of the percentage, so the delegate can tell a failure from a
        // bar at some value.
        progressCell->setData(CItemProcessbarDelegate::kFailed, Qt::UserRole);
        showFancyMessage(tr("Device:") + address + QLatin1Char(' ') + tr("Upgrade Failed"));
        resultCell->setText(CGlobalLogic::upgradeErrorText(result));
        break;
    case 1:
        progressCell->setText(tr("Upgrade Success"));
        progressCell->setData(tenths, Qt::UserRole);
        showFancyMessage(tr("Device:") + address + QLatin1Char(' ') + tr("Upgrade Success"));
        // Clears an error text that an earlier failed attempt may have left in this row.
        resultCell->setText(QString());
        break;
    case 2:
        progressCell->setText(tr("Start Upgrade"));
        progressCell->setData(tenths, Qt::UserRole);
        break;
    case 3:
        progressCell->setText(tr("Downloading"));
        progressCell->setData(tenths, Qt::UserRole);
        break;
    case 4:
        progressCell->setText(tr("SendData"));
        progressCell->setData(tenths, Qt::UserRole);
        break;
    case 5:
        progressCell->setText(tr("Upgrading"));
        progressCell->setData(tenths, Qt::UserRole);
        break;
    default:
        break;
    }
    m_table->viewport()->update();
}

// Hides the rows outside the chosen group and then sets Select All to match the rows still shown.
// Ticks in hidden rows do not influence the box.
void CBatchUpgradeWidget::onComboBoxGroupCurrentIndexChanged(int index)
{
    const QVariant data = m_group->itemData(index, Qt::UserRole);
    // Clearing the box reports index -1, which has no data; 0, the ID shown as the default group,
    // is used then.
    const int wanted = data.isValid() ? data.toInt() : 0;
    int shown = 0;
    bool anyUnchecked = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *check = m_model->item(row, 0);
        Tesra_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        const long device = check ? check->data(CModelManager::RoleId).toLongLong() : 0;
        CGlobalLogic::Instance()->getDeviceInfo(device, &info);
        // -1 is the data of the entry "All" and matches any group.
        const bool show = wanted == -1 || wanted == info.GroupID;
        m_table->setRowHidden(row, !show);
        if (show) {
            ++shown;
            if (!check || check->checkState() != Qt::Checked)
                anyUnchecked = true;
        }
    }
    // Ticked when at least one row is shown and none of the shown rows lacks its tick: three shown
    // with two ticked gives off, and so does an empty group.
    m_selectAll->setChecked(shown > 0 && !anyUnchecked);
}

void CBatchUpgradeWidget::onSelectAllChanged(int state)
{
    // The flag is true while idle. A call that arrives while the loop below is changing ticks
    // returns at once.
    if (!m_selectAllGuard)
        return;
    m_selectAllGuard = false;
    const Qt::CheckState check = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Hidden rows keep their ticks, so devices can be gathered from several groups one after
        // another.
        if (m_table->isRowHidden(row))
            continue;
        if (QStandardItem *item = m_model->item(row, 0))
            item->setCheckState(check);
    }
    m_selectAllGuard = true;
}

// Rebuilds the list and keeps the choice by position, not by group ID. "All" is last and is
// remembered as -1: with three groups it sits at index 3, and after a fourth is added it is chosen
// again at index 4.
void CBatchUpgradeWidget::refreshGroups()
{
    int remembered = -1;
    if (m_group->count() > 0 && m_group->currentIndex() != m_group->count() - 1)
        remembered = m_group->currentIndex();
    m_group->clear();
    Tesra_DeviceGroupInfo groups[128];
    std::memset(groups, 0, sizeof groups);
    // Passes the capacity in and takes the number of groups out; the loop checks against 128 again
    // so that it stays inside the array.
    int count = 128;
    if (CGlobalLogic::Instance()->getGroupList(groups, &count) > 0) {
        for (int i = 0; i < count && i < 128; ++i) {
            const QString name
                = groups[i].ID == 0 ? tr("Default Group") : RecordText::text(groups[i].Name, sizeof groups[i].Name);
            m_group->addItem(name, groups[i].ID);
        }
    }
    m_group->addItem(tr("All"), -1);
    // A remembered position beyond the new list falls back to the last entry, "All".
    m_group->setCurrentIndex(remembered >= 0 && remembered < m_group->count() ? remembered : m_group->count() - 1);
}

// Refreshing at each showing picks up groups that were added or renamed in the meantime.
void CBatchUpgradeWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    refreshGroups();
}

void CBatchUpgradeWidget::resizeEvent(QResizeEvent *event)
{
    CDropWidget::resizeEvent(event);
    setColumnWidths();
}

// Column 0 has a fixed width and the others share the rest in nineteenths (4+3+2+2+5+3). With a
// table 980 wide and no scaling, w is 950 and one share is 50, giving 200, 150, 100, 100, 250 and
// 120. The sum stays 30 below the table width, and the header stretches the last column over what
// is free.
void CBatchUpgradeWidget::setColumnWidths()
{
    const int w = m_table->width() - scaledPixels(30);
    m_table->setColumnWidth(0, scaledPixels(30));
    m_table->setColumnWidth(1, 4 * w / 19);
    m_table->setColumnWidth(2, 3 * w / 19);
    m_table->setColumnWidth(3, 2 * w / 19);
    m_table->setColumnWidth(4, 2 * w / 19);
    m_table->setColumnWidth(5, 5 * w / 19);
    m_table->setColumnWidth(6, 3 * w / 19 - scaledPixels(30));
}
