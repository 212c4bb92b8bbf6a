// Shows the video diagnosis dialog with every check, the face detection area
// dialog with a rectangle, the tripwire and alert-area dialog with a line and
// with a polygon, and the object rule dialog with its area, each over a
// captured picture, in the default skin at one interface scale, and saves
// screenshots. Fails when a shot is empty or not of the dialog's size, or a
// dialog shows no picture. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_analysis_dialogs_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "devconfig/analysis/AnalysisRuleLayout.h"
#include "devconfig/analysis/CRegulationGoods.h"
#include "devconfig/analysis/CRegulationPaintMyLabel.h"
#include "devconfig/analysis/CRegulationPainting.h"
#include "devconfig/analysis/CRegulationdiagnosis.h"
#include "devconfig/analysis/CRuleGoodsMyLabel.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A 16:9 stand-in for a captured picture: a corridor with two people.
QString writePicture(const QString &folder)
{
    // A new QImage has undefined pixels, so the wall gradient must cover the whole rectangle
    // before anything else is drawn.
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 0, 720);
    wall.setColorAt(0, QColor(190, 180, 160));
    wall.setColorAt(1, QColor(90, 85, 80));
    painter.fillRect(image.rect(), wall);
    // The floor takes the lowest third, from row 480 to the bottom edge, and hides the wall's
    // gradient there.
    painter.fillRect(0, 480, 1280, 240, QColor(70, 70, 74));
    painter.setBrush(QColor(230, 200, 170));
    // Without this the ellipses would get an outline. The fillRect calls bring their own colour
    // and use neither pen nor brush.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        // The second figure stands 380 pixels to the right of the first. Its head is centred on x
        // 800, and its body runs from 730 for 140 pixels, so both share the same middle.
        painter.drawEllipse(QPoint(420 + i * 380, 260), 55, 70);
        painter.fillRect(350 + i * 380, 340, 140, 300, i ? Qt::darkBlue : Qt::darkRed);
    }
    // The painter must finish with the image before it is saved.
    painter.end();
    const QString path = folder + QStringLiteral("/capture.png");
    image.save(path);
    return path;
}

// A missing picture is reported and counted but does not stop the run, so the remaining dialogs
// still get their shots.
void missingPicture(bool shown, const char *what, int *failures)
{
    if (!shown) {
        std::fprintf(stderr, "the %s shows no picture\n", what);
        ++*failures;
    }
}

// One painting dialog serves both the line and the polygon, followed by the object dialog. Rules
// go in as raw bytes at the offsets of analysis_layout, while the picture arrives through the
// dialog's own updateCapturePic signal, emitted here in place of a real capture.
void shootRuleDialogs(const QString &out, const QString &picture, int *failures)
{
    using namespace analysis_layout;
    CRegulationPainting painting;
    std::array<char, kPeaSize> rule {};
    writeI32(rule.data(), kPeaLineChosen, 1);
    // Two points as 16-bit x and y pairs: (2600, 7400) and (5600, 900). memcpy puts them in place
    // whatever the alignment of the offset.
    const int16_t line[4] = { 2600, 7400, 5600, 900 };
    std::memcpy(rule.data() + kPeaLine + kLinePoints, line, sizeof line);
    painting.setRuleData(rule.data());
    painting.show();
    settle(200);
    Q_EMIT painting.updateCapturePic(picture);
    settle(300);
    missingPicture(painting.picture()->hasPicture(), "tripwire dialog", failures);
    saveMaskedShot(&painting, out, QStringLiteral("rule_tripwire"), failures);

    std::array<char, kPeaSize> area {};
    writeI32(area.data(), kPeaAreaChosen, 1);
    // The count must match the array copied next: five corners are ten 16-bit values.
    writeI32(area.data(), kPeaArea + kAreaCount, 5);
    const int16_t corners[10] = { 1800, 4200, 3600, 2100, 6400, 2600, 6900, 6800, 2600, 7300 };
    std::memcpy(area.data() + kPeaArea + kAreaPoints, corners, sizeof corners);
    // The new buffer leaves the line's switch at zero, so the polygon replaces the tripwire in the
    // open dialog. The picture is not sent again; the one emitted before serves this shot too.
    painting.setRuleData(area.data());
    settle(300);
    saveMaskedShot(&painting, out, QStringLiteral("rule_alert_area"), failures);
    painting.hide();

    CRegulationGoods goods;
    std::array<char, kGoodsSize> objects {};
    // The switch and the corners must use the same index, or the enabled rule would have no area.
    // Four corners make the eight values of the box.
    writeI32(objects.data(), goodsSwitch(1), 1);
    writeI32(objects.data(), goodsArea(1) + kCornerBlock + kCornerCount, 4);
    const int16_t box[8] = { 4600, 4300, 7200, 4100, 7500, 7600, 4400, 7700 };
    std::memcpy(objects.data() + goodsArea(1) + kCornerBlock + kCornerPoints, box, sizeof box);
    goods.setGoodsRule(objects.data(), 4);
    goods.show();
    settle(200);
    Q_EMIT goods.updateCapturePic(picture);
    settle(300);
    missingPicture(goods.picture()->hasPicture(), "object rule dialog", failures);
    saveMaskedShot(&goods, out, QStringLiteral("rule_objects"), failures);
    goods.hide();
}

void shoot(const QString &out, int *failures)
{
    CRegulationdiagnosis diagnosis;
    // The dialog takes the ten 32-bit values as plain bytes. The same array is set again below
    // with the flag false, so the two shots differ by that flag alone.
    int32_t rule[10] = { 4, 1, 0, 1, 0, 0, 1, 1, 0, 1 };
    diagnosis.setRule(reinterpret_cast<const char *>(rule), true);
    diagnosis.show();
    settle(300);
    saveMaskedShot(&diagnosis, out, QStringLiteral("diagnosis"), failures);
    diagnosis.setRule(reinterpret_cast<const char *>(rule), false);
    settle(200);
    saveMaskedShot(&diagnosis, out, QStringLiteral("diagnosis_short"), failures);
    diagnosis.hide();

    // QTemporaryDir deletes the picture with the folder when it goes out of scope, so it has to
    // outlive each dialog that loads the file, including those of shootRuleDialogs.
    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());
    CFaceDetectSelectAreaConfig face;
    // These four values are 32-bit, unlike the 16-bit points of the rule dialogs; a narrower array
    // would be misread through the cast.
    const int32_t area[4] = { 2200, 1400, 3800, 5200 };
    face.show();
    settle(200);
    face.setArea(reinterpret_cast<const char *>(area), picture);
    settle(300);
    if (static_cast<QLabel *>(face.pictureLabel())->pixmap().isNull()) {
        std::fprintf(stderr, "the face area dialog shows no picture\n");
        ++*failures;
    }
    saveMaskedShot(&face, out, QStringLiteral("face_area"), failures);
    face.hide();

    shootRuleDialogs(out, picture, failures);
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_analysis_dialogs_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    // The dialogs are locals of shoot and its helper, so they are gone before the application
    // object is destroyed.
    shoot(out, &failures);
    return failures == 0 ? 0 : 1;
}
