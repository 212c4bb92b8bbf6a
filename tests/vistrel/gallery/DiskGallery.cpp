// Shows the "Disk Manager" page filled from a device's disk record (two disks
// of the factory record plus a third with an erroneous partition) with a row
// selected, and the partition dialog, in the default skin at one interface
// scale, and saves screenshots. Fails when a picture of the style sheet is
// missing, or a shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_disk_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "SetvaneDiskRecord.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/record/CDiskConfig.h"
#include "devconfig/record/CDiskPartitionWidget.h"

#include <QApplication>
#include <QDir>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <cstring>

using setvane::DiskRecord;

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_disk_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();

    g_configLogin = 1;
    g_configChannel = -1;
    {
        CDiskConfig page;
        page.resize(px(1000), px(600));
        page.show();
        settle(200);
        std::vector<char> record = DiskRecord::Build();
        DiskRecord::Put(record, DiskRecord::kDiskCount, 3);
        DiskRecord::Put(record, DiskRecord::Disk(2) + DiskRecord::kDiskNumber, 5);
        DiskRecord::Put(record, DiskRecord::Disk(2) + DiskRecord::kPartitionCount, 1);
        DiskRecord::PutPartition(record, 2, 0, 3, 1023, 0, { 2026, 2, 30, 10, 5, 0 }, { 0, 0, 0, 0, 0, 0 });
        DiskRecord::Put(record, DiskRecord::Partition(2, 0) + DiskRecord::kState, 7);
        std::memcpy(page.configBuffer(), record.data(), record.size());
        page.onUpdateConfig(CDiskConfig::kConfigId, g_configLogin, g_configChannel, page.configBuffer(), 1);
        const QModelIndex selected = page.model()->index(1, 0);
        page.tableView()->selectRow(1);
        page.onClickedTableViewDisk(selected);
        settle(300);
        if (page.model()->rowCount() != 5 || page.selectedDiskIndex() != 0) {
            std::printf("disk table FAILED: %d rows\n", page.model()->rowCount());
            ++failures;
        }
        saveShot(&page, out, QStringLiteral("disk_page"), &failures);
    }
    {
        CDiskPartitionWidget dialog(nullptr);
        dialog.m_total = 256000;
        dialog.m_recordSize = 204800;
        dialog.m_snapshotSize = 51200;
        dialog.show();
        settle(300);
        if (dialog.size() != QSize(px(380), px(200))) {
            std::printf("partition dialog FAILED: %dx%d\n", dialog.width(), dialog.height());
            ++failures;
        }
        saveMaskedShot(&dialog, out, QStringLiteral("disk_partition"), &failures);
        dialog.hide();
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
