// The plate pages through the page host over the recording stand-in, at
// interface scales 1.0 and 2.0: the area dialog over its generated picture
// and both LED pages, each shot non-empty at the page's size.
#include "PageShotSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace {

using pageshot::RunHost;

TEST(PlatePagesShotTest, TheAreaDialogAndTheLedPagesShootAtBothScales)
{
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    struct Case
    {
        const char *root;
        QSize size;
        QSize expected;
    };
    const Case cases[] = {
        { "CLPRPlateAreaSetDialog", QSize(940, 500), QSize(940, 500) },
        { "CLPRLedShowConfigWidget", QSize(744, 490), QSize(720, 480) }, // its maximum
        { "CLPRLedShowWidget", QSize(623, 458), QSize(623, 458) },
    };
    for (const char *scale : { "1.0", "2.0" }) {
        const int factor = QLatin1String(scale) == "2.0" ? 2 : 1;
        for (const Case &c : cases) {
            const QString size = QStringLiteral("%1x%2").arg(c.size.width() * factor).arg(c.size.height() * factor);
            SCOPED_TRACE(std::string(c.root) + " " + scale);
            const QString out
                = shots.filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(c.root), QLatin1String(scale)));
            QString output;
            ASSERT_EQ(RunHost({ "--root", c.root, "--scale", scale, "--size", size, "--device", "4", "--channel", "1",
                                  "--out", out },
                          &output),
                0)
                << output.toStdString();
            const QImage shot = QImage(out).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shot.size(), c.expected * factor);
            QSet<QRgb> colours;
            for (int y = 0; y < shot.height(); y += 2) {
                for (int x = 0; x < shot.width(); x += 2)
                    colours.insert(shot.pixel(x, y));
            }
            EXPECT_GT(colours.size(), 8);
            if (QLatin1String(c.root) == QLatin1String("CLPRPlateAreaSetDialog")) {
                // The picture is there, with the red area and the blue plate boxes on it.
                EXPECT_TRUE(colours.contains(qRgb(200, 200, 205)));
                EXPECT_TRUE(colours.contains(qRgb(255, 0, 0)));
                EXPECT_TRUE(colours.contains(qRgb(0, 0, 255)));
            }
            if (qEnvironmentVariableIsSet("PLATE_SHOTS_KEEP"))
                QFile::copy(out,
                    QString::fromLocal8Bit(qgetenv("PLATE_SHOTS_KEEP")) + QLatin1Char('/') + QFileInfo(out).fileName());
        }
    }
}

} // namespace
