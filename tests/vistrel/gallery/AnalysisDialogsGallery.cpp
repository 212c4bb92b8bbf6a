// Shows the video diagnosis dialog with every check and the face detection
// area dialog with a rectangle over a captured picture, in the default skin
// at one interface scale, and saves screenshots. Fails when a shot is empty
// or not of the dialog's size, or the area dialog shows no picture. Run under
// Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_analysis_dialogs_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "devconfig/analysis/CRegulationdiagnosis.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// A 16:9 stand-in for a captured picture: a corridor with two people.
QString writePicture(const QString &folder)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wall(0, 0, 0, 720);
    wall.setColorAt(0, QColor(190, 180, 160));
    wall.setColorAt(1, QColor(90, 85, 80));
    painter.fillRect(image.rect(), wall);
    painter.fillRect(0, 480, 1280, 240, QColor(70, 70, 74));
    painter.setBrush(QColor(230, 200, 170));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        painter.drawEllipse(QPoint(420 + i * 380, 260), 55, 70);
        painter.fillRect(350 + i * 380, 340, 140, 300, i ? Qt::darkBlue : Qt::darkRed);
    }
    painter.end();
    const QString path = folder + QStringLiteral("/capture.png");
    image.save(path);
    return path;
}

void shoot(const QString &out, int *failures)
{
    CRegulationdiagnosis diagnosis;
    int32_t rule[10] = { 4, 1, 0, 1, 0, 0, 1, 1, 0, 1 };
    diagnosis.setRule(reinterpret_cast<const char *>(rule), true);
    diagnosis.show();
    settle(300);
    saveMaskedShot(&diagnosis, out, QStringLiteral("diagnosis"), failures);
    diagnosis.setRule(reinterpret_cast<const char *>(rule), false);
    settle(200);
    saveMaskedShot(&diagnosis, out, QStringLiteral("diagnosis_short"), failures);
    diagnosis.hide();

    QTemporaryDir folder;
    const QString picture = writePicture(folder.path());
    CFaceDetectSelectAreaConfig face;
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
    shoot(out, &failures);
    return failures == 0 ? 0 : 1;
}
