// Shows a 3 x 3 grid of live-view windows in the default skin at one
// interface scale and saves screenshots of it, for checking the video window
// core by eye: playing windows (a test picture painted into each main frame
// the way the players do, through an event filter), the active window's
// border, an empty window, a message, the fisheye tool and the zoom slider.
// It also saves a sheet of the fisheye tool's pictures and the PTZ cursors,
// and fails when a picture is missing or a shot is empty.
// Run under Xvfb for real windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_liveview_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/video/CScaleSlider.h"
#include "ui/video/CVRToolWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWindow.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Paints a test picture into a main frame's paint event, as a player does.
class FakePlayer : public QObject
{
public:
    FakePlayer(QWidget *frame, int channel, QColor tint)
        : QObject(frame)
        , m_frame(frame)
        , m_channel(channel)
        , m_tint(tint)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_frame || event->type() != QEvent::Paint)
            return false;
        QPainter p(m_frame);
        const QRect r = m_frame->rect();
        QLinearGradient sky(0, 0, 0, r.height());
        sky.setColorAt(0, m_tint.lighter(150));
        sky.setColorAt(0.6, m_tint);
        sky.setColorAt(1, m_tint.darker(250));
        p.fillRect(r, sky);
        // A street: ground, a road and a few buildings.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 44, 48));
        p.drawRect(QRect(0, r.height() * 2 / 3, r.width(), r.height() / 3 + 1));
        p.setBrush(QColor(90, 94, 100));
        QPolygon road;
        road << QPoint(r.width() * 2 / 5, r.height() * 2 / 3) << QPoint(r.width() * 3 / 5, r.height() * 2 / 3)
             << QPoint(r.width() * 9 / 10, r.height()) << QPoint(r.width() / 10, r.height());
        p.drawPolygon(road);
        for (int i = 0; i < 5; ++i) {
            const int w = r.width() / 9;
            const int h = r.height() / 4 + (i * 37 % 5) * r.height() / 20;
            const int x = i * r.width() / 5 + (i % 2) * w / 3;
            p.setBrush(QColor(60 + i * 12, 64 + i * 10, 72 + i * 8));
            p.drawRect(QRect(x, r.height() * 2 / 3 - h, w, h));
        }
        QFont font = p.font();
        font.setPixelSize(std::max(8, r.height() / 14));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(px(8), px(6), -px(8), -px(6)), Qt::AlignRight | Qt::AlignTop,
            QStringLiteral("2024-05-17 10:%1:27").arg(10 + m_channel, 2, 10, QLatin1Char('0')));
        p.drawText(r.adjusted(px(8), px(6), -px(8), -px(6)), Qt::AlignLeft | Qt::AlignBottom,
            QStringLiteral("CAM %1").arg(m_channel + 1));
        return true;
    }

private:
    QWidget *m_frame;
    int m_channel;
    QColor m_tint;
};

QImage emptyWindowPicture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(22, 26, 32));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(58, 67, 80), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(130, 95, 60, 40), 6, 6);
    p.drawEllipse(QPointF(160, 115), 12, 12);
    return image;
}

// The fisheye pictures (normal and selected) and the PTZ cursors on one sheet.
QImage artSheet()
{
    const QStringList shapes { "Tool", "Ceiling", "Wall", "Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders",
        "Rectangle", "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R" };
    const int cell = px(48);
    QImage sheet(cell * shapes.size(), cell * 3 + px(40), QImage::Format_RGB32);
    sheet.fill(QColor(0, 0, 0));
    QPainter p(&sheet);
    for (int i = 0; i < shapes.size(); ++i) {
        for (int row = 0; row < 2; ++row) {
            const QString path = skinPath()
                + QStringLiteral("/icons/Faskel/VR_%1_%2.png").arg(shapes.at(i), row == 0 ? "Normal" : "Select");
            p.fillRect(QRect(i * cell + px(4), row * cell + px(4), cell - px(8), cell - px(8)), QColor(0, 0, 0, 200));
            p.drawImage(QRect(i * cell + px(8), row * cell + px(8), cell - px(16), cell - px(16)), QImage(path));
        }
    }
    const char *cursors[] = { "center", "up", "down", "left", "right", "leftup", "leftdown", "rightup", "rightdown" };
    p.fillRect(QRect(0, 2 * cell, sheet.width(), cell + px(40)), QColor(90, 110, 90));
    for (int i = 0; i < 9; ++i)
        p.drawImage(QPoint(i * cell + px(8), 2 * cell + px(8)),
            QImage(QStringLiteral(":/resources/images/ptz%1.png").arg(QLatin1String(cursors[i]))));
    return sheet;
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

    bool ok = true;
    // Every picture the style sheets of these widgets name must be in the skin.
    QStringList pictures;
    for (const char *name : { "Tool", "Ceiling", "Wall", "Ball", "Ball_Hat", "Ball_Bowl", "Cylinder", "Cylinders",
             "Rectangle", "Rectangle_2R", "Grid_4R", "Grid_1O_5R", "Grid_1L_2R", "Grid_3R" }) {
        for (const char *state : { "Normal", "Select" })
            pictures.append(skinPath() + QStringLiteral("/icons/Faskel/VR_%1_%2.png").arg(name, state));
    }
    ok = picturesLoad(pictures);

    QWidget window;
    window.setObjectName("MainWindow");
    window.setWindowTitle("Live view");
    window.setStyleSheet(
        QStringLiteral("QWidget#MainWindow{background-color:%1;}").arg(skinColor(SkinMainBack).name()));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(px(6), px(6), px(6), px(6));
    auto *grid = new CVideoWindow(&window);
    layout->addWidget(grid);

    const QImage background = emptyWindowPicture();
    const char *titles[] = { "Gate_CH01", "Parking_CH02", "Lobby_CH03", "Warehouse_CH04", "Fisheye_CH01", "Roof_CH06",
        "Office_CH07", nullptr, nullptr };
    const QColor tints[] = { QColor(70, 110, 160), QColor(120, 100, 80), QColor(80, 120, 90), QColor(100, 90, 130),
        QColor(60, 100, 140), QColor(140, 90, 70), QColor(90, 110, 120) };
    QList<CVideoWidget *> overlays;
    for (int i = 0; i < 9; ++i) {
        auto *overlay = new CVideoWidget(grid, i, 6, 0);
        overlay->surface()->setBackgroundPicture(&background);
        overlay->setKeepProportion(true);
        grid->addWindow(overlay);
        overlays.append(overlay);
        if (titles[i]) {
            new FakePlayer(overlay->surface()->mainFrame(), i, tints[i]);
            overlay->setWndStatus(1);
            overlay->setTitle(QString::fromLatin1(titles[i]));
        }
    }
    grid->SetShowWndNum(9);
    grid->updateLayout();

    // Proportions: the fifth window keeps 16:9 of its camera.
    overlays[5]->setProportion(16.0 / 9);
    // The message of an empty window.
    overlays[8]->setWndMessage(WND_MES_TEXT, 0, QStringLiteral("Unbinding Channel"));

    const QSize windowSize(px(330) * 3 + px(12), px(250) * 3 + px(12));
    window.resize(windowSize);
    window.move(0, 0);
    window.show();
    settle(300);

    // The active window: its border and its title bar on top.
    overlays[4]->OnActive(true, false);
    // A fisheye camera: the library reports type, mount and shape through the frame.
    QMetaObject::invokeMethod(
        overlays[4]->surface()->mainFrame(), "sig_setVRFishType", Q_ARG(int, 1), Q_ARG(int, 0), Q_ARG(int, 0));
    if (QToolButton *vr = overlays[4]->surface()->vrToolButton())
        vr->click();
    else
        ok = false;
    // A two-lens camera's zoom slider.
    overlays[1]->showScaleSlider(true);
    overlays[1]->setScaleSliderValue(3.5f);
    settle(300);

    // What the shots must show: the tool and the slider up, sizes as laid out.
    CVRToolWidget *tool = overlays[4]->surface()->vrTool();
    CScaleSlider *slider = overlays[1]->surface()->scaleSlider();
    if (!tool || !tool->isVisible() || !slider || !slider->isVisible() || slider->label()->text() != "4.5") {
        std::fprintf(stderr, "the fisheye tool or the zoom slider is not shown\n");
        ok = false;
    }
    const QImage shot = window.grab().toImage();
    if (shot.size() != window.size() * shot.devicePixelRatio() || distinctColours(shot) < 50) {
        std::fprintf(stderr, "the grid shot is empty or of the wrong size\n");
        ok = false;
    }

    auto save = [&ok, &out](const QImage &image, const QString &name) {
        const bool saved = !image.isNull() && image.save(out + "/" + name + ".png");
        if (!saved)
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        ok &= saved;
    };
    save(shot, "liveview_grid");
    if (QScreen *screen = QGuiApplication::primaryScreen())
        save(screen->grabWindow(0).copy(window.frameGeometry()).toImage(), "liveview_screen");
    save(overlays[4]->grab().toImage(), "liveview_fisheye_window");
    save(overlays[1]->grab().toImage(), "liveview_slider_window");
    save(artSheet(), "liveview_pictures");

    std::printf("screenshots in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
