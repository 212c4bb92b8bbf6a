// A fresh application folder with the default skin, a user folder with its
// "maps" folder, and the facade (the camera labels look devices up through
// it) over the real library.
#pragma once

#include "../kit/KitTestSupport.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

// A floor plan of our own: walls and rooms on a light ground.
inline QImage DrawFloorPlan(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(236, 232, 220));
    QPainter p(&image);
    p.setPen(QPen(QColor(70, 70, 80), 6));
    p.drawRect(10, 10, width - 20, height - 20);
    p.drawLine(width / 2, 10, width / 2, height * 2 / 3);
    p.drawLine(10, height / 2, width / 3, height / 2);
    p.setPen(QPen(QColor(120, 150, 190), 2));
    for (int x = 40; x < width - 40; x += 60)
        p.drawRect(x, height - 60, 40, 30);
    return image;
}

class EmapTest : public ::testing::Test
{
protected:
    explicit EmapTest(const QByteArray &config = QByteArray())
        : home(true, config)
    {
        userFolder = home.Path() + QStringLiteral("/data/users/admin");
        QDir().mkpath(userFolder + QStringLiteral("/maps"));
        CGlobalLogic::Instance();
    }
    ~EmapTest() override
    {
        CGlobalLogic::UnInstance();
        CGlobalData::UnInstance();
    }

    // Saves a drawn picture at a path of the home (relative) or anywhere.
    QString Picture(const QString &path, int width = 400, int height = 300)
    {
        const QString full = QDir::isAbsolutePath(path) ? path : home.Path() + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        DrawFloorPlan(width, height).save(full, "PNG");
        return full;
    }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void WriteFile(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }

    CSkinTestHome home;
    QString userFolder;
};
