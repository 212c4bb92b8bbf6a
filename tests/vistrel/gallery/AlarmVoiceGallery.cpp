// Shows the "Sound Set" dialog idle and while recording (after a few
// seconds of voice) in the default skin at one interface scale, and saves
// screenshots. Fails when a picture of the style sheet is missing, or a shot
// is empty or narrower than the dialog's buttons need. Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_alarm_voice_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "devconfig/alarm/CSetSoundPlayType.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_alarm_voice_gallery <output folder> [zoom level]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    int failures = 0;
    if (!picturesLoad(styleSheetPictures()))
        ++failures;

    CSetSoundPlayType dialog;
    dialog.setDeviceChannel(1, 2, false);
    dialog.show();
    settle(300);
    // Three buttons of 75 and the margins in a row.
    if (dialog.width() < px(3 * 75 + 40) || dialog.height() < px(4 * 25 + 45)) {
        std::fprintf(stderr, "dialog %dx%d\n", dialog.width(), dialog.height());
        ++failures;
    }
    saveMaskedShot(&dialog, out, QStringLiteral("sound_set"), &failures);
    // The countdown as a recording shows it.
    dialog.onUpdateLabelTimeLimit(3);
    settle(100);
    saveMaskedShot(&dialog, out, QStringLiteral("sound_set_counting"), &failures);
    return failures == 0 ? 0 : 1;
}
