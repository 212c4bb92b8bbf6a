// The capture dialog: what it shows for a picture file (format by suffix,
// size, names, the fitted picture), a picture that does not load, its two
// buttons, and the spots it can be dragged by.
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "liveview/dialogs/CCaptureDialog.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class CaptureDialogTest : public FacadeTest
{
protected:
    // Saves a plain picture under the test's own folder, making subfolders as needed, and returns
    // its full path. The format is given apart from the name, so a file without a suffix can still
    // be written.
    QString picture(const QString &relative, int width, int height, const char *format)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(CaptureDialogTest, FormatComesFromTheFilesOwnName)
{
    const struct
    {
        const char *relative;
        const char *format;
        const char *shown;
    } cases[] = {
        { "a/shot.bmp", "BMP", "BMP" }, { "a/shot.png", "PNG", "PNG" },
        { "bmp_pictures/shot.png", "PNG", "PNG" }, // a folder named after a format says nothing
        { "BMP/shot.jpg", "JPG", "JPG" }, { "a/shot.JPEG", "JPG", "JPG" },
        { "a/shot", "PNG", "PNG" }, // no suffix: the contents tell
    };
    CCaptureDialog dialog;
    // One dialog takes all the cases in turn, so each call must replace the format shown before.
    for (const auto &c : cases) {
        const QString path = picture(QString::fromLatin1(c.relative), 64, 48, c.format);
        ASSERT_EQ(dialog.setCaptureInfo(0, 0, 0, path), 0) << c.relative;
        EXPECT_EQ(dialog.formatText(), QString::fromLatin1(c.shown)) << c.relative;
    }
}

TEST_F(CaptureDialogTest, FieldsAndTheFittedPicture)
{
    CCaptureDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_CCaptureDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Capture Infomation"));
    EXPECT_EQ(dialog.size(), QSize(750, 450));

    const QString wide = picture(QStringLiteral("cam/wide.png"), 1920, 1080, "PNG");
    ASSERT_EQ(dialog.setCaptureInfo(99, 0, 0, wide), 0);
    EXPECT_EQ(dialog.deviceText(), QString()); // unknown device: no name
    // Channels count from 0 in the call and from 1 on screen.
    EXPECT_EQ(dialog.channelText(), QStringLiteral("1"));
    EXPECT_EQ(dialog.sizeText(), QStringLiteral("1920*1080"));
    EXPECT_EQ(dialog.pictureTitle(), QStringLiteral("wide.png"));
    EXPECT_EQ(dialog.savePathText(), folder.filePath(QStringLiteral("cam")));
    // Until the dialog is shown, the label keeps the whole area a picture may fill; the fitting
    // happens on showing.
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(530, 320));
    dialog.show();
    // The width is the tighter limit: 530 * 1080 / 1920 = 298.1, so 298 high.
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(530, 298));
    EXPECT_EQ(dialog.pictureLabel()->pixmap().size(), QSize(530, 298));
    dialog.hide();

    // Each showing fits the new picture anew.
    ASSERT_EQ(dialog.setCaptureInfo(99, 4, 0, picture(QStringLiteral("cam/tall.png"), 480, 640, "PNG")), 0);
    EXPECT_EQ(dialog.channelText(), QStringLiteral("5"));
    dialog.show();
    // Here the height limits: 320 * 480 / 640 = 240. The fit must start from the full 530x320
    // area; from the label's last size, 530x298, the picture would come out only about 223 wide.
    EXPECT_EQ(dialog.pictureLabel()->size(), QSize(240, 320));

    EXPECT_EQ(CCaptureDialog::fittedSize(QSize(1920, 1080), QSize(530, 320)), QSize(530, 298));
    EXPECT_EQ(CCaptureDialog::fittedSize(QSize(480, 640), QSize(530, 320)), QSize(240, 320));
}

TEST_F(CaptureDialogTest, PathsWithoutAFolderAndPicturesThatDoNotLoad)
{
    const QString current = QDir::currentPath();
    picture(QStringLiteral("plain.png"), 32, 32, "PNG");
    // The current folder belongs to the whole process. The result is kept and checked only after
    // the old folder is back, since a failed ASSERT leaves the test at once.
    QDir::setCurrent(folder.path());
    CCaptureDialog dialog;
    const int loaded = dialog.setCaptureInfo(0, 0, 0, QStringLiteral("plain.png"));
    QDir::setCurrent(current);
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(dialog.pictureTitle(), QStringLiteral("plain.png"));
    // With no folder in the path, the file name itself stands in the save path field.
    EXPECT_EQ(dialog.savePathText(), QStringLiteral("plain.png"));

    QFile broken(folder.filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // A failed load returns -1 but has already set the channel, while the title stays that of the
    // last picture that loaded.
    EXPECT_EQ(dialog.setCaptureInfo(0, 1, 0, broken.fileName()), -1);
    EXPECT_EQ(dialog.channelText(), QStringLiteral("2"));
    EXPECT_EQ(dialog.pictureTitle(), QStringLiteral("plain.png"));
    EXPECT_EQ(dialog.setCaptureInfo(0, 1, 0, QString()), -1);
}

TEST_F(CaptureDialogTest, SaveAcceptsCancelRejectsAndLabelsDrag)
{
    CCaptureDialog dialog;
    ASSERT_EQ(dialog.setCaptureInfo(0, 0, 0, picture(QStringLiteral("s.png"), 64, 64, "PNG")), 0);
    for (QToolButton *button : { dialog.saveButton(), dialog.cancelButton() }) {
        // exec blocks in its own event loop, so the click is queued beforehand and runs inside
        // that loop.
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        const int result = dialog.exec();
        // exec returns 1 for an accepted dialog and 0 for a rejected one.
        EXPECT_EQ(result, button == dialog.saveButton() ? 1 : 0);
    }
    dialog.show();
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("labelDeviceName"));
    // A label passes as a spot to drag by; a button does not, as it needs the mouse for its
    // clicks.
    EXPECT_TRUE(dialog.isDragSpot(label->geometry().center()));
    EXPECT_FALSE(dialog.isDragSpot(dialog.saveButton()->geometry().center()));
}

} // namespace
