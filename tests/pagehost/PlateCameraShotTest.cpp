// The plate camera page beside its live window through the page host over the
// recording stand-in, at interface scales 1.0 and 2.0: each shot is non-empty
// at the host's size, the live window shows its empty-window picture and the
// page its controls. PLATE_CAMERA_SHOTS_KEEP names a folder to keep them in.
#include "PageShotSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

using pageshot::RunHost;

TEST(PlateCameraShotTest, TheCameraPageAndItsLiveWindowShootAtBothScales)
{
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    const QSize size(1000, 560);
    // Bound to a playing camera the live window waits for frames (black); with
    // no device it shows the empty-window picture.
    for (const char *device : { "4", "0" }) {
        for (const char *scale : { "1.0", "2.0" }) {
            SCOPED_TRACE(std::string("device ") + device + " scale " + scale);
            const int factor = QLatin1String(scale) == "2.0" ? 2 : 1;
            const QSize expected = size * factor;
            const QString out = shots.filePath(
                QStringLiteral("CLPRRealPlayConfigWidget_%1_%2.png").arg(QLatin1String(device), QLatin1String(scale)));
            QString output;
            ASSERT_EQ(RunHost({ "--root", "CLPRRealPlayConfigWidget", "--scale", scale, "--size",
                                  QStringLiteral("%1x%2").arg(expected.width()).arg(expected.height()), "--device",
                                  device, "--channel", "1", "--window", "3", "--out", out },
                          &output),
                0)
                << output.toStdString();
            const QImage shot = QImage(out).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shot.size(), expected);
            // The page takes its 330 pixels (times the scale) on the right, the live window the rest.
            const int pageWidth = 330 * factor;
            EXPECT_GT(
                pageshot::ColoursIn(shot, QRect(expected.width() - pageWidth, 0, pageWidth, expected.height())), 8);
            const QRect live(0, 0, expected.width() - pageWidth - 2 * factor, expected.height());
            if (QLatin1String(device) == "0")
                EXPECT_GT(pageshot::ColoursIn(shot, live), 8) << "the empty-window picture is missing";
            else
                EXPECT_EQ(shot.pixel(live.center()), qRgb(0, 0, 0)) << "a playing window waits for frames";
            if (qEnvironmentVariableIsSet("PLATE_CAMERA_SHOTS_KEEP"))
                QFile::copy(out,
                    QString::fromLocal8Bit(qgetenv("PLATE_CAMERA_SHOTS_KEEP")) + QLatin1Char('/')
                        + QFileInfo(out).fileName());
        }
    }
}

} // namespace
