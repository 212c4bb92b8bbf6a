// Shows the video analysis page with every rule kind offered and its linkage
// rows, the dome tracking rule dialog in both tracking types, and the dome
// preset and shelter dialog with two areas over a picture, in the default
// skin at one interface scale, and saves screenshots. Fails when a shot is
// empty or not of the widget's size, a style sheet picture is missing or the
// shelter dialog shows no picture. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_video_analyse_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/analysis/CDomeCameraPresetPoint.h"
#include "devconfig/analysis/CRegulationDomeCamera.h"
#include "devconfig/analysis/CVideoAnalyseConfig.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Writes raw records byte by byte at fixed offsets and hands them to the analysis page and the
// dome dialogs, whose shots are then saved. main prepares the globals that the page's update call
// reads, and shoot runs the windows in order. The records start as zeros, so whatever is not set
// here stays off or empty. Failures from the picture check, the shots and the shelter picture add
// up in one count, which becomes the exit code.
void put(std::vector<char> &r, int at, int32_t value)
{
    // memcpy allows any alignment and keeps the host's byte order. Nothing checks the range, so at
    // + 4 must not exceed the record's size.
    std::memcpy(r.data() + at, &value, 4);
}

// Single bytes are set directly and four-byte numbers go through put, so put(r, 8, 4) fills bytes
// 8 to 11. Offsets with b count from the linkage base, the others from the start of the record.
std::vector<char> analyseRecord()
{
    std::vector<char> r(CVideoAnalyseConfig::kLength, 0);
    r[0] = r[1] = r[3] = r[4] = 1;
    put(r, 8, 4);
    put(r, 16, 2);
    // The three entries switched on here lie 132 bytes apart.
    r[20] = r[152] = r[284] = 1;
    r[696] = 1;
    const int b = CVideoAnalyseConfig::kLinkageBase;
    r[b + 0] = r[b + 2] = 1;
    put(r, b + 128, 30);
    r[b + 260 + 1] = 1;
    r[b + 388] = 1;
    put(r, b + 644, 60);
    put(r, b + 648, 20);
    put(r, b + 652, 1);
    put(r, b + 656, 3);
    r[b + 2345] = r[b + 2352] = 1;
    put(r, 3268, 1);
    return r;
}

// Only the number at offset 8 depends on type, so the two dome shots differ by nothing else in the
// rule.
std::vector<char> domeRecord(int type)
{
    std::vector<char> r(CRegulationDomeCamera::kRuleSize, 0);
    put(r, 4, 1);
    put(r, 8, type);
    put(r, 20, 6);
    put(r, 24, 3);
    put(r, 28, 15);
    put(r, 56, 20);
    const char points[] = { 3, 10, 7, 15, 12, 30 };
    std::memcpy(r.data() + 68, points, sizeof points);
    return r;
}

QString writePicture(const QString &folder)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage has undefined pixels, so the first fill has to cover all of it.
    painter.fillRect(image.rect(), QColor(120, 150, 170));
    painter.fillRect(0, 430, 1280, 290, QColor(80, 90, 80));
    painter.fillRect(200, 250, 300, 220, QColor(180, 170, 150));
    painter.fillRect(760, 200, 360, 270, QColor(160, 150, 140));
    // Painting has to end before the image is saved.
    painter.end();
    const QString path = folder + QStringLiteral("/keep_watch.png");
    image.save(path);
    return path;
}

void shoot(const QString &out, int *failures)
{
    CVideoAnalyseConfig page;
    page.resize(px(1100), px(820));
    page.show();
    settle(200);
    std::vector<char> record = analyseRecord();
    // The page's buffer must hold kLength bytes; the same buffer is then passed to the update.
    std::memcpy(page.configBuffer(), record.data(), record.size());
    page.onUpdateConfig(CVideoAnalyseConfig::kConfigId, g_configLogin, g_configChannel, page.configBuffer(), 1);
    settle(300);
    saveShot(&page, out, QStringLiteral("video_analyse"), failures);

    CRegulationDomeCamera dome;
    std::vector<char> shelter(CDomeCameraPresetPoint::kEntrySize, 0);
    // One dialog serves both types. It is still visible in the second pass, where show changes
    // nothing and the new look comes from setDomeRule alone.
    for (int type : { 0, 1 }) {
        const std::vector<char> rule = domeRecord(type);
        dome.setDomeRule(rule.data(), 0, shelter.data());
        dome.show();
        settle(300);
        saveMaskedShot(&dome, out, type == 0 ? QStringLiteral("dome_preset") : QStringLiteral("dome_cruise"), failures);
    }
    dome.hide();

    // The folder and the picture in it are removed when shoot returns, after the last shot.
    QTemporaryDir folder;
    CDomeCameraPresetPoint *areas = dome.presetDialog();
    // Fifteen values are given; the language sets the other sixteen to zero.
    const int32_t entry[31] = { 1, 1, 1, 2, 2, 2, 2, 800, 900, 1800, 2200, 4600, 3600, 2600, 2400 };
    areas->setPresetInfo(reinterpret_cast<const char *>(entry));
    areas->show();
    settle(200);
    // Raises the dialog's own signal in place of a real capture. The argument is evaluated first,
    // so the file is written before any slot runs.
    Q_EMIT areas->updateCapturePic(writePicture(folder.path()));
    settle(300);
    // Checked separately, because a dialog without its picture would still give a shot that is
    // neither empty nor of the wrong size.
    if (areas->picture()->pixmap().isNull()) {
        std::fprintf(stderr, "the shelter dialog shows no picture\n");
        ++*failures;
    }
    saveMaskedShot(areas, out, QStringLiteral("dome_shelter"), failures);
    areas->hide();
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_video_analyse_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    CGlobalLogic::Instance();
    Tesra_DeviceAbility ability {};
    ability.Flags[183] = 1;
    g_deviceAbility = &ability;
    g_configLogin = 1;
    g_configChannel = 0;
    g_configAnalogChannels = 4;

    shoot(out, &failures);

    // Cleared while ability still exists, since the application outlives it.
    g_deviceAbility = nullptr;
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
