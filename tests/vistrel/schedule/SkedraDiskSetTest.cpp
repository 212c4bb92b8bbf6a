// The "Disk Set" and "Version" tabs: disks from injected volumes, the keys of
// section Skedra of the user's config.ini, and the schedule program's
// version facts.
#include "SkedraPageTestSupport.h"
#include "schedule/CSkedraDiskSetWidget.h"
#include "schedule/CSkedraVersionWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// Widening to qint64 before the shift matters for the products below: 1000 * kGiB is far beyond a
// 32-bit int.
const qint64 kGiB = qint64(1) << 30;

// Temporary folders act as the volumes' root paths, while their sizes are made up through
// CVolumeList::setOverride, so no result depends on the real disks. The override has to be set
// before showTab(), because the tab reads its disks and its keys when it is shown.
class SkedraDiskSetTest : public SkedraPageTest
{
protected:
    void TearDown() override
    {
        // The tab has to go before the base tear-down, which removes the device models and resets
        // the skin.
        tab.reset();
        SkedraPageTest::TearDown();
    }

    void showTab()
    {
        tab = std::make_unique<CSkedraDiskSetWidget>();
        tab->resize(1028, 560);
        tab->show();
    }
    QString root(const QTemporaryDir &dir) const { return dir.path() + "/"; }
    // item() gives null for a row that does not exist, so the tests assert rowCount() before they
    // read cells.
    QString cell(int row, int column) const { return tab->diskModel()->item(row, column)->text(); }
    QStandardItem *check(int row) const { return tab->diskModel()->item(row, 0); }
    QString diskNo() const { return userIni().String(QStringLiteral("Skedra/DiskNo")); }

    QTemporaryDir system, big, tiny, other;
    std::unique_ptr<CSkedraDiskSetWidget> tab;
};

} // namespace

TEST_F(SkedraDiskSetTest, ListsTheDisksWithTheirSpaceAndSavesOnlyTickedOnes)
{
    // Each entry is path, total bytes and free bytes, with an optional flag for the system disk.
    // The tiny volume is one byte short of 1 GiB, just under the limit for a row.
    CVolumeList::setOverride({ { system.path(), 100 * kGiB, 40 * kGiB, true }, { tiny.path(), kGiB - 1, kGiB / 2 },
        { big.path(), 1000 * kGiB, 999 * kGiB }, { other.path(), 100 * kGiB, 10 * kGiB },
        { "/no/such/volume", 100 * kGiB, 50 * kGiB } });
    ASSERT_TRUE(userIni().SetString(QStringLiteral("Skedra/DiskNo"), root(big) + "," + root(system) + ",/gone/"));
    showTab();

    // The defaults of the keys.
    EXPECT_EQ(tab->reserveBox()->value(), 5);
    EXPECT_EQ(tab->packetTimeBox()->value(), 60);
    EXPECT_TRUE(tab->overwriteBox()->isChecked());
    EXPECT_EQ(tab->alarmTimeBox()->value(), 10);

    // Under 1 GiB no row; the disks after it keep theirs; a volume where no
    // folder can be made is not probed in.
    EXPECT_EQ(tab->disks().size(), 4);
    // Of the five volumes, /no/such/volume drops out of disks(), which leaves 4. The tiny one
    // stays in that list but gets no row, which leaves 3.
    ASSERT_EQ(tab->diskModel()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), root(system));
    EXPECT_FALSE(check(0)->isEnabled()) << "the system disk can never be ticked";
    EXPECT_EQ(check(0)->checkState(), Qt::Unchecked);
    // Total, used, free and percentage left: 1000 - 999 = 1 used, and 999 of 1000 is 99.9 %, shown
    // rounded down as 99.
    EXPECT_EQ(QStringList({ cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4), cell(1, 5) }),
        QStringList({ root(big), "1000", "1", "999", "99" }));
    EXPECT_EQ(check(1)->checkState(), Qt::Checked);
    EXPECT_EQ(check(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(tab->diskModel()->headerData(5, Qt::Horizontal).toString(), "Remaining Percentage(%)");

    // Save: the system disk and the vanished one are dropped.
    tab->okButton()->click();
    EXPECT_EQ(ToastText(), "Save Success");
    EXPECT_EQ(diskNo(), root(big));
    check(2)->setCheckState(Qt::Checked);
    tab->reserveBox()->setValue(7);
    tab->packetTimeBox()->setValue(30);
    tab->overwriteBox()->setChecked(false);
    tab->alarmTimeBox()->setValue(120);
    tab->okButton()->click();
    EXPECT_EQ(diskNo(), root(big) + "," + root(other)) << "table order";
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/DiskReserveSpace")), 7);
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/FilePacketTime")), 30);
    // The fallback is true, so a key that was never written fails here instead of passing as
    // false.
    EXPECT_FALSE(userIni().Bool(QStringLiteral("Skedra/OverWrite"), true));
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/AlarmRecordDelayTime")), 120);

    // Unsaved edits go with the next show.
    tab->reserveBox()->setValue(9);
    tab->hide();
    tab->show();
    EXPECT_EQ(tab->reserveBox()->value(), 7);
}

TEST_F(SkedraDiskSetTest, AReserveAboveEveryDiskAsksFirst)
{
    // A free space of -1 stands for a volume whose space could not be read.
    CVolumeList::setOverride({ { big.path(), 1000 * kGiB, 300 * kGiB }, { other.path(), 100 * kGiB, -1 } });
    showTab();
    ASSERT_EQ(tab->diskModel()->rowCount(), 1) << "unreadable space: no row";
    tab->reserveBox()->setValue(299);
    tab->okButton()->click();
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/DiskReserveSpace"), -1), 299) << "300 GiB free is enough";

    // 300 free is not more than 300, on every disk (the one without a row too).
    tab->reserveBox()->setValue(300);
    // Neither of these answers may write anything, so the key keeps the 299 saved above; only
    // answer 0 further down saves.
    for (int answer : { 1, -1 }) {
        QString asked;
        AnswerBox(answer, &asked);
        tab->okButton()->click();
        EXPECT_EQ(asked, "The space is more than every disk space!Sure to Save?");
        EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/DiskReserveSpace")), 299) << "answer " << answer;
    }
    AnswerBox(0);
    tab->okButton()->click();
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/DiskReserveSpace")), 300);

    // No disk at all: always asked.
    CVolumeList::setOverride({});
    tab->hide();
    tab->show();
    EXPECT_EQ(tab->diskModel()->rowCount(), 0);
    // Even a reserve of 0 brings up the question here, since no disk exists that could have more
    // free space than that.
    tab->reserveBox()->setValue(0);
    QString asked;
    AnswerBox(1, &asked);
    tab->okButton()->click();
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(userIni().Int(QStringLiteral("Skedra/DiskReserveSpace")), 300);
}

TEST_F(SkedraDiskSetTest, TheVersionTabShowsTheVersionFileAsWritten)
{
    // The version facts are held by a singleton, so it is dropped before the file changes;
    // otherwise values read earlier could still be shown.
    CAppVersionInfo::UnInstance();
    // Both sections have an appname. The tab must take the one of SkedraInfo, not the one of info.
    writeFile("version.txt", "[info]\nappname=Vistrel\n[SkedraInfo]\nappname=Skedra Pro\nversion=1.0.3\n");
    {
        CSkedraVersionWidget versionTab;
        EXPECT_EQ(versionTab.nameLabel()->text(), "Skedra Pro");
        EXPECT_EQ(versionTab.channelsLabel()->text(), "36");
        EXPECT_EQ(versionTab.versionLabel()->text(), "1.0.3");
    }
    CAppVersionInfo::UnInstance();
    // First a file without the SkedraInfo section, then no file at all. The names come out empty,
    // but the channel count stays 36 because it does not come from the file.
    for (const QByteArray &content : { QByteArray("[info]\nappname=Vistrel\n"), QByteArray() }) {
        // Empty content means that the file is removed, not that an empty one is written.
        if (content.isEmpty())
            QFile::remove(home.FilePath("version.txt"));
        else
            writeFile("version.txt", content);
        CSkedraVersionWidget versionTab;
        EXPECT_TRUE(versionTab.nameLabel()->text().isEmpty());
        EXPECT_EQ(versionTab.channelsLabel()->text(), "36");
        EXPECT_TRUE(versionTab.versionLabel()->text().isEmpty());
        CAppVersionInfo::UnInstance();
    }
}
