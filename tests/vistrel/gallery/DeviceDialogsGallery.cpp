// Shows the device manager's box dialogs (add group, choice group, the device
// edit dialog adding by address and by cloud identifier and editing an ONVIF
// device) in the default skin at one interface scale against the real
// library, and saves screenshots cut to the dialogs' rounded window shape.
// Fails when a shot is empty or not of its dialog's size, or a dialog does
// not have its fixed size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_device_dialogs_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devices/dialogs/CAddGroupDlg.h"
#include "devices/dialogs/CChoiceGroupdlg.h"
#include "devices/dialogs/CDeviceEditDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_device_dialogs_gallery <output folder> [zoom level]\n");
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
    facade->addGroup(QStringLiteral("North gate"));
    // Not logged in: the address is outside the loopback range.
    const int onvif = facade->addDevice(0, 0, QStringLiteral("127.0.9.30"), 80, QString(), QStringLiteral("admin"),
        QStringLiteral("secret"), QStringLiteral("Lobby camera"), 1, 4, 1, 0);
    if (onvif <= 0) {
        std::fprintf(stderr, "the device was not added\n");
        return 1;
    }

    {
        CAddGroupDlg dialog;
        dialog.show();
        dialog.nameEdit()->setText(QStringLiteral("Parking"));
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("add_group"), &failures);
        if (dialog.size() != QSize(px(400), px(200)))
            ++failures;
    }
    {
        CChoiceGroupdlg dialog;
        dialog.initGroupList();
        dialog.groupCombo()->setCurrentIndex(1);
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("choice_group"), &failures);
        if (dialog.size() != QSize(px(400), px(200)))
            ++failures;
    }
    {
        CDeviceEditDlg dialog;
        dialog.setDeviceID(-1);
        dialog.setLoginType(0);
        dialog.show();
        dialog.findChild<QLineEdit *>(QStringLiteral("DeviceName"))->setText(QStringLiteral("Warehouse"));
        dialog.findChild<QLineEdit *>(QStringLiteral("IPorDomain"))->setText(QStringLiteral("127.0.9.44"));
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("device_add_by_address"), &failures);

        dialog.hide();
        dialog.setLoginType(2);
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("device_add_by_cloud_id"), &failures);

        dialog.hide();
        dialog.setDeviceID(onvif);
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("device_edit_onvif"), &failures);
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
