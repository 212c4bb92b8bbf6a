// Shows a message box and a toast in the default skin and saves what they look
// like, plus a sheet of every skin image at two scales, for checking the skin
// by eye (run under Xvfb for real windows):
//
//     xvfb-run -s "-screen 0 1440x900x24" vistrel_gallery <output folder>
#include "TestPaths.h"
#include "core/CMainIni.h"
#include "ui/CMessageBox.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Runs the event loop for at least the given time, so that repaints, timers and animations go on,
// which a plain sleep would hold up. The elapsed time ends the loop, not an empty queue.
void settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Window 0 stands for the whole screen, so the shot shows windows as they overlap, unlike grab()
// on one widget. Returns false without a screen or when the file cannot be written.
bool saveScreen(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path);
}

// Every PNG and the first frame of every GIF of two scale folders on the
// main background, labelled by nothing but their order (paths go to stdout).
QImage imageSheet(const QString &skinRoot)
{
    const QStringList folders = { skinRoot + "/default", skinRoot + "/default_2.0" };
    QList<QImage> images;
    for (const QString &folder : folders) {
        QDirIterator it(folder, { "*.png", "*.gif" }, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // The iterator promises no order. Sorting keeps the numbers the same from run to run as
        // long as the files are the same; it is done per folder, so the pictures of the first
        // folder all come before those of the second.
        files.sort();
        for (const QString &file : files) {
            QImage image;
            if (file.endsWith(".gif")) {
                QMovie movie(file);
                movie.jumpToFrame(0);
                // Steps on from frame 0, so a GIF of four or more frames is drawn with its fourth.
                for (int i = 0; i < 3; ++i)
                    movie.jumpToNextFrame();
                image = movie.currentImage();
            } else {
                image.load(file);
            }
            // The size before the append is the picture's index, which is also its cell: 23 is row
            // 2, column 3, counted from 0. A file that does not load prints 0x0 and still takes a
            // cell, so later numbers keep matching.
            std::printf("%3lld %s %dx%d\n", static_cast<long long>(images.size()), qPrintable(file), image.width(),
                image.height());
            images << image;
        }
    }
    const int cell = 140;
    const int columns = 10;
    // Rounds up so that a part-filled last row gets its space: 23 pictures give 32 / 10 = 3 rows,
    // 20 give 29 / 10 = 2.
    const int rows = (images.size() + columns - 1) / columns;
    QImage sheet(columns * cell, rows * cell, QImage::Format_RGB32);
    sheet.fill(skinColor(SkinMainBack));
    QPainter p(&sheet);
    for (int i = 0; i < images.size(); ++i) {
        const QRect box((i % columns) * cell, (i / columns) * cell, cell, cell);
        p.setPen(skinColor(SkinBorder));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height; taking
        // that off keeps the border inside its own cell.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        QImage image = images.at(i);
        // Only shrinks: a picture over 132 pixels either way is fitted into 132 x 132 in
        // proportion, so 264 x 66 becomes 132 x 33, and smaller ones keep their size.
        if (image.width() > cell - 8 || image.height() > cell - 8)
            image = image.scaled(cell - 8, cell - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(box.center() - QPoint(image.width() / 2, image.height() / 2), image);
    }
    return sheet;
}

} // namespace

// Returns 1 when a shot added to ok could not be saved. The skin has to be loaded before its style
// sheet and colours are used.
int main(int argc, char **argv)
{
    // A folder given by the caller wins; an empty value counts as unset. This comes before the
    // application and the skin loading, so both run with the variable in place.
    if (qEnvironmentVariableIsEmpty("TESRA_HOME"))
        qputenv("TESRA_HOME", TestPaths::AppDir().toLocal8Bit());
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    loadSkin();
    app.setStyleSheet(skinStyleSheet());
    QFont font = app.font();
    font.setPointSize(CMainIni::getFontSize());
    app.setFont(font);
    FancyMessageBox::instance();

    // A stand-in main window for the box to dim.
    QWidget window;
    window.setObjectName("MainWindow");
    // Ends at 1320 x 810, which fits the 1440 x 900 screen of the command above, so the screen
    // shots hold the whole window.
    window.setGeometry(120, 90, 1200, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLabel("Device Manager", &window);
    QFont big = title->font();
    big.setPointSize(font.pointSize() + 6);
    title->setFont(big);
    layout->addWidget(title);
    for (int i = 1; i <= 6; ++i)
        layout->addWidget(new QLabel(QString("Camera %1    192.168.1.%2    online").arg(i).arg(100 + i), &window));
    auto *button = new QPushButton("Remove", &window);
    button->setObjectName("CommonToolButton");
    button->setFixedSize(70, 22);
    layout->addWidget(button);
    layout->addStretch();
    window.show();
    settle();
    saveScreen(out + "/window.png");

    bool ok = true;
    for (int icon : { CMessageBox::Question, CMessageBox::Warning, CMessageBox::Information }) {
        // Made without standard buttons; they are added by hand below, with "No" for the question
        // alone.
        CMessageBox box(icon, "Prompt",
            icon == CMessageBox::Question ? "Are you sure to remove device: Camera 3?"
                                          : (icon == CMessageBox::Warning ? "Device is offline." : "Save Success"),
            QDialogButtonBox::NoButton, &window, false);
        box.addButton("Yes");
        if (icon == CMessageBox::Question)
            box.addButton("No");
        // Shown with show(), which returns at once, so the code can go on to take the shots while
        // the box is up.
        box.show();
        settle(300);
        // The icon's number keeps the three boxes in separate files; renumbering the icons would
        // rename the shots.
        const QString name = QString("%1/messagebox_%2").arg(out).arg(icon);
        // With &= the right side runs even after an earlier failure, so one bad save does not skip
        // the remaining shots.
        ok &= saveScreen(name + "_screen.png");
        ok &= box.panel()->grab().save(name + "_panel.png");
        box.hide();
    }

    showFancyMessage("Save Success");
    FancyMessageBox *toast = FancyMessageBox::instance();
    toast->move(window.geometry().center() - QPoint(toast->width() / 2, 0));
    // Needs the animation that showing the message started. Paused and then set to 1500 ms, the
    // fade holds still while settle runs and both shots are taken; left running, it would move on
    // between them.
    toast->fadeAnimation()->pause();
    toast->fadeAnimation()->setCurrentTime(1500);
    settle(300);
    ok &= saveScreen(out + "/toast_screen.png");
    ok &= toast->grab().save(out + "/toast_widget.png");

    // The toolkit's own file dialog in the skin (a folder picker, as the
    // export and backup pages open it).
    QFileDialog files(&window, "Export Config File", TestPaths::AppDir());
    // Qt's own widget dialog takes the application's style sheet and can be grabbed; a native one
    // would do neither.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::Directory);
    files.resize(640, 420);
    files.show();
    settle(300);
    ok &= files.grab().save(out + "/filedialog.png");
    files.hide();

    ok &= imageSheet(TestPaths::AppDir() + QStringLiteral("/skin")).save(out + "/skin_images.png");
    std::printf("screenshots in %s\n", qPrintable(out));
    return ok ? 0 : 1;
}
