// Shows the smart-alert tab page on each of its three tabs (blur check,
// plate detection, face detection) and the "Plate Area and Config" dialog
// over a captured picture with Shanghai's cities listed, in the default skin
// at one interface scale, and saves screenshots. Fails when a picture of the
// style sheet is missing, no font writes the provinces, the dialog shows no
// picture, or a shot is empty or not of the widget's size. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_intelligent_alarm_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CIntelligentAlarmConfig.h"
#include "devconfig/smart/CLPRConfig.h"
#include "devconfig/smart/CLPRDetectConfig.h"
#include "tesralink/TesraAlarmRecords.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Every row offered on four channels and two outputs, with channels 1 and 3
// recording and valid delays.
template <typename Record> void fillHead(Record &r)
{
    std::memset(&r.PhoneReportSupported, 1, 6);
    r.ChannelCount = 4;
    r.AlarmOutCount = 2;
    r.Enable = 1;
    r.Linkage.RecordChannels[0] = r.Linkage.RecordChannels[2] = 1;
    r.Linkage.RecordOn = 1;
    r.Linkage.RecordDelay = 30;
    r.Linkage.AlarmOutDelay = 20;
    r.Linkage.Interval = 5;
    r.Linkage.PtzOn = 1;
}

// A 16:9 stand-in for a captured picture: a road with cars and plates.
QString writePicture(const QString &folder)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 720);
    sky.setColorAt(0, QColor(120, 160, 200));
    sky.setColorAt(1, QColor(70, 80, 90));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(0, 300, 1280, 420, QColor(60, 60, 64));
    const QColor cars[] = { Qt::red, Qt::white, Qt::darkBlue };
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(140 + i * 380, 380, 260, 200, cars[i]);
        painter.fillRect(220 + i * 380, 520, 100, 30, QColor(20, 60, 200));
    }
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

Tesra_DeviceAbility g_ability {};

void shoot(const QString &out, int *failures)
{
    CIntelligentAlarmConfig container;
    container.resize(px(1000), px(720));
    container.show();
    settle(200);
    // Showing a page brings up the configuration window, whose panel points
    // the ability record at its own (empty) one: show the tabs again.
    g_deviceAbility = &g_ability;
    container.hide();
    container.show();
    settle(200);
    QTabWidget *tabs = container.tabs();
    if (tabs->count() != 3) {
        std::fprintf(stderr, "the tab page shows %d tabs\n", tabs->count());
        ++*failures;
        return;
    }

    tabs->setCurrentIndex(0);
    CBlurCheckAlarmConfig *blur = container.blurPage();
    auto *blurRecord = reinterpret_cast<BLUR_CHECK_ALARM_CONFIG_INFO *>(blur->configBuffer());
    fillHead(*blurRecord);
    blurRecord->Level = 3;
    blurRecord->CheckFrequency = 5;
    blur->onUpdateConfig(CBlurCheckAlarmConfig::kConfigId, g_configLogin, g_configChannel, blur->configBuffer(), 1);
    settle(300);
    saveShot(&container, out, QStringLiteral("smart_blur"), failures);

    tabs->setCurrentIndex(1);
    CLPRDetectConfig *plate = container.platePage();
    auto *plateRecord = reinterpret_cast<PLATE_CHECK_ALARM_CONFIG_INFO *>(plate->configBuffer());
    fillHead(*plateRecord);
    plateRecord->Area.Province = 2;
    plateRecord->Area.City = 16;
    plateRecord->Area.Area[0] = 2048;
    plateRecord->Area.Area[1] = 4096;
    plateRecord->Area.Area[2] = 4096;
    plateRecord->Area.Area[3] = 3072;
    plateRecord->Area.MaxPlateWidth = 160;
    plateRecord->Area.MinPlateWidth = 100;
    plate->onUpdateConfig(CLPRDetectConfig::kConfigId, g_configLogin, g_configChannel, plate->configBuffer(), 1);
    settle(300);
    saveShot(&container, out, QStringLiteral("smart_plate"), failures);

    tabs->setCurrentIndex(2);
    CFaceDetectConfig *face = container.facePage();
    auto *faceRecord = reinterpret_cast<FACE_CHECK_ALARM_CONFIG_INFO *>(face->configBuffer());
    fillHead(*faceRecord);
    face->onUpdateConfig(CFaceDetectConfig::kConfigId, g_configLogin, g_configChannel, face->configBuffer(), 1);
    settle(300);
    saveShot(&container, out, QStringLiteral("smart_face"), failures);

    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());
    CLPRConfig *dialog = plate->plateDialog();
    dialog->setPlateParam(reinterpret_cast<const char *>(&plateRecord->Area), picture);
    dialog->show();
    settle(300);
    if (dialog->pictureLabel()->pixmap().isNull()) {
        std::fprintf(stderr, "the plate dialog shows no picture\n");
        ++*failures;
    }
    saveMaskedShot(dialog, out, QStringLiteral("plate_dialog"), failures);
    // The city list open over the dialog.
    dialog->cityList()->showPopup();
    settle(300);
    saveShot(dialog->cityList()->view()->window(), out, QStringLiteral("plate_cities"), failures);
    dialog->cityList()->hidePopup();
    dialog->provinceList()->showPopup();
    settle(300);
    saveShot(dialog->provinceList()->view()->window(), out, QStringLiteral("plate_provinces"), failures);
    dialog->provinceList()->hidePopup();
    dialog->hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_intelligent_alarm_gallery <output folder> [zoom level]\n");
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
    g_ability.Flags[31] = g_ability.Flags[178] = g_ability.Flags[181] = 1;
    g_deviceAbility = &g_ability;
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
