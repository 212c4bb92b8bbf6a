// Shows the record-plan page with three schedule channels on its "Device Set"
// tab, and its "Disk Set" tab on an injected disk, in the default skin at one
// interface scale, logged in to the real library, and saves screenshots.
// Fails when a picture of the page or of the style sheet is missing, or a
// shot is empty or not of the page's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_skedra_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "platform/CVolumeList.h"
#include "schedule/CSkedraWidget.h"
#include "tesralink/TesraLink.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

void storeChannel(int slot, int device, int channel, const char *name, int stream)
{
    Tesra_SkedraDeviceInfo record;
    std::memset(&record, 0, sizeof record);
    record.ID = slot;
    record.DeviceID = device;
    record.RecordChannel = channel;
    record.StreamType = stream;
    std::strcpy(record.Name, name);
    Tesra_Client_AddSkedraDevice(record);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_skedra_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    QStringList pictures = styleSheetPictures();
    for (const char *page :
        { "/icons/Status_On.png", "/icons/Status_Off.png", "/icons/recordchannel.png", "/buttons/tab_close.png" })
        pictures.append(skinPath() + QLatin1String(page));
    if (!picturesLoad(pictures))
        ++failures;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    storeChannel(1, 7, 0, "Gate", 0);
    storeChannel(2, 7, 1, "Gate", 1);
    storeChannel(3, 9, 0, "Yard", 0);
    const qint64 gib = qint64(1) << 30;
    QTemporaryDir system;
    QTemporaryDir disk;
    CVolumeList::setOverride(
        { { system.path() + "/", 250 * gib, 120 * gib, true }, { disk.path() + "/", 1000 * gib, 999 * gib } });
    CModelManager::Instance();

    {
        CSkedraWidget page;
        page.resize(px(1200), px(700));
        page.show();
        settle(300);
        saveShot(&page, out, QStringLiteral("skedra_devices"), &failures);
        page.tabWidget()->setCurrentIndex(1);
        settle(300);
        saveShot(&page, out, QStringLiteral("skedra_disks"), &failures);
    }
    CModelManager::UnInstance();
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
