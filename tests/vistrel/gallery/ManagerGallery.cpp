// Shows the cloud identifier QR code dialog and the searched-devices table
// with its IP editor open, in the default skin at one interface scale,
// logged in to the real library, and saves screenshots. Fails when a shot is
// empty or not of its widget's size, or the code does not show. Run under
// Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_manager_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devices/dialogs/CShowDimenCode.h"
#include "devices/manager/CItemModifyIPDelegate.h"
#include "devices/manager/CModifyIPWidget.h"
#include "ui/FreezeTableWidget.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void fillSearchedRows(QStandardItemModel &model)
{
    model.setHorizontalHeaderLabels({ QString(), QStringLiteral("IP"), QStringLiteral("SN"), QStringLiteral("IP/Port"),
        QStringLiteral("Group"), QStringLiteral("MAC") });
    for (int row = 0; row < 6; ++row) {
        const QString address = QStringLiteral("192.168.1.%1").arg(20 + row);
        auto *check = new QStandardItem();
        check->setCheckable(true);
        auto *cell = new QStandardItem(address + QStringLiteral(":34567"));
        cell->setData(address, CItemModifyIPDelegate::AddressRole);
        cell->setData(34567, CItemModifyIPDelegate::PortRole);
        cell->setData(QStringLiteral("255.255.255.0"), CItemModifyIPDelegate::MaskRole);
        cell->setData(QStringLiteral("192.168.1.1"), CItemModifyIPDelegate::GatewayRole);
        cell->setData(QStringLiteral("SN%1").arg(row), CItemModifyIPDelegate::SerialRole);
        // The width of 2 with a zero as fill keeps the last octet at two digits: row 5 gives
        // 00:11:22:33:44:05.
        cell->setData(
            QStringLiteral("00:11:22:33:44:%1").arg(row, 2, 10, QLatin1Char('0')), CItemModifyIPDelegate::MacRole);
        // The model takes ownership of the items, so none of them is deleted here.
        model.appendRow({ check, new QStandardItem(address), new QStandardItem(QStringLiteral("SN%1").arg(row)), cell,
            new QStandardItem(QStringLiteral("Default Group")),
            new QStandardItem(QStringLiteral("00:11:22:33:44:%1").arg(row, 2, 10, QLatin1Char('0'))) });
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    // QApplication takes the options Qt knows out of argc and argv, so this test and argv[1] see
    // what is left, while the zoom level was read from the untouched list.
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_manager_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    // Edited below, so the library tries it: a silent port of the gallery's own.
    const int device
        = facade->addDevice(0, 0, QString::fromLatin1(home.silent().DeviceAddress()), home.silent().DevicePort(),
            QString(), QStringLiteral("admin"), QString(), QStringLiteral("Front gate"), 0, 0, 0, 1);
    Tesra_DeviceInfo record;
    std::memset(&record, 0, sizeof(record));
    // The order matters: an id that is not positive ends the test before getDeviceInfo is asked
    // about it. Without a stored device neither the edit nor the dialog has anything to work on,
    // so the run stops with 1.
    if (device <= 0 || facade->getDeviceInfo(device, &record) != 1) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    std::strcpy(record.CloudID, "9F3A61C2B0D4E817");
    // The dialog below is handed just the device id, so the identifier has to be stored before it
    // opens.
    facade->editDevice(device, &record);

    {
        CShowDimenCode dialog;
        dialog.setDeviceId(device);
        dialog.show();
        settle(300);
        saveShot(&dialog, out, QStringLiteral("qr_dialog"), &failures);
        // A QR symbol of 21 modules a side is version 1, the smallest. Its 16 capital letters and
        // digits fit that size; a longer identifier may need 25 modules and then this number must
        // follow.
        if (dialog.symbolSize() != 21 || dialog.labelSnQRCode()->pixmap().isNull()) {
            std::fprintf(stderr, "no code shown\n");
            ++failures;
        }
    }
    {
        QWidget page;
        page.setObjectName(QStringLiteral("DeviceManagerPage"));
        page.resize(px(760), px(330));
        QStandardItemModel model;
        fillSearchedRows(model);
        // The table and the delegate are stack objects with the page as parent. Declared after it,
        // they are destroyed first and leave its child list, so the page does not delete them a
        // second time. The model likewise outlives the table that shows it.
        FreezeTableWidget table(&page);
        table.setGeometry(px(10), px(10), px(740), px(310));
        table.setFrozenModel(&model, true);
        table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        CItemModifyIPDelegate delegate(&page);
        table.setItemDelegateForColumn(3, &delegate);
        page.show();
        settle(200);
        table.edit(model.index(1, 3));
        // The view creates the editor itself, so it is looked up by type below the page. When none
        // is open the password is skipped and the shot is still taken.
        if (auto *editor = page.findChild<CModifyIPWidget *>())
            editor->setPassword(QStringLiteral("secret"));
        settle(300);
        saveShot(&page, out, QStringLiteral("ip_editor"), &failures);
    }
    // Both blocks above have ended, so their widgets are gone before the logic and data singletons
    // are taken down.
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
