// Shows the add-view dialog, the alarm-link project dialog and its tile in the default
// skin at one interface scale and saves screenshots cut to their rounded
// window shape. Fails when a shot is empty or not of its dialog's size, a
// dialog does not have its size, or a picture of the style sheet is missing.
// Run under Xvfb:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_view_dialogs_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "liveview/tour/AlarmLinkSetInfo.h"
#include "liveview/tour/CAddViewProjectDlg.h"
#include "liveview/tour/CAlarmLinkNodeWidget.h"
#include "liveview/tour/CLinkProjectConfig.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char **argv)
{
    const QString level = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(level);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vistrel_view_dialogs_gallery <output folder> [zoom level]\n");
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
        CAddViewProjectDlg dialog;
        dialog.show();
        dialog.nameEdit()->setText(QStringLiteral("North gate"));
        settle();
        saveMaskedShot(&dialog, out, QStringLiteral("add_view"), &failures);
        if (dialog.size() != QSize(px(350), px(200)))
            ++failures;
    }
    {
        CLinkProjectConfig dialog;
        dialog.initProject(-1);
        dialog.setVideoNum(0, QStringLiteral("5"));
        dialog.setVideoNum(1, QStringLiteral("6"));
        dialog.show();
        settle(400);
        saveMaskedShot(&dialog, out, QStringLiteral("alarm_link"), &failures);
        if (dialog.size() != QSize(px(800), px(480)))
            ++failures;
    }
    {
        AlarmLinkSetInfo project;
        project.valid = 1;
        project.wndNum = 9;
        // On a tile frame of the tour pages, as an owner page would place it.
        QFrame frame;
        frame.setObjectName(QStringLiteral("CTourNodeWidget"));
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(px(6), px(6), px(6), px(6));
        auto *tile = new CAlarmLinkNodeWidget(&frame);
        tile->setProject(0, project);
        layout->addWidget(tile);
        frame.resize(px(150), px(115));
        frame.show();
        settle();
        saveShot(&frame, out, QStringLiteral("alarm_link_tile"), &failures);
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return failures == 0 ? 0 : 1;
}
