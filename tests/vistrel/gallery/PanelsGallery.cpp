// Shows the live view's control panels in the default skin at one interface
// scale and saves a screenshot of each: the PTZ panel, the preset tour
// dialog, the colour panel, the window tool bar, the split and tour tool bar
// and the side bar beside its PTZ panel. It fails when a picture the panels
// name is missing or a shot is empty or of the wrong size.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_panels_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalLogic.h"
#include "liveview/CMonitorToolBar.h"
#include "liveview/SideBar.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/video/CColorControlWidget.h"
#include "ui/video/CPointTourDialog.h"
#include "ui/video/CPtzCtrlPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

bool picturesPresent()
{
    bool ok = true;
    QStringList skin { "/icons/extend.png", "/icons/image_narrow.png", "/icons/image_enlarg.png",
        "/icons/iris_narrow.png", "/icons/iris_enlarg.png", "/icons/focus_narrow.png", "/icons/focus_enlarg.png",
        "/icons/sound.png", "/buttons/preset_jump.png", "/buttons/plus.png", "/buttons/reduce.png",
        "/buttons/ptz_start.png", "/buttons/ptz_stop.png", "/buttons/config.png", "/buttons/sys_cls.png",
        "/buttons/MaximazeWindow.png", "/buttons/SaveView.png", "/buttons/StartTour.png", "/buttons/StopTour.png",
        "/buttons/StartRecordAll.png", "/buttons/StopRecordAll.png", "/images/ptz_pad.png", "/images/ptz_pad_hover.png",
        "/images/ptz_pad_pressed.png" };
    for (int n : { 1, 4, 6, 8, 9, 16, 25, 36, 64 })
        skin.append(QStringLiteral("/buttons/split%1.png").arg(n));
    QStringList paths;
    for (const QString &path : skin)
        paths.append(skinPath() + path);
    for (const char *name : { "stop", "snapshot", "unrecord", "audio", "arrow_left" })
        paths.append(QStringLiteral(":/resources/images/%1.png").arg(QLatin1String(name)));
    for (int n = 1; n <= 6; ++n) {
        paths.append(QStringLiteral(":/resources/images/button%1 normal.png").arg(n));
        paths.append(QStringLiteral(":/resources/images/button%1 press.png").arg(n));
    }
    for (const QString &path : paths) {
        if (QImage(path).isNull()) {
            std::fprintf(stderr, "missing picture %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);

    bool ok = picturesPresent();
    auto shoot = [&ok, &out](QWidget *widget, const QSize &expected, const QString &name) {
        const QImage shot = widget->grab().toImage();
        if (shot.isNull() || (expected.isValid() && widget->size() != expected) || distinctColours(shot, 2) < 12) {
            std::fprintf(stderr, "%s: empty or %dx%d\n", qPrintable(name), widget->width(), widget->height());
            ok = false;
        }
        if (!shot.save(out + "/" + name + ".png")) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
            ok = false;
        }
    };

    CPtzCtrlPanel ptz;
    ptz.show();
    settle();
    shoot(&ptz, QSize(), "ptz_panel");

    CPointTourDialog tour(&ptz);
    tour.setTourNumber(3);
    tour.show();
    settle();
    shoot(&tour, QSize(278, 177), "preset_tour_dialog");
    tour.hide();

    CColorControlWidget color;
    color.setColorValues(96, 64, 80, 40);
    color.show();
    settle();
    // The form's rows need more than the starting 150 x scale: the layout grows it.
    shoot(&color, QSize(), "colour_panel");

    QWidget bars;
    bars.setObjectName("MainWindow");
    bars.setStyleSheet(QStringLiteral("QWidget#MainWindow{background-color:%1;}").arg(skinColor(SkinMainBack).name()));
    auto *layout = new QVBoxLayout(&bars);
    auto *monitor = new CMonitorToolBar(&bars);
    monitor->SetShowWndNo(4);
    monitor->setWndBtnState(BTN_RECORD, 1);
    layout->addWidget(monitor);
    const int splits[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };
    auto *split = new CVToolBtnPanel(splits, 9, &bars, 0);
    split->updateTourTask();
    unsigned char block[CVToolBtnPanel::kVolumeConfigSize] = {};
    const qint32 on = 1;
    const qint32 volume = 60;
    std::memcpy(block, &on, 4);
    std::memcpy(block + 36, &volume, 4);
    split->setVolumeConfig(block);
    layout->addWidget(split);
    bars.resize(px(1100), bars.sizeHint().height());
    bars.show();
    settle();
    shoot(monitor, QSize(), "window_tool_bar");
    shoot(split, QSize(), "split_tool_bar");
    if (monitor->height() != 25)
        ok = false;

    QWidget host;
    host.setObjectName("MainWindow");
    host.setStyleSheet(QStringLiteral("QWidget#MainWindow{background-color:#2b4060;}"));
    host.resize(px(420), px(320));
    host.move(px(700), px(200));
    auto *side = new SideBar(&host);
    side->setHostWidget(&host);
    side->setCollapsed(false, false);
    host.show();
    settle();
    side->actions().at(0)->setChecked(true);
    settle();
    shoot(&host, QSize(), "side_bar");
    if (side->size() != QSize(40, 120) || !SideBar::ptzPanel() || !SideBar::ptzPanel()->isVisible())
        ok = false;
    // The bar and its panel together, as the screen shows them.
    const QRect both = SideBar::ptzPanel()->frameGeometry().united(host.frameGeometry());
    QImage sheet(both.size(), QImage::Format_RGB32);
    sheet.fill(Qt::black);
    {
        QPainter p(&sheet);
        p.drawImage(host.pos() - both.topLeft(), host.grab().toImage());
        p.drawImage(SideBar::ptzPanel()->pos() - both.topLeft(), SideBar::ptzPanel()->grab().toImage());
    }
    sheet.save(out + "/side_bar_with_panel.png");

    CGlobalLogic::UnInstance();
    std::printf("screenshots in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
