// The cloud identifier QR code dialog against the real library: the fields
// and the symbol of the device set before each showing, its sizes at two
// scales, the caption from the settings, the frame's drag spots and close.
#include "QrTestSupport.h"
#include "core/FacadeTestSupport.h"
#include "devices/dialogs/CShowDimenCode.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Reads the dialog's symbol picture (RGB888) with a wider quiet zone.
std::string DecodeImage(const QImage &image)
{
    // Forty pixels are 8 modules at the dialog's 5 pixels a module.
    const int border = 40;
    // The width serves for both sides, so the picture must be square; a taller one would be
    // written past the end of the buffer.
    const int width = image.width() + 2 * border;
    std::vector<unsigned char> grey(size_t(width) * size_t(width), 255);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            grey[size_t(y + border) * size_t(width) + size_t(x + border)] = uchar(qGray(image.pixel(x, y)));
    }
    return DecodeGrey(grey.data(), width, width);
}

class ShowDimenCodeTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // The settings file is written before the base class sets up, and the login follows once
        // that is done.
        WriteConfig(0, QByteArray());
        FacadeTest::SetUp();
        logInAdmin();
    }

    // Each call replaces the whole file. Settings that are already loaded do not change with it,
    // so a test that calls this again follows it with CMainIni::loadData(). The extra text lands
    // in the [Local] section unless it opens a section of its own, and it must end with a line
    // break because more text is appended.
    void WriteConfig(int zoomLevel, const QByteArray &extra)
    {
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[GUI]\nCustomZoom=true\nZoomMultiple=" + QByteArray::number(zoomLevel)
            + "\n[Local]\nlanguage=English\nautoConnectDevice=false\n" + extra + home.Silent().ConfigText().toUtf8());
    }

    // A device added by address, then given its cloud identifier. The edit
    // has the library try it: a loopback address at the home's silent port.
    int AddDevice(const QString &name, const QByteArray &cloudId)
    {
        static int next = 10;
        const int id = facade->addDevice(0, 0, QStringLiteral("127.0.9.%1").arg(next++), home.Silent().DevicePort(),
            QString(), QStringLiteral("admin"), QString(), name, 0, 0, 0, 1);
        EXPECT_GT(id, 0);
        Tesra_DeviceInfo record;
        std::memset(&record, 0, sizeof(record));
        EXPECT_EQ(facade->getDeviceInfo(id, &record), 1);
        // The copy below brings no terminating zero; clearing the field first provides it. The
        // identifier must therefore be shorter than the field.
        std::memset(record.CloudID, 0, sizeof(record.CloudID));
        std::memcpy(record.CloudID, cloudId.constData(), size_t(cloudId.size()));
        // Success is 0 here, but 1 for getDeviceInfo above.
        EXPECT_EQ(facade->editDevice(id, &record), 0);
        return id;
    }

    // Shows the dialog for the device as its page does (exec), reads it and
    // closes it by its close button.
    void ShowFor(CShowDimenCode &dialog, int device, const std::function<void()> &check)
    {
        dialog.setDeviceId(device);
        // exec blocks until the dialog closes, so the checks are queued beforehand and run from
        // its event loop while the dialog is open. The captured references stay valid because this
        // function does not return before then.
        QTimer::singleShot(0, &dialog, [&] {
            check();
            // The click is what ends exec. A failed ASSERT inside check leaves only that lambda,
            // so the dialog is still closed.
            dialog.closeButton()->click();
        });
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
    }
};

TEST_F(ShowDimenCodeTest, EachShowingShowsTheDeviceSetAndItsCode)
{
    // Both identifiers have 20 letters and differ only in case. Version 1 holds up to 25
    // alphanumerics but at most 17 bytes, so the capitals fit 21 modules and the small letters
    // need version 2 with 25.
    const QByteArray upper("ABCDEFGHIJKLMNOPQRST");
    const QByteArray lower("abcdefghijklmnopqrst");
    const int first = AddDevice(QStringLiteral("Gate"), upper);
    const int second = AddDevice(QStringLiteral("Yard"), lower);
    // One dialog serves all three showings, so text or a picture kept from an earlier device would
    // be noticed.
    CShowDimenCode dialog;
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CShowDimenCode");
    EXPECT_EQ(dialog.size(), QSize(320, 260));

    ShowFor(dialog, first, [&] {
        EXPECT_EQ(dialog.windowTitle(), "DimenCode");
        EXPECT_EQ(dialog.lineEditDeviceName()->text(), "Gate");
        EXPECT_EQ(dialog.labelSnQRCodeText()->text(), QString::fromLatin1(upper));
        EXPECT_TRUE(dialog.lineEditDeviceName()->isReadOnly());
        EXPECT_TRUE(dialog.labelSnQRCodeText()->isReadOnly());
        EXPECT_EQ(dialog.symbolSize(), 21) << "alphanumeric mode";
        // At 5 pixels a module, 21 modules take 105 pixels and 11 remain for the margins. The
        // second device follows the same rule: 25 * 5 + 11 = 136.
        EXPECT_EQ(dialog.symbolImage().size(), QSize(116, 116));
        EXPECT_EQ(DecodeImage(dialog.symbolImage()), upper.toStdString());
        // The label shows the symbol at a fixed size, here one pixel smaller than the picture
        // itself.
        EXPECT_EQ(dialog.labelSnQRCode()->pixmap().size(), QSize(115, 115));
    });
    ShowFor(dialog, second, [&] {
        EXPECT_EQ(dialog.lineEditDeviceName()->text(), "Yard");
        EXPECT_EQ(dialog.labelSnQRCodeText()->text(), QString::fromLatin1(lower));
        EXPECT_EQ(dialog.symbolSize(), 25) << "byte mode";
        EXPECT_EQ(dialog.symbolImage().size(), QSize(136, 136));
        EXPECT_EQ(DecodeImage(dialog.symbolImage()), lower.toStdString());
    });
    // A device that is gone shows nothing of the one before.
    ShowFor(dialog, 9999, [&] {
        EXPECT_EQ(dialog.lineEditDeviceName()->text(), "");
        EXPECT_EQ(dialog.labelSnQRCodeText()->text(), "");
        EXPECT_TRUE(dialog.symbolImage().isNull());
        EXPECT_TRUE(dialog.labelSnQRCode()->pixmap().isNull());
    });
}

TEST_F(ShowDimenCodeTest, SizesFollowTheScale)
{
    WriteConfig(2, QByteArray()); // 1 + 0.25 x 2
    // The settings must be reloaded before the dialog is built, since its size is already checked
    // before any showing.
    CMainIni::loadData();
    // The sizes below are all worked out for this scale, so the test stops if it is not in force.
    ASSERT_FLOAT_EQ(CMainIni::getScale(), 1.5f);
    const int device = AddDevice(QStringLiteral("Gate"), "SCALED15");
    CShowDimenCode dialog;
    EXPECT_EQ(dialog.size(), QSize(480, 390));
    EXPECT_EQ(dialog.closeButton()->size(), QSize(30, 30));
    // The button is 30 wide and keeps 7 pixels free at the right edge; vertically it is centred in
    // the title band.
    EXPECT_EQ(dialog.closeButton()->pos(), QPoint(480 - 37, (CMainIni::getBoxDialogTitleHeight() - 30) / 2));
    ShowFor(dialog, device, [&] {
        // 115 * 1.5 is 172.5, and the fraction is dropped.
        EXPECT_EQ(dialog.labelSnQRCode()->size(), QSize(172, 172));
        EXPECT_EQ(dialog.labelSnQRCode()->pixmap().size(), QSize(172, 172));
    });
}

TEST_F(ShowDimenCodeTest, CaptionFollowsTheCloudNameSetting)
{
    {
        // This dialog is gone before the settings change; the one built afterwards picks up the
        // new caption at construction.
        CShowDimenCode dialog;
        EXPECT_EQ(dialog.cloudCaption()->text(), "CloudID");
    }
    WriteConfig(0, "[DefaultDeviceInfo]\nCloudName=Serial <b>No</b>\n");
    CMainIni::loadData();
    CShowDimenCode dialog;
    EXPECT_EQ(dialog.cloudCaption()->text(), "Serial <b>No</b>");
    // text() returns the tags whatever the format is, so this check is the one that shows they
    // appear as characters and not as bold type.
    EXPECT_EQ(dialog.cloudCaption()->textFormat(), Qt::PlainText);
}

// The spots are given in the dialog's coordinates. geometry() is relative to a widget's parent, so
// the centres used here count on the widgets being direct children of the dialog.
TEST_F(ShowDimenCodeTest, DragsFromFreeSpotsAndLabelsNotFromFields)
{
    const int device = AddDevice(QStringLiteral("Gate"), "DRAG");
    CShowDimenCode dialog;
    ShowFor(dialog, device, [&] {
        EXPECT_TRUE(dialog.isDragSpot(QPoint(60, 15))) << "the title band";
        EXPECT_TRUE(dialog.isDragSpot(dialog.cloudCaption()->geometry().center()));
        EXPECT_TRUE(dialog.isDragSpot(dialog.labelSnQRCode()->geometry().center()));
        EXPECT_FALSE(dialog.isDragSpot(dialog.lineEditDeviceName()->geometry().center()));
        EXPECT_FALSE(dialog.isDragSpot(dialog.labelSnQRCodeText()->geometry().center()));
        EXPECT_FALSE(dialog.isDragSpot(dialog.closeButton()->geometry().center()));
    });
}

} // namespace
