// Shared set-up of the gallery programs: a home of their own with the built
// skin and a config.ini at the zoom level (scale 1 + 0.25 x level), then the
// settings, the skin, its style sheet and the font applied to the program.
#pragma once

#include "CSilentPeers.h"
#include "TestPaths.h"
#include "core/CMainIni.h"
#include "platform/CIniFile.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

#include <cstdio>

class CGalleryHome
{
public:
    // Before the QApplication exists: TESRA_HOME names the new home.
    explicit CGalleryHome(const QString &zoomLevel)
    {
        QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), m_home.filePath("skin"));
        QFile::link(TestPaths::AppDir() + QStringLiteral("/icons"), m_home.filePath("icons"));
        QFile config(m_home.filePath("config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write(QString("[GUI]\nCustomZoom=true\nZoomMultiple=%1\n").arg(zoomLevel).toLatin1());
        // The cloud and the LAN search at silent addresses of the gallery's
        // own: a simulator on the default addresses is never asked.
        config.write(m_silent.ConfigText().toUtf8());
        config.close();
        qputenv("TESRA_HOME", m_home.path().toLocal8Bit());
    }

    // With the application: loads the settings and the skin and styles it.
    static void applySkin(QApplication &app)
    {
        CMainIni::loadData();
        loadSkin();
        app.setStyleSheet(skinStyleSheet());
        QFont font = app.font();
        font.setPointSize(CMainIni::getFontSize());
        app.setFont(font);
        std::printf("scale %.2f, skin %s\n", CMainIni::getScale(), qPrintable(skinPath()));
    }

    const CSilentPeers &silent() const { return m_silent; }

    // LAN searches of a gallery that runs a simulator of its own go to its
    // discovery addresses; before the library starts, which reads them once.
    void setDiscovery(const std::string &list)
    {
        CIniFile(m_home.filePath("config.ini"))
            .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"), QString::fromStdString(list));
    }

private:
    CSilentPeers m_silent;
    QTemporaryDir m_home;
};

// Lets the event loop run for a while (layouts, fades, first paints).
inline void settle(int ms = 200)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Lets events run until done, at most ms milliseconds.
inline bool settleUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The pictures the skin's style sheet names (its url(...) entries), once each.
inline QStringList styleSheetPictures()
{
    QStringList paths;
    const QRegularExpression url(QStringLiteral("url\\(\\s*\"?([^\")]+)\"?\\s*\\)"));
    auto it = url.globalMatch(skinStyleSheet());
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// Whether every picture loads; names each one that does not.
inline bool picturesLoad(const QStringList &paths)
{
    bool ok = true;
    for (const QString &path : paths) {
        if (QImage(path).isNull()) {
            std::fprintf(stderr, "missing picture %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok;
}

// Pixels at scale 1, at the interface scale, truncated as the widgets do.
inline int px(int pixels)
{
    return static_cast<int>(static_cast<float>(pixels) * CMainIni::getScale());
}

// How many colours a shot shows, sampling every step-th pixel of every
// step-th row: an empty or blank shot has one or two.
inline int distinctColours(const QImage &image, int step = 3)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step) {
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// Grabs the widget and saves it as <out>/<name>.png, printing the outcome;
// counts a failure when the shot is empty, blank, not of the widget's size or
// not saved.
inline bool saveShot(QWidget *widget, const QString &out, const QString &name, int *failures)
{
    const QImage image = widget->grab().toImage();
    const bool sized = image.size() == widget->size() * widget->devicePixelRatioF();
    const bool saved = !image.isNull() && distinctColours(image) > 2 && sized && image.save(out + "/" + name + ".png");
    std::printf("%s %dx%d %s\n", qPrintable(name), image.width(), image.height(), saved ? "ok" : "FAILED");
    if (!saved)
        ++*failures;
    return saved;
}

// saveShot for a window cut to a shape: transparent outside its mask.
inline bool saveMaskedShot(QWidget *dialog, const QString &out, const QString &name, int *failures)
{
    if (!saveShot(dialog, out, name, failures))
        return false;
    const QString path = out + "/" + name + ".png";
    const QImage shot(path);
    QImage shaped(shot.size(), QImage::Format_ARGB32);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    const qreal ratio = dialog->devicePixelRatioF();
    painter.scale(ratio, ratio);
    if (!dialog->mask().isEmpty())
        painter.setClipRegion(dialog->mask());
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(dialog->size())), shot);
    painter.end();
    return shaped.save(path);
}
