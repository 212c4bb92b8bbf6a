// The disk management page against the real library and the simulator: the
// device's disks as it lists them (disk number 2 stored first), a kind change
// that the device applies and the page reads back, a format that needs a
// restart and gets one without a question, and a refusal for want of rights.
#include "ConfigDevsimSupport.h"
#include "SetvaneDiskRecord.h"
#include "devconfig/record/CDiskConfig.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Each test runs against a started simulator with one recorder. SetUp selects it, waits for its
// abilities, opens page 30 and waits until the disks have arrived. The tests then click a
// partition row, press an operation button and compare the toast, the table and the record the
// simulator holds. Progress is followed through the spy on updateConfig, whose count a test notes
// before acting and waits to see exceeded.
class DiskConfigDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder() }));
        // The spy has to exist before the device is selected, or the abilities answer awaited
        // below could pass uncounted.
        updates = std::make_unique<QSignalSpy>(window, &CDeviceConfigWidget::updateConfig);
        window->selectDevice(id);
        ASSERT_TRUE(PumpEvents([&] { return answers(0) > 0; }, 15s)) << "no abilities";
        page = qobject_cast<CDiskConfig *>(window->pageOf(30));
        ASSERT_NE(page, nullptr);
        window->onFunctionSelected(30);
        // Both conditions matter: the answer must have come, and the page must be enabled before a
        // test can click on it.
        ASSERT_TRUE(PumpEvents([&] { return answers(CDiskConfig::kConfigId) > 0 && page->isEnabled(); }, 15s))
            << "the disks did not arrive";
    }

    void TearDown() override
    {
        updates.reset();
        ConfigDevsimTest::TearDown();
    }

    int answers(int cmd) const
    {
        int n = 0;
        for (const QList<QVariant> &u : *updates)
            n += u.at(0).toInt() == cmd ? 1 : 0;
        return n;
    }
    QString text(int row, int column) const { return page->model()->index(row, column).data().toString(); }
    // Returns -1 for a missing row without failing. text() on that row then gives an empty string,
    // so a comparison with it fails by itself.
    int rowOf(const QString &number) const
    {
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            if (text(r, 0) == number)
                return r;
        }
        return -1;
    }
    void click(const QString &number)
    {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        QTableView *table = page->tableView();
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(page->model()->index(row, 1)).center());
    }
    // Clicks the operation, answers "Yes" and waits for the page's own toast.
    void operate(const QString &label, const QString &expectedToast)
    {
        // Armed before the button is pressed, because a modal question would hold b->click() until
        // something answers it.
        QPointer<QTimer> watch = WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
        for (QToolButton *b : page->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == label)
                b->click();
        }
        // A watch that never fired is removed here, so it cannot answer a box that appears later.
        if (watch && watch->isActive())
            delete watch.data();
        ASSERT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == expectedToast; }, 15s))
            << FancyMessageBox::instance()->text().toStdString();
    }
    QByteArray stored() { return ConfigDevsimTest::stored(SETVANE_CMD_DISK_INFO, -1); }

    CDiskConfig *page = nullptr;
    std::unique_ptr<QSignalSpy> updates;
};

} // namespace

TEST_F(DiskConfigDevsimTest, AKindChangeIsAppliedAndReadBack)
{
    ASSERT_EQ(page->model()->rowCount(), 4);
    EXPECT_EQ(text(0, 0), "All");
    // The label is the device's disk number plus one and the partition index plus one, so disk
    // number 2, partition 0 reads "3-1".
    EXPECT_EQ(text(1, 0), "3-1");
    EXPECT_EQ(text(1, 1), "Read Only");
    EXPECT_EQ(text(1, 5), "2026-01-05 08:00:00");
    EXPECT_EQ(text(2, 1), "Snapshot");
    EXPECT_EQ(text(3, 0), "1-1");

    click("3-1");
    // Counted before the operation, since the second read may already be answered while operate()
    // still waits for the toast.
    const int before = answers(CDiskConfig::kConfigId);
    operate("R/W Disk", "Save success");
    ASSERT_TRUE(PumpEvents([&] { return answers(CDiskConfig::kConfigId) > before && page->isEnabled(); }, 15s))
        << "not read again";
    EXPECT_EQ(text(rowOf("3-1"), 1), "Read/Write");
    // The device keeps its disks with the operation done and its block clear.
    const QByteArray kept = stored();
    ASSERT_EQ(kept.size(), CDiskConfig::kLength);
    // Offsets go by stored position, not by disk number: entry 0 is the disk shown as "3-1". The
    // value 0 is the kind listed as Read/Write.
    EXPECT_EQ(setvane::DiskRecord::Get(kept.constData(), setvane::DiskRecord::Partition(0, 0)), 0);
    EXPECT_EQ(kept.mid(setvane::DiskRecord::kOperation), QByteArray(32, '\0'));
}

TEST_F(DiskConfigDevsimTest, AFormatEndsInARestartWithoutAQuestion)
{
    click("1-1");
    // Emptied before the operation, so a control message found afterwards can only have come from
    // the format.
    ASSERT_TRUE(sim.ClearReceived(0));
    operate("Format", "Format has finished!");
    EXPECT_TRUE(PumpEvents([&] { return !sim.Received(0, "control").isEmpty(); }, 15s)) << "no reboot";
    EXPECT_EQ(sim.Received(0, "control").at(0).toObject().value("control").toInt(), 0); // a reboot
    const QByteArray kept = stored();
    ASSERT_EQ(kept.size(), CDiskConfig::kLength);
    // "1-1" is disk number 0, which is stored second, hence entry 1.
    const int at = setvane::DiskRecord::Partition(1, 0);
    EXPECT_EQ(kept.mid(at + setvane::DiskRecord::kStart, 64), QByteArray(64, '\0'));
    // After a format the whole partition is free, so both sizes must agree.
    EXPECT_EQ(setvane::DiskRecord::Get(kept.constData(), at + setvane::DiskRecord::kFree),
        setvane::DiskRecord::Get(kept.constData(), at + setvane::DiskRecord::kTotal));
}

TEST_F(DiskConfigDevsimTest, ARefusalForWantOfRightsSaysNoPower)
{
    click("3-1");
    // Set before the operation because it applies to the next setConfig the simulator gets.
    ASSERT_TRUE(sim.SetNextError(0, -11300, "setConfig"));
    operate("Snapshot Disk", "No power");
    // The refused save must leave no disk record behind, and the table below must still show the
    // old kind.
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(text(rowOf("3-1"), 1), "Read Only");
}
