// Shows the live view's colour, capture and multi-lens join dialogs in the
// default skin at one interface scale and saves screenshots. Fails when a
// shot is empty or not of its dialog's size, a dialog's form does not have its
// size, or a picture of the style sheet is missing. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_live_dialogs_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "liveview/dialogs/CCaptureDialog.h"
#include "liveview/dialogs/CMultiLensJoinDlg.h"
#include "liveview/dialogs/CVideoColorDlg.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A picture as a camera might send: a sky gradient over a ground and a house.
QString makePicture(const QString &folder)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(60, 110, 190));
    sky.setColorAt(1, QColor(190, 215, 240));
    painter.fillRect(0, 0, 1920, 700, sky);
    painter.fillRect(0, 700, 1920, 380, QColor(70, 120, 60));
    painter.fillRect(700, 420, 520, 360, QColor(180, 150, 120));
    painter.setBrush(QColor(150, 60, 50));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({ QPoint(660, 430), QPoint(960, 220), QPoint(1260, 430) }));
    painter.fillRect(900, 600, 120, 180, QColor(90, 60, 40));
    painter.end();
    const QString path = folder + QStringLiteral("/Hall_01_20261213101500.png");
    image.save(path);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_live_dialogs_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);
    CGlobalLogic::Instance();

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;
    {
        CVideoColorDlg dialog;
        dialog.onDefault();
        dialog.show();
        settle();
        saveShot(&dialog, out, QStringLiteral("video_color"), &failures);
        if (dialog.findChild<QFrame *>(QStringLiteral("BoxDialog"))->size() != QSize(px(500), px(450)))
            ++failures;
    }
    {
        QTemporaryDir pictures;
        CCaptureDialog dialog;
        if (dialog.setCaptureInfo(0, 0, 0, makePicture(pictures.path())) != 0)
            ++failures;
        dialog.show();
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("capture"), &failures);
        if (dialog.size() != QSize(px(750), px(450)))
            ++failures;
    }
    {
        CMultiLensJoinDlg dialog;
        dialog.setDeviceInfo(0, 0);
        dialog.deviceLabel()->setText(QStringLiteral("Hall  Ch1"));
        dialog.show();
        settle();
        saveShot(&dialog, out, QStringLiteral("multi_lens_join"), &failures);
        if (dialog.findChild<QFrame *>(QStringLiteral("BoxDialog"))->size() != QSize(px(320), px(160)))
            ++failures;
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
