/*
 * Shows the disks and partitions of a device in a table and turns a clicked row plus a button into
 * one operation saved to the device. onUpdateConfig rebuilds the rows from the received record and
 * drops the selection; a click on a partition row stores three members that hasSelection checks
 * before an operation goes on. After a confirmation, fillOperation writes the operation block into
 * the shared m_record and onSaveConfig sends it. The answer arrives in
 * onUpdateSaveOpertionStorageInfoResult, which requests the record again on success and reboots
 * the device on result -100.
 */
#include "CDiskConfig.h"

#include "CDiskPartitionWidget.h"
#include "core/CGlobalLogic.h"
#include "core/VistrelLog.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Kept on the first cell of a row: the index of its entry in Disks, or -1 for the summary row.
constexpr int kDiskIndexRole = Qt::UserRole + 1;

const int kFirstWidths[CDiskConfig::ColumnCount] = { 60, 80, 80, 70, 70, 130, 130 };

// Indexed by Column, so the order must follow that enum. QT_TRANSLATE_NOOP only marks the texts;
// the constructor translates them with tr().
const char *const kHeaders[CDiskConfig::ColumnCount] = {
    QT_TRANSLATE_NOOP("CDiskConfig", "No."),
    QT_TRANSLATE_NOOP("CDiskConfig", "Type"),
    QT_TRANSLATE_NOOP("CDiskConfig", "Status"),
    QT_TRANSLATE_NOOP("CDiskConfig", "Total Size"),
    QT_TRANSLATE_NOOP("CDiskConfig", "Free Size"),
    QT_TRANSLATE_NOOP("CDiskConfig", "Record StartTime"),
    QT_TRANSLATE_NOOP("CDiskConfig", "Record EndTime"),
};

QString kindText(int kind)
{
    switch (kind) {
    case 0:
        return CDiskConfig::tr("Read/Write");
    case 1:
        return CDiskConfig::tr("Read Only");
    case 3:
        return CDiskConfig::tr("Redundant");
    case 4:
        return CDiskConfig::tr("Snapshot");
    default:
        return CDiskConfig::tr("Unknown");
    }
}

// The item has no owner until appendRow hands it to the model. Editing is off, so a double click
// cannot change the text that onClickedTableViewDisk parses.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Counts as the record can hold them: a device may announce more.
int diskCount(const STORAGEDEVICEINFO_CONFIG &record)
{
    return std::clamp<int>(record.DiskCount, 0, STORAGEDEVICEINFO_CONFIG::kDisks);
}

// Keeps loops inside Partitions: a count of 9 is read as 4 and -1 as 0.
int partitionCount(const STORAGE_DISK_INFO &disk)
{
    return std::clamp<int>(disk.PartitionCount, 0, STORAGE_DISK_INFO::kPartitions);
}

} // namespace

CDiskConfig::CDiskConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDiskConfig"));
    m_selectedDiskNumber = -1;
    m_selectedPartition = -1;
    m_selectedDiskIndex = -1;
    setConfigBuffer(kConfigId, &m_record, kLength);
    buildForm();

    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    connect(m_btnCancel, &QToolButton::clicked, this, &CDiskConfig::returnToMainPanel);

    m_model = new QStandardItemModel(this);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    connect(m_table, &QTableView::clicked, this, &CDiskConfig::onClickedTableViewDisk);
    QStringList headers;
    for (const char *header : kHeaders)
        headers << tr(header);
    m_model->setHorizontalHeaderLabels(headers);
    m_table->setModel(m_model);
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, kFirstWidths[column]);

    connect(m_btnReadWrite, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadWriteDisk);
    connect(m_btnSnapshot, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnSnapshotDisk);
    connect(m_btnReadOnly, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadOnlyDisk);
    connect(m_btnRedundant, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRedundantDisk);
    connect(m_btnFormat, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnFormatDisk);
    connect(m_btnRecover, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRecoverDisk);
    connect(m_btnPartition, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnPartitionDisk);
    for (QToolButton *button : { m_btnReadWrite, m_btnSnapshot, m_btnReadOnly, m_btnRedundant, m_btnFormat,
             m_btnRecover, m_btnPartition, m_btnCancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));
}

void CDiskConfig::buildForm()
{
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    m_grid->setHorizontalSpacing(scaledPixels(15));
    m_grid->setVerticalSpacing(scaledPixels(15));

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDisk"));
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_table->setMinimumSize(600, 300);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Spans rows 0 to 7: seven button rows plus the stretching spacer in row 7, which pushes
    // Cancel to row 8 at the bottom.
    m_grid->addWidget(m_table, 0, 0, 8, 1);

    auto button = [this](const char *name, const QString &text, int width) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(width), scaledPixels(25));
        return b;
    };
    m_btnReadWrite = button("toolButtonRWDisk", tr("R/W Disk"), 130);
    m_btnSnapshot = button("toolButtonSnapshotDisk", tr("Snapshot Disk"), 130);
    m_btnReadOnly = button("toolButtonReadOnlyDisk", tr("Read Only Disk"), 130);
    m_btnRedundant = button("toolButtonRedundantDisk", tr("Redundant Disk"), 130);
    m_btnFormat = button("toolButtonFormat", tr("Format"), 130);
    m_btnRecover = button("toolButtonRecover", tr("Recover"), 130);
    m_btnPartition = button("toolButtonPartition", tr("Partition"), 130);
    m_btnCancel = button("toolButtonCancel", tr("Cancel"), 75);
    int row = 0;
    for (QToolButton *b :
        { m_btnReadWrite, m_btnSnapshot, m_btnReadOnly, m_btnRedundant, m_btnFormat, m_btnRecover, m_btnPartition })
        m_grid->addWidget(b, row++, 1, 1, 2);
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 1, 1, 2);
    m_grid->addWidget(m_btnCancel, 8, 2);
}

QString CDiskConfig::sizeText(qint64 megabytes)
{
    if (megabytes >= 1024)
        return QString::asprintf("%0.2fGB", double(megabytes) / 1024.0);
    return QStringLiteral("%1MB").arg(megabytes);
}

QString CDiskConfig::timeText(const STORAGE_TIME_INFO &time)
{
    const QDate date(time.Year, time.Month, time.Day);
    const QTime clock(time.Hour, time.Minute, time.Second);
    // An all-zero time has no valid date, so it takes the fallback and shows 0000-00-00 00:00:00
    // instead of an empty cell.
    if (date.isValid() && clock.isValid())
        return QDateTime(date, clock).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QString::asprintf(
        "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second);
}

void CDiskConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update StorageInfo";
    for (QWidget *widget : { static_cast<QWidget *>(m_table), static_cast<QWidget *>(m_btnReadWrite),
             static_cast<QWidget *>(m_btnSnapshot), static_cast<QWidget *>(m_btnReadOnly),
             static_cast<QWidget *>(m_btnRedundant), static_cast<QWidget *>(m_btnFormat),
             static_cast<QWidget *>(m_btnRecover), static_cast<QWidget *>(m_btnPartition) })
        widget->setEnabled(nResult != 0);

    // The table is built from a copy: the buffer is the library's to write
    // into again.
    const auto record = std::make_unique<STORAGEDEVICEINFO_CONFIG>();
    std::memcpy(record.get(), m_record, sizeof(STORAGEDEVICEINFO_CONFIG));

    // removeRows keeps the header labels, which clear() would drop.
    m_model->removeRows(0, m_model->rowCount());
    QList<QStandardItem *> summary;
    summary << cell(tr("All")) << cell(QStringLiteral("--"));
    // Empty cells for the remaining columns, so that item(0, ColTotal) and item(0, ColFree) exist
    // when the sums are written after the loop.
    for (int column = ColState; column < ColumnCount; ++column)
        summary << cell(QString());
    summary.first()->setData(-1, kDiskIndexRole);
    m_model->appendRow(summary);

    // Sums of megabytes; 64 bits so that no record can overflow them.
    qint64 total = 0;
    qint64 free = 0;
    for (int i = 0; i < diskCount(*record); ++i) {
        const STORAGE_DISK_INFO &disk = record->Disks[i];
        for (int j = 0; j < partitionCount(disk); ++j) {
            const STORAGE_PARTITION_INFO &partition = disk.Partitions[j];
            // The skipped entry adds no row and no size, but j still counts it: if the first of
            // two entries is skipped, the other is shown as 1-2 on disk number 0.
            if (partition.Kind > 4)
                continue;
            QList<QStandardItem *> row;
            // Shows both numbers from 1: disk number 0 and j 1 give 1-2. The qint64 cast keeps the
            // +1 from overflowing at the largest 32-bit disk number. onClickedTableViewDisk parses
            // this text back, so both must change together.
            row << cell(QStringLiteral("%1-%2").arg(qint64(disk.DiskNumber) + 1).arg(j + 1));
            row.first()->setData(i, kDiskIndexRole);
            row << cell(kindText(partition.Kind));
            row << cell(partition.State == 0 ? tr("Normal") : tr("Error"));
            row << cell(sizeText(partition.TotalSize));
            row << cell(sizeText(partition.FreeSize));
            row << cell(timeText(partition.StartTime));
            row << cell(timeText(partition.EndTime));
            total += partition.TotalSize;
            free += partition.FreeSize;
            m_model->appendRow(row);
        }
    }
    m_model->item(0, ColTotal)->setText(sizeText(total));
    m_model->item(0, ColFree)->setText(sizeText(free));

    // The old selection could point at a different disk in the new rows, so an operation after a
    // refresh needs a new click.
    m_selectedDiskNumber = -1;
    m_selectedPartition = -1;
    m_selectedDiskIndex = -1;

    // SnapshotFlag 0 takes the snapshot button out of view, while OperationsFlag 0 leaves buttons
    // in place but greyed out.
    m_btnSnapshot->setVisible(record->SnapshotFlag != 0);
    for (QToolButton *b :
        { m_btnReadWrite, m_btnSnapshot, m_btnReadOnly, m_btnRedundant, m_btnFormat, m_btnRecover, m_btnPartition })
        b->setEnabled(record->OperationsFlag != 0);

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CDiskConfig::onSaveConfig()
{
    CConfigPageBase::onSaveConfig();
}

void CDiskConfig::onClickedTableViewDisk(QModelIndex index)
{
    if (!index.isValid())
        return;
    const QModelIndex first = index.sibling(index.row(), ColNumber);
    const QStringList parts = first.data(Qt::DisplayRole).toString().split(QLatin1Char('-'));
    bool diskOk = false;
    bool partitionOk = false;
    // 3-2 gives disk number 2 and partition 1. The summary text All has no dash and yields one
    // part; a disk number of -3 shows as -2-1 and yields three. Both clear the selection.
    const int disk = parts.size() == 2 ? parts.at(0).toInt(&diskOk) : 0;
    const int partition = parts.size() == 2 ? parts.at(1).toInt(&partitionOk) : 0;
    if (diskOk && partitionOk && disk >= 1 && partition >= 1) {
        m_selectedDiskNumber = disk - 1;
        m_selectedPartition = partition - 1;
        // Taken from the role, not from the text: entry 0 may carry disk number 2 and show as 3-1,
        // yet operations address it as 0.
        m_selectedDiskIndex = first.data(kDiskIndexRole).toInt();
    } else {
        m_selectedDiskNumber = -1;
        m_selectedPartition = -1;
        m_selectedDiskIndex = -1;
    }
}

// Returns false after telling the user, so callers only need to leave. It has to come before any
// use of m_selectedDiskIndex, as -1 is no valid index into Disks.
bool CDiskConfig::hasSelection() const
{
    if (m_selectedDiskNumber == -1 || m_selectedPartition == -1 || m_selectedDiskIndex == -1) {
        showFancyMessage(tr("Please select a storage!"));
        return false;
    }
    return true;
}

// Writes into the live record that onSaveConfig sends. Takes the disk from m_selectedDiskIndex, so
// the callers check hasSelection first.
void CDiskConfig::fillOperation(int operation, int partition, int newKind, int recordSize, int snapshotSize)
{
    STORAGE_OPERATION_INFO &block = m_record->Operation;
    std::memset(&block, 0, sizeof block);
    block.Operation = operation;
    block.DiskIndex = m_selectedDiskIndex;
    block.PartitionIndex = partition;
    block.NewKind = newKind;
    block.RecordSize = recordSize;
    block.SnapshotSize = snapshotSize;
}

// Common path of the kind, format and recover buttons. The record is touched only after the
// question returns 0; any other answer leaves it unchanged.
void CDiskConfig::runOperation(const QString &question, int operation, int newKind, bool format)
{
    if (!hasSelection())
        return;
    if (CMessageBox::question(
            QApplication::activeWindow(), tr("Prompt"), question, tr("Yes"), tr("No"), QString(), 0, -1)
        != 0)
        return;
    fillOperation(operation, m_selectedPartition, newKind, 0, 0);
    if (format)
        showFancyMessage(tr("During formatting, please be patient and do not perform other operations"));
    onSaveConfig();
}

void CDiskConfig::onClickedBtnReadWriteDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Work Disk ,can be read or written"),
        STORAGE_OPERATION_INFO::SetKind, 0);
}

void CDiskConfig::onClickedBtnSnapshotDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You "
                    "Sure to Execute?"),
        STORAGE_OPERATION_INFO::SetKind, 4);
}

// Kind 1 also blocks a later split: one read-only partition is enough for
// onClickedBtnPartitionDisk to refuse the whole disk.
void CDiskConfig::onClickedBtnReadOnlyDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment Read Only, All the Video Record will not be "
                    "Covered, Are You Sure to Execute?"),
        STORAGE_OPERATION_INFO::SetKind, 1);
}

void CDiskConfig::onClickedBtnRedundantDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are "
                    "You Sure to Execute?"),
        STORAGE_OPERATION_INFO::SetKind, 3);
}

// The kind argument 0 only fills NewKind; the true flag adds the notice asking for patience.
// Result -100 later picks its message from the Format value stored here.
void CDiskConfig::onClickedBtnFormatDisk()
{
    runOperation(tr("This Operation Will Clear All Video Record In the Storage Equipment, Click OK to Continue, Click "
                    "Cancel to Suspend"),
        STORAGE_OPERATION_INFO::Format, 0, true);
}

void CDiskConfig::onClickedBtnRecoverDisk()
{
    runOperation(tr("Are You Sure to Execute?"), STORAGE_OPERATION_INFO::Recover, 0);
}

// Splits the whole disk of the selected partition. It has its own path instead of runOperation
// because the sizes come from a dialog before the confirmation.
void CDiskConfig::onClickedBtnPartitionDisk()
{
    if (!hasSelection())
        return;
    const STORAGE_DISK_INFO &disk = m_record->Disks[m_selectedDiskIndex];
    const int count = partitionCount(disk);
    // Starts with the selected partition, within the array bound, then the loop adds the counted
    // ones; a single read-only entry stops the split.
    bool readOnly
        = m_selectedPartition < STORAGE_DISK_INFO::kPartitions && disk.Partitions[m_selectedPartition].Kind == 1;
    for (int j = 0; j < count; ++j)
        readOnly = readOnly || disk.Partitions[j].Kind == 1;
    if (readOnly) {
        showFancyMessage(tr("Just read the disk can not be partitioned"));
        return;
    }
    // Kinds other than 4 count as record space. With a kind 0 partition of 300000 and a kind 4
    // partition of 100000 the dialog opens with 300000 and 100000 out of 400000.
    qint64 recordPart = 0;
    qint64 snapshotPart = 0;
    for (int j = 0; j < count; ++j) {
        if (disk.Partitions[j].Kind != 4)
            recordPart += disk.Partitions[j].TotalSize;
        else
            snapshotPart = disk.Partitions[j].TotalSize;
    }

    // The dialog works in 32-bit megabytes like the record.
    const auto fit = [](qint64 v) { return int(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); };
    // The three sizes must be set before exec, because showEvent copies them into the fields.
    CDiskPartitionWidget dialog(nullptr);
    dialog.m_total = fit(recordPart + snapshotPart);
    dialog.m_recordSize = fit(recordPart);
    dialog.m_snapshotSize = fit(snapshotPart);
    if (dialog.exec() != 1)
        return;
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are You Sure to Execute?"), tr("Yes"),
            tr("No"), QString(), 0, -1)
        != 0)
        return;
    // The dialog keeps the edited sizes in the same members it was given. PartitionIndex is 0
    // because the split concerns the disk as a whole.
    fillOperation(STORAGE_OPERATION_INFO::Split, 0, 0, dialog.m_recordSize, dialog.m_snapshotSize);
    onSaveConfig();
}

void CDiskConfig::onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int, int nConfigType, int nResult)
{
    if (lDeviceID != g_configLogin || nConfigType != configId())
        return;
    // A save answered 0 did not go through (the library's "Unknown Error"):
    // only a positive result is a success worth reading the disks again for.
    if (nResult > 0) {
        showFancyMessage(tr("Save success"));
        Q_EMIT getConfigByRefush(kConfigId, configBuffer(), kLength);
    } else if (nResult == -100) {
        // Relies on the block still holding what fillOperation wrote before the save; the result
        // itself does not say which operation it answers.
        switch (m_record->Operation.Operation) {
        case STORAGE_OPERATION_INFO::Split:
            showFancyMessage(tr("Partition success,Need to reboot!"));
            break;
        case STORAGE_OPERATION_INFO::Format:
            showFancyMessage(tr("Format has finished!"));
            break;
        default:
            showFancyMessage(tr("Save success!"));
            break;
        }
        // Reached for each of the three messages above, so result -100 reboots the device whatever
        // the operation was.
        CGlobalLogic::Instance()->rebootDevice(lDeviceID);
    } else if (nResult == -15) {
        showFancyMessage(tr("No power"));
    } else if (nResult == -4) {
        showFancyMessage(tr("Timeout"));
    } else {
        showFancyMessage(tr("Save config failed!"));
    }
}

// A table 800 wide gets five columns of 80, a start column of 200 and an end column of 800 - 400 -
// 200 - 2 = 198. The last column absorbs the remainders of the integer divisions, and the 2 keeps
// the sum below the table width.
void CDiskConfig::fitColumns()
{
    const int w = m_table->width();
    for (int column = ColNumber; column <= ColFree; ++column)
        m_table->setColumnWidth(column, w / 10);
    m_table->setColumnWidth(ColStart, w / 4);
    m_table->setColumnWidth(ColEnd, w - 5 * (w / 10) - w / 4 - 2);
}

void CDiskConfig::resizeEvent(QResizeEvent *event)
{
    fitColumns();
    CConfigPageBase::resizeEvent(event);
}
