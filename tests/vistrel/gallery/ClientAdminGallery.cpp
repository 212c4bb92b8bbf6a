// Shows the users page with three tiles, the rights dialog, the backup page
// and the batch upgrade page in the middle of a batch, in the default skin at
// one interface scale, logged in to the real library, and saves screenshots.
// Fails when a picture the pages or the style sheet name is missing, or a
// shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_client_admin_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "settings/CBackupWidget.h"
#include "settings/CBatchUpgradeWidget.h"
#include "settings/CUserAuthorityWidget.h"
#include "settings/CUserInfoWidget.h"
#include "settings/CUserListWidget.h"
#include "settings/CUserManageWidget.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_client_admin_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    const QString skin = skinPath();
    if (!picturesLoad(
            { skin + "/buttons/user_admin.png", skin + "/buttons/user_operator.png", skin + "/buttons/tab_close.png",
                skin + "/buttons/checked.png", skin + "/icons/edit.png", skin + "/buttons/add_user.png" }))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    // The shared models list the devices as they are added, as in the program.
    CModelManager *models = CModelManager::Instance();
    // Devices nobody answers for (nothing listens on port 1 of loopback).
    const int north = facade->addGroup(QStringLiteral("North"));
    int devices[4] = {};
    for (int i = 0; i < 4; ++i) {
        devices[i] = facade->addDevice(i < 2 ? 0 : north, 0, QStringLiteral("127.0.0.%1").arg(i + 2), 1, QString(),
            QStringLiteral("admin"), QString(), QStringLiteral("Camera %1").arg(i + 1), 0, 0, 2, 1);
    }

    {
        facade->addUser(QStringLiteral("operator"), QString(), 0xFFFF);
        facade->addUser(QStringLiteral("operator2"), QStringLiteral("pw"), 0x3);
        CUserManageWidget users;
        users.resize(px(1100), px(420));
        users.show();
        settle(300);
        saveShot(&users, out, QStringLiteral("users_page"), &failures);
        // One tile editing its password, as an operator sees it.
        CUserInfoWidget *tile = users.userList()->tiles().value(1);
        if (tile) {
            tile->onEditPassword();
            tile->passwordEdit()->setText(QStringLiteral("secret"));
            tile->confirmEdit()->setText(QStringLiteral("secret"));
            settle(100);
            saveShot(&users, out, QStringLiteral("users_page_editing"), &failures);
        }

        CUserAuthorityWidget rights;
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof user);
        user.ID = 2;
        user.Type = 1;
        user.Right = 0x2F7;
        rights.onShowUserAuthority(user);
        rights.show();
        settle(300);
        saveShot(&rights, out, QStringLiteral("rights_dialog"), &failures);

        CBackupWidget backup;
        backup.backupPathEdit()->setText(QStringLiteral("/srv/backup/vistrel"));
        backup.recordFileEdit()->setText(QStringLiteral("/srv/records/cam1.h264"));
        backup.resize(px(1000), px(520));
        backup.show();
        settle(300);
        saveShot(&backup, out, QStringLiteral("backup_page"), &failures);

        CBatchUpgradeWidget upgrade;
        upgrade.pathEdit()->setText(QStringLiteral("/srv/firmware/camera_v2.bin"));
        QStandardItemModel *list = models->model(11);
        for (int row = 0; row < list->rowCount(); ++row)
            list->item(row, 0)->setCheckState(Qt::Checked);
        upgrade.upgradeButton()->setEnabled(false);
        upgrade.onUpdateDeviceBatchUpgradeProgress(devices[0], 1, 2, 100, 1, 0);
        upgrade.onUpdateDeviceBatchUpgradeProgress(devices[1], 1, 2, 0, 0, -11807);
        upgrade.onUpdateDeviceBatchUpgradeProgress(devices[2], 1, 2, 45, 4, 0);
        if (QStandardItem *waiting = list->itemFromIndex(list->index(3, 5)))
            waiting->setText(QCoreApplication::translate("CBatchUpgradeWidget", "Waiting For Upgrade"));
        upgrade.resize(px(1200), px(520));
        upgrade.show();
        settle(300);
        saveShot(&upgrade, out, QStringLiteral("upgrade_page"), &failures);
    }
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
