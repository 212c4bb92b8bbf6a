// Shows the "Abnormality" page on its storage failure and network events, the parking-lot
// page of a channel with its plate prefix, and the "Regional Settings"
// dialog with three districts over a captured picture, in the default skin
// at one interface scale, and saves screenshots. Fails when a picture of the
// style sheet is missing, no font writes the plate provinces, or a shot is
// empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_smart_pages_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/smart/CCarParkingConfig.h"
#include "devconfig/smart/CDistrictSetDisplay.h"
#include "devconfig/smart/CExceptionHandling.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Every event offered, the storage failure event on with its timer.
std::unique_ptr<ABNORMAL_ALARM_CONFIG_INFO> abnormalRecord()
{
    auto record = std::make_unique<ABNORMAL_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(ABNORMAL_ALARM_CONFIG_INFO));
    ABNORMAL_ALARM_CONFIG_INFO &r = *record;
    r.PhoneReportSupported = r.EmailSupported = r.BuzzerSupported = 1;
    r.IpConflictOffered = r.NetAbortOffered = r.StorageFailureOffered = r.StorageLackOffered = 1;
    r.StorageMissingOffered = 1;
    r.StorageFailure.Enable = 1;
    r.StorageFailure.TimedInterval = 60;
    r.StorageFailure.AutoReboot = 1;
    r.StorageFailure.Linkage[offsetof(Tesra_AlarmLinkage, Beep)] = 1;
    r.StorageFailure.Linkage[offsetof(Tesra_AlarmLinkage, ShowMessage)] = 1;
    // The network event lists its record channels, channel 1 on.
    r.NetRecordLinkage = 1;
    r.ScreenTipRecord = 1;
    r.NetAbort.Linkage[offsetof(Tesra_AlarmLinkage, RecordChannels)] = 1;
    return record;
}

Tesra_PgsDetectParam threeDistricts()
{
    Tesra_PgsDetectParam p {};
    p.CityIndex = 1;
    p.ProvinceIndex = 7;
    p.Districts[0] = { 0, 0, 4096, 4096 };
    p.Districts[1] = { 4096, 0, 4096, 4096 };
    p.Districts[2] = { 0, 4096, 8192, 4096 };
    p.MaxPlate = 500;
    p.MinPlate = 10;
    p.DistrictCount = 3;
    return p;
}

// A 16:9 stand-in for a captured picture: sky, ground and parked cars.
QString writePicture(const QString &folder)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 720);
    sky.setColorAt(0, QColor(120, 160, 200));
    sky.setColorAt(1, QColor(70, 80, 90));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(0, 360, 1280, 360, QColor(60, 60, 64));
    const QColor cars[] = { Qt::red, Qt::white, Qt::darkBlue, Qt::yellow };
    for (int i = 0; i < 8; ++i)
        painter.fillRect(60 + i * 150, 420 + (i % 2) * 140, 110, 70, cars[i % 4]);
    painter.end();
    const QString path = folder + QStringLiteral("/capture.jpg");
    image.save(path);
    return path;
}

bool provincesHaveAFont()
{
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr, "no installed font writes the plate provinces\n");
        return false;
    }
    return true;
}

void shoot(const QString &out, int *failures)
{
    CExceptionHandling exception;
    exception.resize(px(900), px(600));
    exception.show();
    settle(200);
    std::memcpy(exception.configBuffer(), abnormalRecord().get(), sizeof(ABNORMAL_ALARM_CONFIG_INFO));
    exception.onUpdateConfig(
        CExceptionHandling::kConfigId, g_configLogin, g_configChannel, exception.configBuffer(), 1);
    auto *events = exception.findChild<QComboBox *>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    events->setCurrentIndex(events->findData(CExceptionHandling::StorageFailure));
    settle(300);
    saveShot(&exception, out, QStringLiteral("abnormality"), failures);
    events->setCurrentIndex(events->findData(CExceptionHandling::NetAbort));
    settle(200);
    saveShot(&exception, out, QStringLiteral("abnormality_network"), failures);

    CCarParkingConfig parking;
    parking.resize(px(900), px(600));
    parking.show();
    settle(200);
    auto *record = reinterpret_cast<Tesra_ParkingDetectConfig *>(parking.configBuffer());
    record->Channels[0].Enable = 1;
    record->Channels[0].SaveLog = 1;
    record->Channels[0].Param = threeDistricts();
    parking.onUpdateConfig(CCarParkingConfig::kConfigId, g_configLogin, g_configChannel, parking.configBuffer(), 1);
    settle(300);
    saveShot(&parking, out, QStringLiteral("parking"), failures);

    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());
    CDistrictSetDisplay *dialog = parking.districtDialog();
    dialog->show();
    settle(200);
    Tesra_PgsDetectParam param = threeDistricts();
    dialog->initPlateInfo(&param, picture);
    settle(300);
    if (dialog->pictureLabel()->pixmap().isNull()) {
        std::fprintf(stderr, "the district dialog shows no picture\n");
        ++*failures;
    }
    saveShot(dialog, out, QStringLiteral("districts"), failures);
    dialog->hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_smart_pages_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    if (!provincesHaveAFont())
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    ability.Flags[168] = 1;
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;
    g_configDeviceType = 0;

    shoot(out, &failures);

    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
