// The plate configuration dialog on each of its five tabs and the list
// operations page through the page host over the recording stand-in, at
// interface scales 1.0 and 2.0: each shot non-empty, at the size the dialog
// keeps, with the close button's image drawn.
#include "PageShotSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

using pageshot::RunHost;

TEST(LprConfigShotTest, TheDialogTabsAndTheListOperationsPageShootAtBothScales)
{
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    struct Case
    {
        const char *root;
        int tab;
        QSize size;
        QSize expected;
    };
    const Case cases[] = {
        { "CLprConfigDialog", 0, QSize(750, 540), QSize(750, 520) }, // held at its maximum
        { "CLprConfigDialog", 1, QSize(750, 540), QSize(750, 520) },
        { "CLprConfigDialog", 2, QSize(750, 540), QSize(750, 520) },
        { "CLprConfigDialog", 3, QSize(750, 540), QSize(750, 520) },
        { "CLprConfigDialog", 4, QSize(750, 540), QSize(750, 520) },
        { "CLPRBlackListOpertionWidget", -1, QSize(847, 550), QSize(847, 550) },
    };
    for (const char *scale : { "1.0", "2.0" }) {
        const int factor = QLatin1String(scale) == "2.0" ? 2 : 1;
        for (const Case &c : cases) {
            const QString size = QStringLiteral("%1x%2").arg(c.size.width() * factor).arg(c.size.height() * factor);
            SCOPED_TRACE(std::string(c.root) + " tab " + std::to_string(c.tab) + " " + scale);
            const QString out = shots.filePath(
                QStringLiteral("%1_%2_%3.png").arg(QLatin1String(c.root)).arg(c.tab).arg(QLatin1String(scale)));
            QString output;
            ASSERT_EQ(RunHost({ "--root", c.root, "--scale", scale, "--size", size, "--device", "4", "--channel", "1",
                                  "--window", QString::number(c.tab), "--out", out },
                          &output),
                0)
                << output.toStdString();
            const QImage shot = QImage(out).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shot.size(), c.expected * factor);
            EXPECT_GT(pageshot::ColoursIn(shot, shot.rect(), 1), 8);
            if (c.tab >= 0) {
                // The close button's image in the top-right corner, not an empty button.
                EXPECT_GT(pageshot::ColoursIn(shot, QRect(725 * factor, 0, 25 * factor, 25 * factor), 1), 4);
            }
            if (qEnvironmentVariableIsSet("PLATE_SHOTS_KEEP"))
                QFile::copy(out,
                    QString::fromLocal8Bit(qgetenv("PLATE_SHOTS_KEEP")) + QLatin1Char('/') + QFileInfo(out).fileName());
        }
    }
}

} // namespace
