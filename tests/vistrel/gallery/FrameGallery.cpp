// Shows the login dialog and the home page (with every entry the main window
// adds) in the default skin at one interface scale and saves screenshots of
// them. Fails when a picture they name is missing or cannot be read, or a
// shot is empty or not of the expected size. Run under Xvfb for real
// windows; the scale is 1 + 0.25 x level:
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_frame_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CGlobalLogic.h"
#include "ui/CAdminPasswordDlg.h"
#include "ui/CButtonPanel.h"
#include "ui/CCapsLockReader.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CFunToolButton.h"
#include "ui/CHomeWidget.h"
#include "ui/CLoginDlg.h"
#include "ui/CSkinManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <cstdio>

namespace {

bool g_ok = true;

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    g_ok = false;
}

void checkPicture(const QString &path)
{
    if (QImage(path).isNull())
        fail(QStringLiteral("missing picture %1").arg(path));
}

// Saves the window's picture; it must be of the size and show more than a
// flat fill.
void shoot(QWidget *window, const QSize &expected, const QString &file, int minColours = 16)
{
    const QImage shot = window->grab().toImage();
    if (shot.size() != expected)
        fail(QStringLiteral("%1: %2 x %3, expected %4 x %5")
                 .arg(file)
                 .arg(shot.width())
                 .arg(shot.height())
                 .arg(expected.width())
                 .arg(expected.height()));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < minColours; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < minColours; x += 7)
            colours.insert(shot.pixel(x, y));
    if (colours.size() < minColours)
        fail(QStringLiteral("%1 is empty").arg(file));
    if (!shot.save(file))
        fail(QStringLiteral("cannot write %1").arg(file));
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
    CGlobalLogic::Instance();

    checkPicture(skinPath() + QStringLiteral("/logos/logo_top_login.png"));
    {
        CLoginDlg login;
        login.move(0, 0);
        login.show();
        settle(700);
        shoot(&login, QSize(px(500), px(310)), out + QStringLiteral("/login.png"));
        // The new password the built-in administrator sets before going on,
        // over the login dialog as it shows.
        CAdminPasswordDlg ask(QStringLiteral("admin"), &login);
        ask.newPasswordEdit()->setText(QStringLiteral("secret"));
        ask.show();
        settle(300);
        shoot(&ask, QSize(px(420), px(300)), out + QStringLiteral("/admin_password.png"));
    }

    // The password field with its eye; focusing it reads the keyboard's Caps
    // Lock state (the X server's under Xvfb).
    checkPicture(skinPath() + QStringLiteral("/icons/NormalFalseEye.png"));
    checkPicture(skinPath() + QStringLiteral("/icons/NormalTrueEye.png"));
    {
        QWidget box;
        box.setObjectName(QStringLiteral("MainWindow"));
        box.setStyleSheet(
            QStringLiteral("QWidget#MainWindow{background-color:%1;}").arg(skinColor(SkinMainBack).name()));
        auto *column = new QVBoxLayout(&box);
        auto *hidden = new CCapsLockTipsLineEdit(&box);
        hidden->setEchoMode(QLineEdit::Password);
        hidden->setText(QStringLiteral("secret"));
        auto *shown = new CCapsLockTipsLineEdit(&box);
        shown->setText(QStringLiteral("secret"));
        shown->eyeButton()->setChecked(true);
        column->addWidget(hidden);
        column->addWidget(shown);
        const QSize size(px(260), px(100));
        box.setFixedSize(size);
        box.move(0, 0);
        box.show();
        hidden->setFocus();
        settle(200);
        std::printf("caps lock state %d\n", CCapsLockReader::state());
        shoot(&box, size, out + QStringLiteral("/password_fields.png"), 4);
    }

    QWidget window;
    window.setObjectName(QStringLiteral("MainWindow"));
    window.setStyleSheet(
        QStringLiteral("QWidget#MainWindow{background-color:%1;}").arg(skinColor(SkinMainBack).name()));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new CHomeWidget(&window);
    layout->addWidget(page);
    const struct
    {
        int group;
        const char *text;
        const char *picture;
        int id;
    } entries[] = { { 0, "Monitor", "Monitor", 1 }, { 0, "Device Manager", "DeviceManager", 6 },
        { 0, "Playback", "PlayBack", 7 }, { 0, "Record Settings", "RecordSettings", 8 }, { 0, "Log", "Log", 9 },
        { 0, "Alarm Info", "AlarmInfo", 12 }, { 1, "Device Config", "DeviceConfig", 13 },
        { 1, "Alarm Config", "AlarmConfig", 14 }, { 1, "Tour Config", "TourConfig", 10 },
        { 1, "User Manager", "UserManager", 15 }, { 1, "System Config", "SystemConfig", 11 }, { 2, "Map", "Map", 50 },
        { 2, "Decoder", "decoder", 47 }, { 2, "Backup", "Backup", 46 }, { 2, "Batch Upgrade", "BatchUpgrade", 48 },
        { 2, "Skedra", "Skedra", 49 } };
    for (const auto &e : entries) {
        const QString text = QString::fromLatin1(e.text);
        page->addFunction(e.group, text, text, QIcon(), e.id, QString::fromLatin1(e.picture));
    }
    for (int group = 0; group < 3; ++group) {
        for (QAbstractButton *b : page->panel(group)->buttonGroup()->buttons()) {
            auto *button = qobject_cast<CFunToolButton *>(b);
            for (const QString &path :
                { button->normalImage(), button->hoverImage(), button->pressedImage(), button->disabledImage() })
                checkPicture(path);
            if (button->hoverImage() == button->normalImage() || button->disabledImage() == button->normalImage())
                fail(QStringLiteral("button %1 lacks its own pictures").arg(button->functionId()));
        }
    }
    const QSize size(px(1180), px(760));
    window.resize(size);
    window.move(0, 0);
    window.show();
    settle(400);
    shoot(&window, size, out + QStringLiteral("/home.png"));
    // One button disabled, to see its look.
    page->panel(1)->buttonGroup()->button(14)->setEnabled(false);
    settle(100);
    shoot(&window, size, out + QStringLiteral("/home_disabled.png"));

    CGlobalLogic::UnInstance();
    std::printf("%s\n", g_ok ? "frame gallery: all shots saved" : "frame gallery: FAILED");
    return g_ok ? 0 : 1;
}
