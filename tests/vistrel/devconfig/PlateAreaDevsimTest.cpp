// The plate area dialog against the real library and a simulated plate
// camera: the read of function code 12 fills the dialog from the device's
// record of the channel, and OK changes only the area record in the device.
#include "ConfigDevsimSupport.h"
#include "devconfig/plate/CLPRPlateAreaSetDialog.h"
#include "devconfig/plate/CLabelPlateArea.h"
#include "setvane_records.h"

#include "RecordTestSupport.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstring>

namespace {

using PlateAreaDevsimTest = ConfigDevsimTest;

constexpr int kPlateChannel = 1;

TEST_F(PlateAreaDevsimTest, TheDialogReadsTheChannelsRecordAndWritesOnlyItsArea)
{
    QJsonObject camera { { "role", "plateCamera" }, { "analogChannels", 2 } };
    camera.insert("users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } });
    startDevices(QJsonArray { camera });
    ASSERT_FALSE(HasFatalFailure());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("capture.png"));
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(50, 50, 50));
    ASSERT_TRUE(image.save(picture));

    const QByteArray before = stored(SETVANE_CMD_PLATE_CHECK, kPlateChannel);
    ASSERT_EQ(before.size(), int(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO)));
    const QByteArray otherChannel = stored(SETVANE_CMD_PLATE_CHECK, 0);

    CLPRPlateAreaSetDialog dialog;
    dialog.setDeviceChannel(id, kPlateChannel);
    dialog.setAreaConfig(nullptr, picture);
    dialog.show();
    // The answers reach the dialog in the GUI thread: a successful read loads the picture.
    ASSERT_TRUE(PumpEvents([&] { return dialog.pictureLabel()->hasPicture(); }, std::chrono::seconds(15)))
        << FancyMessageBox::instance()->text().toStdString();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&dialog.buffer()), before.size()), before);
    EXPECT_EQ(dialog.maxWidthEdit()->text(), QStringLiteral("160"));
    EXPECT_EQ(dialog.pictureLabel()->areaTopLeft(), QPoint(160, 90));

    dialog.provinceCombo()->setCurrentIndex(2);
    dialog.cityCombo()->setCurrentIndex(4);
    dialog.maxWidthEdit()->setText(QStringLiteral("240"));
    dialog.onOK();
    // A successful write closes the dialog.
    ASSERT_TRUE(PumpEvents([&] { return !dialog.isVisible(); }, std::chrono::seconds(15)))
        << FancyMessageBox::instance()->text().toStdString();
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Set Area Set Config Success"));

    const QByteArray after = stored(SETVANE_CMD_PLATE_CHECK, kPlateChannel);
    ASSERT_EQ(after.size(), before.size());
    const std::vector<int> changed = changedOffsets(before, after);
    EXPECT_FALSE(changed.empty());
    for (int offset : changed)
        EXPECT_TRUE(offset >= 24 && offset < 180) << offset;
    PLATE_CHECK_ALARM_CONFIG_INFO saved {};
    std::memcpy(&saved, after.constData(), sizeof saved);
    EXPECT_EQ(saved.Area.Province, 2);
    EXPECT_EQ(saved.Area.City, 16);
    EXPECT_EQ(saved.Area.MaxPlateWidth, 240);
    EXPECT_EQ(stored(SETVANE_CMD_PLATE_CHECK, 0), otherChannel);
}

} // namespace
