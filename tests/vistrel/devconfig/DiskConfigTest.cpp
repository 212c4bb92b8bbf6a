// The disk management page in the configuration window and its partition
// dialog: the table built from the disk record (summary row, kinds, sizes,
// times, disk numbers against entry indices, counts beyond the record's room),
// the operation block each button sends and nothing else, the refusals, the
// split through the dialog, the toasts of the results and the restart after
// a format, the column widths; the dialog's fields that always add up to the
// disk; the restart page that only shows an empty dialog.
#include "ConfigFrameTestSupport.h"

#include "SetvaneDiskRecord.h"
#include "devconfig/maintenance/CRebootDevcie.h"
#include "devconfig/record/CDiskConfig.h"
#include "devconfig/record/CDiskPartitionWidget.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

namespace {

using setvane::DiskRecord;
constexpr int kLength = CDiskConfig::kLength;

// One partition as the device stores it. Kinds used here are 0 read/write, 1 read only, 3
// redundant and 4 snapshot. Sizes are in MB, state 0 shows as Normal, and the times run year,
// month, day, hour, minute, second.
struct Part
{
    int kind;
    int total;
    int free = 0;
    int state = 0;
    std::array<int, 6> start {};
    std::array<int, 6> end {};
};

// The number is the device's own and gives the first half of the row label. The position in the
// vector is the entry index, which is what an operation sends. The two differ on purpose in most
// tests.
struct Disk
{
    int number;
    std::vector<Part> parts;
};

// A disk record of the given disks, both flags on. Every byte the page does
// not read carries a pattern, so a byte written by mistake shows in a diff.
QByteArray diskRecord(const std::vector<Disk> &disks, uint8_t snapshotFlag = 1, uint8_t operationsFlag = 1)
{
    RecordBuilder b(kLength);
    // The pattern stops short of the operation block, so that the block can be checked for exact
    // values. For example byte 0 holds 5 and byte 20 holds 265 modulo 256, which is 9.
    for (int i = 0; i < DiskRecord::kOperation; ++i)
        b.byte(i, uint8_t(i * 13 + 5));
    // Written after the pattern, which would otherwise overwrite the flags.
    b.byte(DiskRecord::kSnapshotFlag, snapshotFlag).byte(DiskRecord::kOperationsFlag, operationsFlag);
    // The count is stored as given, while the loop below stops at the room the record has, so a
    // longer list cannot write past the disk table.
    b.i32(DiskRecord::kDiskCount, int(disks.size()));
    for (int i = 0; i < int(disks.size()) && i < DiskRecord::kDisks; ++i) {
        b.i32(DiskRecord::Disk(i) + DiskRecord::kDiskNumber, disks[size_t(i)].number);
        b.i32(DiskRecord::Disk(i) + DiskRecord::kPartitionCount, int(disks[size_t(i)].parts.size()));
        for (int j = 0; j < int(disks[size_t(i)].parts.size()) && j < DiskRecord::kPartitions; ++j) {
            const Part &p = disks[size_t(i)].parts[size_t(j)];
            const int at = DiskRecord::Partition(i, j);
            b.i32(at + DiskRecord::kKind, p.kind).i32(at + DiskRecord::kTotal, p.total);
            b.i32(at + DiskRecord::kFree, p.free).i32(at + DiskRecord::kState, p.state);
            // Offset 12 between day and hour is skipped and keeps the pattern, so a page that took
            // it for the hour would show a wrong time.
            const int slots[6] = { 0, 4, 8, 16, 20, 24 };
            for (int k = 0; k < 6; ++k) {
                b.i32(at + DiskRecord::kStart + slots[k], p.start[size_t(k)]);
                b.i32(at + DiskRecord::kEnd + slots[k], p.end[size_t(k)]);
            }
        }
    }
    return b.bytes();
}

// Stops a WhenShown watch that has not fired (one that fired deletes itself).
void disarm(const QPointer<QTimer> &watch)
{
    // The pointer is null once the watch has deleted itself, so a second call does nothing.
    if (watch && watch->isActive())
        delete watch.data();
}

int32_t int32At(const QByteArray &record, int offset)
{
    return DiskRecord::Get(record.constData(), offset);
}

// Disk number 2 stored first (a work and a snapshot partition), then disk
// number 0 (a redundant one).
QByteArray twoDisks()
{
    return diskRecord({ { 2, { { 0, 3000, 100 }, { 4, 2000, 50 } } }, { 0, { { 3, 8000, 7000 } } } });
}

// Drives the page without a device: calls to the library are recorded, answerLast() supplies the
// answer to a read and result() emits the answer to a save. A test opens the page with a record it
// built, clicks rows and buttons, then inspects the recorded saves and reads. The record last
// opened stays in received, both as the base for comparing what was sent and as the answer to
// later reads.
class DiskConfigTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
    }

    // Binds a new device, opens the page and answers its read.
    void open(const QByteArray &record)
    {
        // A new login for each call, so a test can open the page repeatedly without state left
        // over from the previous device.
        ++login;
        device(int(login), 0, 0, 4);
        pick(login, -1);
        // Picking the device asks for its abilities (config 0), and this read is answered before
        // the page is opened.
        ASSERT_TRUE(answerLast(0, QByteArray(Tesra_DeviceAbility::kSize, '\0')));
        window->onFunctionSelected(30);
        page = qobject_cast<CDiskConfig *>(window->pageOf(30));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        ASSERT_TRUE(answerLast(CDiskConfig::kConfigId, record));
        ASSERT_TRUE(page->isEnabled());
        // expectBlock() compares the sent record with this one, so it must be the record the page
        // really holds.
        received = record;
    }

    QString text(int row, int column) const { return page->model()->index(row, column).data().toString(); }
    QStringList row(int r) const
    {
        QStringList texts;
        for (int c = 0; c < CDiskConfig::ColumnCount; ++c)
            texts << text(r, c);
        return texts;
    }
    // A missing label is recorded as a failure but does not stop the test, and the -1 gives an
    // invalid index.
    int rowOf(const QString &number) const
    {
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            if (text(r, 0) == number)
                return r;
        }
        ADD_FAILURE() << number.toStdString();
        return -1;
    }
    // A mouse click on a cell of the row ("All" or "d-p").
    void click(const QString &number, int column = 2)
    {
        QTableView *table = page->tableView();
        const QModelIndex index = page->model()->index(rowOf(number), column);
        // visualRect() is relative to the viewport, so a row further down must be scrolled into
        // view or the click would miss it.
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }
    QToolButton *button(const QString &label) const
    {
        // Finds hidden buttons too, which the check of the hidden snapshot button needs. Callers
        // use the result unchecked, so the label has to exist.
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == label)
                return b;
        }
        ADD_FAILURE() << label.toStdString();
        return nullptr;
    }
    // Clicks an operation button and answers its question (when one comes).
    QString operate(const QString &label, bool yes = true)
    {
        QString asked;
        // Armed before the click, since a modal question would block there. An empty return value
        // means that no question came, which several tests rely on.
        QPointer<QTimer> watch = WhenShown<CMessageBox>([&](CMessageBox *box) {
            asked = box->text();
            box->buttons().at(yes ? 0 : 1)->click();
        });
        button(label)->click();
        // The watch writes to the local variable asked by reference, so it must be gone before
        // this method returns.
        disarm(watch);
        return asked;
    }
    // Counts since the start of the recording, so tests compare it with a value taken before the
    // step they check.
    int diskReads() const
    {
        int n = 0;
        for (const ExportCall &r : reads())
            n += r.args.at(2) == CDiskConfig::kConfigId ? 1 : 0;
        return n;
    }
    static QByteArray savedRecord()
    {
        // There must be at least one save. The bytes are copied into the returned array, because
        // this local copy of the call ends with the method.
        const ExportCall save = saves().back();
        return QByteArray(reinterpret_cast<const char *>(save.bytes.data()), int(save.bytes.size()));
    }
    // The sent record differs from the one read only in the operation block,
    // which holds these six values.
    void expectBlock(const QByteArray &sent, std::array<int, 6> fields) const
    {
        ASSERT_EQ(sent.size(), kLength);
        // Thanks to the pattern, nearly any stray write in front of the block shows up here as a
        // changed offset.
        for (int offset : changedOffsets(received, sent))
            EXPECT_GE(offset, DiskRecord::kOperation) << offset;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(int32At(sent, DiskRecord::kOperation + 4 * k), fields[size_t(k)]) << "field " << k;
        // The six values fill 24 bytes of the block. The remaining 8 must go out as zero.
        EXPECT_EQ(sent.mid(DiskRecord::kOperation + 24, 8), QByteArray(8, '\0'));
    }
    // The device's answer to the last save.
    void result(int code, long device = -1, int channel = -1)
    {
        // A negative device stands for the one bound by the last open(). Passing another login
        // imitates an answer meant for a different device.
        Q_EMIT facade->deviceConfigSaved(device < 0 ? login : device, channel, CDiskConfig::kConfigId, code);
    }

    long login = 0;
    CDiskConfig *page = nullptr;
    QByteArray received;
};

TEST_F(DiskConfigTest, TheTableListsEveryPartitionWithTheSumsFirst)
{
    const std::array<int, 6> zero {};
    // Covers the odd entries together: a size just under a gigabyte, an impossible date, an
    // unlisted kind between listed ones, and an unknown kind that is still listed.
    open(diskRecord({
        { 2,
            { { 0, 1023, 1024, 0, zero, { 2020, 2, 30, 10, 5, 0 } }, // disk number 2, stored first
                { 2, 1536, 0, 7, { 2026, 3, 4, 5, 6, 7 }, { 2026, 3, 4, 23, 59, 59 } },
                { 5, 9000, 9000 }, // kind 5: not listed, not counted
                { -1, 1024, 512 } } },
        { 0, { { 4, 2048, 1000 } } },
    }));
    ASSERT_EQ(page->model()->rowCount(), 5);
    // Totals are 1023 + 1536 + 1024 + 2048 = 5631 MB, which is 5.50 GB, and free space is 1024 + 0
    // + 512 + 1000 = 2536 MB, which is 2.48 GB. Counting the 9000 MB of kind 5 would break both.
    EXPECT_EQ(row(0), QStringList({ "All", "--", "", "5.50GB", "2.48GB", "", "" }));
    // 1023 stays in MB while 1024 turns into 1.00GB. The 30th of February is printed as stored, so
    // the times must not pass through a calendar type that rejects such dates.
    EXPECT_EQ(row(1),
        QStringList(
            { "3-1", "Read/Write", "Normal", "1023MB", "1.00GB", "0000-00-00 00:00:00", "2020-02-30 10:05:00" }));
    EXPECT_EQ(row(2),
        QStringList({ "3-2", "Unknown", "Error", "1.50GB", "0MB", "2026-03-04 05:06:07", "2026-03-04 23:59:59" }));
    // The label keeps the stored partition position, so the unlisted third partition leaves a gap
    // between "3-2" and "3-4". Renumbering the rows would make them point at the wrong partition.
    EXPECT_EQ(row(3).mid(0, 5), QStringList({ "3-4", "Unknown", "Normal", "1.00GB", "512MB" }));
    EXPECT_EQ(row(4).mid(0, 3), QStringList({ "1-1", "Snapshot", "Normal" }));
    // This role carries the entry index that operations send: 0 for disk number 2, 1 for disk
    // number 0, and -1 for the summary row, which stands for no disk.
    EXPECT_EQ(page->model()->item(1, 0)->data(Qt::UserRole + 1).toInt(), 0);
    EXPECT_EQ(page->model()->item(4, 0)->data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(page->model()->item(0, 0)->data(Qt::UserRole + 1).toInt(), -1);
    for (int c = 0; c < CDiskConfig::ColumnCount; ++c) {
        EXPECT_FALSE(page->model()->item(1, c)->isEditable());
        EXPECT_EQ(page->model()->item(1, c)->textAlignment(), Qt::AlignCenter);
    }
    EXPECT_FALSE(button("Snapshot Disk")->isHidden());
    EXPECT_TRUE(button("Format")->isEnabled());

    // No disks: the summary row alone; the flags hide and disable.
    window->onReturnMainPanel();
    // Leaving the page and opening it again makes it read anew, so the same device can answer with
    // a different record.
    window->onFunctionSelected(30);
    ASSERT_TRUE(answerLast(CDiskConfig::kConfigId, diskRecord({}, 0, 0)));
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(row(0), QStringList({ "All", "--", "", "0MB", "0MB", "", "" }));
    // The first flag decides whether the snapshot button is seen, the second whether the
    // operations can be pressed.
    EXPECT_TRUE(button("Snapshot Disk")->isHidden());
    for (const char *label :
        { "R/W Disk", "Snapshot Disk", "Read Only Disk", "Redundant Disk", "Format", "Recover", "Partition" })
        EXPECT_FALSE(button(label)->isEnabled()) << label;
    // Cancel is no disk operation, so the flag must not disable it.
    EXPECT_TRUE(button("Cancel")->isEnabled());
}

TEST_F(DiskConfigTest, CountsBeyondTheRecordStopAtItsEightDisksOfFourPartitions)
{
    std::vector<Disk> disks;
    for (int i = 0; i < 8; ++i)
        disks.push_back({ i, { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 } } });
    RecordBuilder b(diskRecord(disks));
    // Only the counts are inflated after a full record was built. A page that trusted them would
    // run past the end of the record.
    b.i32(DiskRecord::kDiskCount, 1000);
    for (int i = 0; i < 8; ++i)
        b.i32(DiskRecord::Disk(i) + DiskRecord::kPartitionCount, 1 << 20);
    open(b.bytes());
    ASSERT_EQ(page->model()->rowCount(), 1 + 32);
    EXPECT_EQ(text(32, 0), "8-4");
    // 8 disks of 4 partitions with 1 MB each give 32 MB, so every entry was counted exactly once.
    EXPECT_EQ(text(0, 3), "32MB");
}

TEST_F(DiskConfigTest, EachOperationSendsOnlyItsBlock)
{
    open(twoDisks());
    struct Case
    {
        const char *label;
        const char *row;
        std::array<int, 6> block; // operation, disk index, partition, kind, record, snapshot
    };
    // Operation 0 sets the kind given in the fourth field, 1 recovers and 3 formats. "3-2" becomes
    // entry 0, partition 1, since disk number 2 is stored first, and "1-1" becomes entry 1,
    // partition 0.
    const Case cases[] = {
        { "R/W Disk", "3-2", { 0, 0, 1, 0, 0, 0 } },
        { "Snapshot Disk", "3-1", { 0, 0, 0, 4, 0, 0 } },
        { "Read Only Disk", "1-1", { 0, 1, 0, 1, 0, 0 } },
        { "Redundant Disk", "3-1", { 0, 0, 0, 3, 0, 0 } },
        { "Format", "1-1", { 3, 1, 0, 0, 0, 0 } },
        { "Recover", "3-2", { 1, 0, 1, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        click(c.row);
        ASSERT_EQ(page->selectedDiskIndex(), c.block[1]);
        // "No" sends nothing and keeps the selection.
        const size_t before = saves().size();
        // The text returned proves that the question was really put, so the missing save is due to
        // the "No".
        EXPECT_FALSE(operate(c.label, false).isEmpty());
        EXPECT_EQ(saves().size(), before);
        EXPECT_EQ(page->selectedPartition(), c.block[2]);

        const QString asked = operate(c.label);
        ASSERT_EQ(saves().size(), before + 1);
        EXPECT_EQ(saves().back().args.at(2), CDiskConfig::kConfigId);
        expectBlock(savedRecord(), c.block);
        // The page stays locked from the save until its result, and on success until the disks
        // have been read again.
        EXPECT_FALSE(page->isEnabled());
        if (QLatin1String(c.label) == QLatin1String("Format")) {
            EXPECT_EQ(toast(), "During formatting, please be patient and do not perform other operations");
            EXPECT_EQ(asked,
                "This Operation Will Clear All Video Record In the Storage Equipment, Click OK to Continue, Click "
                "Cancel to Suspend");
        }
        // Done: the page reads the disks again and the selection is gone.
        const int readsBefore = diskReads();
        result(1);
        EXPECT_EQ(toast(), "Save success");
        ASSERT_EQ(diskReads(), readsBefore + 1);
        // Answering the read unlocks the page and rebuilds the table, which the next case needs
        // for its click.
        ASSERT_TRUE(answerLast(CDiskConfig::kConfigId, received));
        EXPECT_EQ(page->selectedDiskIndex(), -1);
        EXPECT_TRUE(page->isEnabled());
    }
}

TEST_F(DiskConfigTest, AnOperationWithoutAPartitionRowIsRefused)
{
    open(twoDisks());
    // The first pass has nothing selected. The second picks a partition and then the summary row,
    // which must drop the earlier selection and not leave "3-1" as the target.
    for (bool summary : { false, true }) {
        if (summary) {
            click("3-1");
            click("All");
        }
        EXPECT_EQ(page->selectedDiskNumber(), -1);
        for (const char *label : { "Format", "Partition", "R/W Disk" }) {
            // Cleared so that the toast seen belongs to this label and not to the one before.
            FancyMessageBox::instance()->clear();
            EXPECT_TRUE(operate(label).isEmpty()) << label;
            EXPECT_EQ(toast(), "Please select a storage!") << label;
        }
    }
    EXPECT_TRUE(saves().empty());
}

TEST_F(DiskConfigTest, ASplitAsksTheSizesAndSendsThem)
{
    // 1000 MB work and 500 MB snapshot: the dialog shows them and the total;
    // a cancel sends nothing.
    open(diskRecord({ { 4, { { 0, 1000 }, { 4, 500 } } } }));
    click("5-2");
    QStringList shown;
    int total = 0;
    // The dialog is examined from inside the watch, because a modal dialog would keep the click
    // below from returning.
    QPointer<QTimer> watch = WhenShown<CDiskPartitionWidget>([&](CDiskPartitionWidget *dialog) {
        shown << dialog->recordEdit()->text() << dialog->snapshotEdit()->text();
        total = dialog->m_total;
        for (QToolButton *b : dialog->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == "Cancel")
                b->click();
        }
    });
    button("Partition")->click();
    disarm(watch);
    EXPECT_EQ(shown, QStringList({ "1000", "500" }));
    EXPECT_EQ(total, 1500);
    EXPECT_TRUE(saves().empty());

    // Record part: every partition but the snapshot one; the operator moves
    // the border, confirms, and the split goes out with partition 0.
    open(diskRecord({ { 7, { { 0, 9 } } }, { 1, { { 0, 3000 }, { 3, 1000 }, { 4, 2000 } } } }));
    // Disk number 1 is stored second. Its record part starts as 3000 + 1000 = 4000 MB beside 2000
    // MB of snapshot, so the total is 6000.
    click("2-2");
    watch = WhenShown<CDiskPartitionWidget>([&](CDiskPartitionWidget *dialog) {
        total = dialog->m_total;
        dialog->recordEdit()->selectAll();
        QTest::keyClicks(dialog->recordEdit(), "2500");
        for (QToolButton *b : dialog->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == "OK")
                b->click();
        }
    });
    // Two windows follow each other: the watch above serves the size dialog, and the one armed
    // inside operate() answers the question after it.
    EXPECT_EQ(operate("Partition"), "Are You Sure to Execute?");
    disarm(watch);
    EXPECT_EQ(total, 6000);
    ASSERT_EQ(saves().size(), 1u);
    // Operation 2 is the split. The clicked row was partition 1, yet 0 is sent because the split
    // concerns the whole disk. Of 6000 MB, 2500 for recording leave 3500 for snapshots.
    expectBlock(savedRecord(), { 2, 1, 0, 0, 2500, 3500 });
}

TEST_F(DiskConfigTest, ADiskWithAReadOnlyPartitionIsNotSplit)
{
    // The read-only partition is the third one while the first is clicked, so the refusal has to
    // come from looking at the whole disk and not just at the selected row.
    open(diskRecord({ { 0, { { 0, 4096 }, { 4, 4096 }, { 1, 4096 } } } }));
    bool opened = false;
    QPointer<QTimer> watch = WhenShown<CDiskPartitionWidget>([&](CDiskPartitionWidget *dialog) {
        // Should the dialog open after all, it is closed at once, so the test fails instead of
        // hanging.
        opened = true;
        dialog->reject();
    });
    click("1-1");
    button("Partition")->click();
    disarm(watch);
    EXPECT_FALSE(opened);
    EXPECT_EQ(toast(), "Just read the disk can not be partitioned");
    EXPECT_TRUE(saves().empty());
}

TEST_F(DiskConfigTest, ResultsShowTheirToastAndARestartFollowsUnasked)
{
    struct Case
    {
        const char *label;
        int code;
        const char *toast;
        bool reads;
        bool reboots;
    };
    // Code -100 means done but a restart is needed, and its toast depends on the operation, so the
    // page has to remember which one it sent. A restart takes the place of the second read, and a
    // failure causes neither.
    const Case cases[] = {
        { "Format", -100, "Format has finished!", false, true },
        { "Partition", -100, "Partition success,Need to reboot!", false, true },
        { "Recover", -100, "Save success!", false, true },
        { "R/W Disk", -15, "No power", false, false },
        { "R/W Disk", -4, "Timeout", false, false },
        { "R/W Disk", -11, "Save config failed!", false, false },
        { "R/W Disk", 2, "Save success", true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.code));
        // A restart may take the device away: each case on a device of its own.
        open(diskRecord({ { 0, { { 0, 3000 }, { 4, 2000 } } } }));
        click("1-1");
        // Meant for the Partition case. For the others it does not fire and is disarmed below.
        QPointer<QTimer> dialogWatch
            = WhenShown<CDiskPartitionWidget>([](CDiskPartitionWidget *dialog) { dialog->accept(); });
        const size_t before = saves().size();
        operate(c.label);
        disarm(dialogWatch);
        ASSERT_EQ(saves().size(), before + 1);
        const int readsBefore = diskReads();
        const size_t reboots = CExportRecorder::CountOf("Tesra_Client_RebootDevice");
        bool asked = false;
        // An unexpected question would be noted and answered with "No", so it shows as a failure
        // and does not block the run.
        QPointer<QTimer> questionWatch = WhenShown<CMessageBox>([&](CMessageBox *box) {
            asked = true;
            box->buttons().at(1)->click();
        });
        result(c.code);
        // Gives posted events a chance to run, so a restart or question that was merely queued is
        // seen by the checks below.
        QApplication::processEvents();
        disarm(questionWatch);
        EXPECT_FALSE(asked);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(diskReads(), readsBefore + (c.reads ? 1 : 0));
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_RebootDevice"), reboots + (c.reboots ? 1 : 0));
        EXPECT_TRUE(page->isEnabled());
    }
}

TEST_F(DiskConfigTest, AnOperationAnsweredZeroFailsAndReadsNothing)
{
    open(twoDisks());
    click("3-1");
    operate("Recover");
    ASSERT_EQ(saves().size(), 1u);
    const int readsBefore = diskReads();
    // Zero lies on the failing side: 1 and 2 count as success in the other tests, while 0 is
    // reported as a failure and starts no read.
    result(0);
    EXPECT_EQ(toast(), "Save config failed!");
    EXPECT_EQ(diskReads(), readsBefore);
}

TEST_F(DiskConfigTest, OnlyTheBoundDevicesResultsCount)
{
    open(twoDisks());
    click("3-1");
    operate("Recover");
    const int readsBefore = diskReads();
    // The page must stay as it was for a foreign login, otherwise another device's success would
    // end this device's pending operation.
    result(1, login + 100);
    EXPECT_EQ(diskReads(), readsBefore);
    EXPECT_NE(toast(), "Save success");
    // Another channel of the same device is the device's.
    result(1, login, 3);
    EXPECT_EQ(toast(), "Save success");
    EXPECT_EQ(diskReads(), readsBefore + 1);
}

TEST_F(DiskConfigTest, ColumnsStartAtTheirDesignWidthsAndThenShareTheTable)
{
    // This page is never shown, so no resize has replaced the initial widths yet.
    CDiskConfig fresh;
    const int first[] = { 60, 80, 80, 70, 70, 130, 130 };
    for (int c = 0; c < CDiskConfig::ColumnCount; ++c)
        EXPECT_EQ(fresh.tableView()->columnWidth(c), first[c]) << c;

    open(twoDisks());
    // Two widths check that the columns follow a resize, the odd one also that integer division is
    // made up for in the last column.
    for (int width : { 1200, 1037 }) {
        window->resize(width, 800);
        QApplication::processEvents();
        const int w = page->tableView()->width();
        // Ensures that the table has really been laid out, since the formulas could also hold by
        // chance at a meaningless width.
        ASSERT_GT(w, 600);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(page->tableView()->columnWidth(c), w / 10) << c;
        EXPECT_EQ(page->tableView()->columnWidth(5), w / 4);
        // The last column takes what is left, less 2 pixels. A table 1007 wide gives five columns
        // of 100, then 251, then 1007 - 500 - 251 - 2 = 254.
        EXPECT_EQ(page->tableView()->columnWidth(6), w - 5 * (w / 10) - w / 4 - 2);
    }
}

// Tests the dialog on its own, without the page. The sizes are set as members before show(),
// because the text fields take their content from them when the dialog appears. From then on
// typing in one field changes the other field and the members.
class DiskPartitionDialogTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        dialog = std::make_unique<CDiskPartitionWidget>(nullptr);
        dialog->m_total = 1500;
        dialog->m_recordSize = 1000;
        dialog->m_snapshotSize = 500;
        dialog->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base class takes down its own setup.
        dialog.reset();
        ConfigFrameTest::TearDown();
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        // With everything selected, the first key replaces the old text. The keys arrive one at a
        // time, so the dialog also handles each intermediate value, such as 2, 20 and 200 on the
        // way to 2000.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QString rec() const { return dialog->recordEdit()->text(); }
    QString snap() const { return dialog->snapshotEdit()->text(); }

    std::unique_ptr<CDiskPartitionWidget> dialog;
};

TEST_F(DiskPartitionDialogTest, TheTwoFieldsAlwaysAddUpToTheDisk)
{
    EXPECT_EQ(dialog->objectName(), "BoxDialog_CDiskPartitionWidget");
    EXPECT_EQ(dialog->windowTitle(), "Partiton");
    EXPECT_EQ(dialog->size(), QSize(380, 200));
    EXPECT_EQ(rec(), "1000");
    EXPECT_EQ(snap(), "500");
    struct Case
    {
        bool recordField;
        const char *typed;
        const char *recordText;
        const char *snapshotText;
        int record;
    };
    // The cases run on the same dialog, one after another, so each starts from the values the last
    // one left. Typing 700 for the snapshot gives 1500 - 700 = 800 for the record, and -5 is
    // raised to 0, which gives the record all 1500.
    const Case cases[] = {
        { true, "2000", "1500", "0", 1500 }, // above the total: both rewritten
        { true, "200", "200", "1300", 200 }, // the typed field kept as typed
        { true, "abc", "abc", "1500", 0 }, // not a number counts as 0
        { false, "-5", "1500", "0", 1500 },
        { false, "700", "800", "700", 800 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.recordField ? dialog->recordEdit() : dialog->snapshotEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(rec(), c.recordText);
        EXPECT_EQ(snap(), c.snapshotText);
        EXPECT_EQ(dialog->m_recordSize, c.record);
        // Whatever was typed, the two members must still share the full 1500, since these are the
        // sizes the page sends.
        EXPECT_EQ(dialog->m_snapshotSize, 1500 - c.record);
        EXPECT_EQ(dialog->m_total, 1500);
    }
}

TEST_F(DiskPartitionDialogTest, OkWantsAGigabyteOnEachSide)
{
    struct Case
    {
        int total;
        int record;
        const char *toast;
    };
    // A gigabyte is 1024 MB here: 2024 - 1024 = 1000 and 2047 - 1024 = 1023 are both refused,
    // while 2048 splits into two halves that just pass. In the first case both sides are too small
    // (1023 and 477), and the record message wins because that side is checked first.
    const Case cases[] = {
        { 1500, 1023, "Record partition size can not be less than 1G" },
        { 2024, 1024, "Snap partition size can not be less than 1G" },
        { 2047, 1024, "Snap partition size can not be less than 1G" },
        { 2048, 1024, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // Hiding and showing again makes the fields take the new sizes, and the reset result keeps
        // one case from passing on the outcome of another.
        dialog->hide();
        dialog->setResult(0);
        dialog->m_total = c.total;
        dialog->m_recordSize = c.record;
        dialog->m_snapshotSize = c.total - c.record;
        dialog->show();
        QApplication::processEvents();
        FancyMessageBox::instance()->clear();
        dialog->onBtnOK();
        EXPECT_EQ(toast(), c.toast ? QString::fromLatin1(c.toast) : QString());
        // A refusal must leave the dialog open with its result untouched, so the operator can
        // correct the sizes.
        EXPECT_EQ(dialog->result(), c.toast ? 0 : int(QDialog::Accepted));
        EXPECT_EQ(dialog->isVisible(), c.toast != nullptr);
    }
    // Cancel ends a modal run with 0.
    CDiskPartitionWidget modal(nullptr);
    modal.m_total = 4096;
    modal.m_recordSize = modal.m_snapshotSize = 2048;
    QPointer<QTimer> watch = WhenShown<CDiskPartitionWidget>([](CDiskPartitionWidget *d) {
        for (QToolButton *b : d->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == "Cancel")
                b->click();
        }
    });
    // The fixture's dialog has the same type as the one under test, so it must be off the screen
    // before exec() starts the event loop, or the watch could pick the wrong one.
    dialog->hide();
    EXPECT_EQ(modal.exec(), 0);
    disarm(watch);
}

TEST_F(ConfigFrameTest, TheRestartPageOnlyRunsAnEmptyDialog)
{
    CRebootDevcie page;
    EXPECT_EQ(page.configId(), 0);
    EXPECT_EQ(page.configBuffer(), nullptr);
    QSignalSpy reads(&page, &CConfigPageBase::getConfig);
    // Start values that an empty dialog cannot produce, so the checks below fail if no dialog came
    // up.
    int children = -1;
    QString title = QStringLiteral("unset");
    QPointer<QTimer> watch = WhenShown<QDialog>([&](QDialog *dialog) {
        children = int(dialog->findChildren<QWidget *>().size());
        title = dialog->windowTitle();
        dialog->reject();
    });
    // The dialog has to open and close within this call, because the watch is removed right after
    // it.
    page.show();
    disarm(watch);
    EXPECT_EQ(children, 0);
    EXPECT_TRUE(title.isEmpty());
    // Without a config id or buffer there is nothing to read, and a page that asked anyway could
    // stay disabled waiting for the answer.
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_TRUE(page.isEnabled());
}

} // namespace
