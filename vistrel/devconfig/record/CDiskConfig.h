// The disk management page (config id 36): every partition of every disk of
// the device in a table (kind, state, sizes, the span of its recordings) and
// the operations on the selected partition or its disk: set its kind (work,
// snapshot, read-only, redundant), format, recover, and split the disk into a
// record part and a snapshot part. Every operation is a save of the whole
// record with the operation block at its end filled in; every other byte goes
// back as the device gave it.
//
// The record holds 8 disk entries of 4 partitions each; larger counts in a
// record are read as 8 and 4. Operation results come through
// onUpdateSaveOpertionStorageInfoResult, after the base's own toast.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QModelIndex>

#include <cstddef>
#include <cstdint>

class QGridLayout;
class QStandardItemModel;
class QTableView;
class QToolButton;

// A time in the disk record: eight integers, two of which the page leaves alone.
struct STORAGE_TIME_INFO
{
    int32_t Year;
    int32_t Month; // 1 to 12
    int32_t Day;
    int32_t Reserved3;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved7;
};
static_assert(sizeof(STORAGE_TIME_INFO) == 32, "a disk record time is 32 bytes");

struct STORAGE_PARTITION_INFO
{
    int32_t Kind; // 0 read/write, 1 read-only, 3 redundant, 4 snapshot
    int32_t Reserved4;
    int32_t TotalSize; // megabytes
    int32_t FreeSize; // megabytes
    int32_t State; // 0 normal
    int32_t Reserved20;
    STORAGE_TIME_INFO StartTime; // first recording
    STORAGE_TIME_INFO EndTime; // last recording
    uint8_t Reserved88[72];
};
static_assert(sizeof(STORAGE_PARTITION_INFO) == 160, "a partition entry is 160 bytes");

struct STORAGE_DISK_INFO
{
    static constexpr int kPartitions = 4;
    int32_t DiskNumber; // 0-based, shown plus 1
    int32_t PartitionCount;
    uint8_t Reserved8[48];
    STORAGE_PARTITION_INFO Partitions[kPartitions];
};
static_assert(sizeof(STORAGE_DISK_INFO) == 696, "a disk entry is 696 bytes");

// Filled by the page before each operation; zero otherwise.
struct STORAGE_OPERATION_INFO
{
    enum { SetKind = 0, Recover = 1, Split = 2, Format = 3 };
    int32_t Operation;
    int32_t DiskIndex; // index of the disk entry, not the disk number
    int32_t PartitionIndex;
    int32_t NewKind;
    int32_t RecordSize; // megabytes, a split only
    int32_t SnapshotSize; // megabytes, a split only
    int32_t Reserved[2];
};
static_assert(sizeof(STORAGE_OPERATION_INFO) == 32, "the operation block is 32 bytes");

struct STORAGEDEVICEINFO_CONFIG
{
    static constexpr int kDisks = 8;
    uint8_t SnapshotFlag; // not 0: the device keeps snapshot disks
    uint8_t OperationsFlag; // not 0: the operations are offered
    uint8_t Reserved2[2];
    int32_t DiskCount;
    STORAGE_DISK_INFO Disks[kDisks];
    STORAGE_OPERATION_INFO Operation;
};
static_assert(sizeof(STORAGEDEVICEINFO_CONFIG) == 5608, "the disk record is 5608 bytes");
static_assert(offsetof(STORAGEDEVICEINFO_CONFIG, Disks) == 8, "disk entries at 8");
static_assert(offsetof(STORAGEDEVICEINFO_CONFIG, Operation) == 5576, "operation block at 5576");

class CDiskConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kDiskInfo;
    static constexpr int kLength = tesraconfig::kDiskInfoLength;
    enum Column { ColNumber, ColKind, ColState, ColTotal, ColFree, ColStart, ColEnd, ColumnCount };

    explicit CDiskConfig(QWidget *parent = nullptr);

    QTableView *tableView() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    int selectedDiskNumber() const { return m_selectedDiskNumber; }
    int selectedPartition() const { return m_selectedPartition; }
    int selectedDiskIndex() const { return m_selectedDiskIndex; }

    // "1023MB", "1.00GB": the table's size text of a number of megabytes.
    static QString sizeText(qint64 megabytes);
    // "yyyy-MM-dd hh:mm:ss" of a valid time, else the six numbers as stored.
    static QString timeText(const STORAGE_TIME_INFO &time);

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onClickedTableViewDisk(QModelIndex index);
    void onClickedBtnReadWriteDisk();
    void onClickedBtnSnapshotDisk();
    void onClickedBtnReadOnlyDisk();
    void onClickedBtnRedundantDisk();
    void onClickedBtnFormatDisk();
    void onClickedBtnRecoverDisk();
    void onClickedBtnPartitionDisk();
    void onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int nChannel, int nConfigType, int nResult);

Q_SIGNALS:
    void returnToMainPanel();
    void getConfigByRefush(int cmd, char *record, int length);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void fitColumns();
    bool hasSelection() const;
    // Asks the question, fills the operation block and saves.
    void runOperation(const QString &question, int operation, int newKind, bool format = false);
    void fillOperation(int operation, int partition, int newKind, int recordSize, int snapshotSize);

    QGridLayout *m_grid = nullptr;
    QTableView *m_table = nullptr;
    QToolButton *m_btnReadWrite = nullptr;
    QToolButton *m_btnSnapshot = nullptr;
    QToolButton *m_btnReadOnly = nullptr;
    QToolButton *m_btnRedundant = nullptr;
    QToolButton *m_btnFormat = nullptr;
    QToolButton *m_btnRecover = nullptr;
    QToolButton *m_btnPartition = nullptr;
    QToolButton *m_btnCancel = nullptr;

    STORAGEDEVICEINFO_CONFIG *m_record = nullptr;
    QStandardItemModel *m_model = nullptr;
    int m_selectedDiskNumber = -1;
    int m_selectedPartition = -1;
    int m_selectedDiskIndex = -1;
};
