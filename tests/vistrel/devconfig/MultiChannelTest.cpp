// The "Remote Preview" dialog: the lists it offers from the capability
// block, the estimate from its tables, OK and Cancel, and the capacity rule
// when nothing fits.
#include "ConfigFrameTestSupport.h"

#include "devconfig/encode/CMultiChannelConfig.h"
#include "devconfig/encode/EncodeRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace {

using EncodeRecord::readInt;
using EncodeRecord::writeInt;

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class MultiChannelTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        dialog = std::make_unique<CMultiChannelConfig>();
        for (const char *name :
            { "comboBoxCompression", "comboBoxResolution", "comboBoxFrameRate", "comboBoxQuality", "comboBoxBitRate" })
            boxes[name] = dialog->findChild<QComboBox *>(QLatin1String(name));
        check = dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxEnable"));
    }
    void TearDown() override
    {
        dialog.reset();
        ConfigFrameTest::TearDown();
    }
    // Stream: compression, resolution, quality, fps, I-frame interval, enabled;
    // ability: compression mask, capacity, resolution mask.
    void fill(int compression, int resolution, int quality, int fps, int interval, bool enabled, uint32_t codes,
        int capacity, uint32_t resolutions)
    {
        char *f = dialog->previewFormat();
        std::memset(f, 0, 32);
        writeInt(f, 0, compression);
        writeInt(f, 4, resolution);
        writeInt(f, 12, quality);
        writeInt(f, 16, fps);
        writeInt(f, 24, interval);
        f[28] = enabled ? 1 : 0;
        char *a = dialog->previewAbility();
        std::memset(a, 0, 32);
        writeInt(a, 0, int(codes));
        writeInt(a, 8, capacity);
        writeInt(a, 16, int(resolutions));
    }
    void show()
    {
        dialog->show();
        QApplication::processEvents();
    }
    int stored(int offset) const { return readInt(dialog->previewFormat(), offset); }
    QComboBox *box(const char *name) { return boxes.at(name); }

    std::unique_ptr<CMultiChannelConfig> dialog;
    std::map<std::string, QComboBox *> boxes;
    QCheckBox *check = nullptr;
};

TEST_F(MultiChannelTest, EstimatesComeFromTheTables)
{
    struct Case
    {
        const char *what;
        bool first, second;
        int compression, resolution, quality, fps, interval, standard;
        int expected;
    };
    const std::vector<Case> cases = {
        { "general D1 best, 12 of 25, I 50", false, false, 7, 0, 6, 12, 50, 0, 1238 },
        { "I-frame interval 0", false, false, 7, 0, 6, 12, 0, 0, 2560 },
        { "I-frame interval 0, 1 fps", false, false, 7, 0, 6, 1, 0, 0, 2560 },
        { "H.265 table, NHD best", false, false, 8, 27, 6, 25, 1, 0, 1327 },
        { "H.265 table, 4K_N good", false, false, 8, 31, 3, 30, 1, 1, 2665 },
        { "first flag beats H.265, 720P", true, false, 8, 11, 1, 25, 1, 0, 768 },
        { "first flag, 1080N", true, false, 7, 19, 6, 25, 1, 0, 0 },
        { "first flag, 4K_N", true, true, 7, 31, 6, 25, 1, 0, 0 },
        { "second flag, 720P best", false, true, 8, 11, 6, 25, 1, 0, 6096 },
        { "quality outside 1..6", false, false, 7, 0, 7, 25, 1, 0, 0 },
        { "resolution outside the table", false, false, 7, 40, 3, 25, 1, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.compression, c.resolution, c.quality, c.fps, c.interval, true, 0x1FF, 0, 0xFFFFFFFFu);
        dialog->prepareTables(c.standard, c.first, c.second, false);
        show();
        EXPECT_EQ(stored(20), c.expected);
        EXPECT_EQ(itemTexts(box("comboBoxBitRate")), QStringList { QString::number(c.expected) });
        EXPECT_FALSE(box("comboBoxBitRate")->isEnabled());
        dialog->hide();
    }
}

TEST_F(MultiChannelTest, ListsFollowTheCapabilityBlock)
{
    // Codes H.264 and H.265, resolutions D1, CIF, QCIF and 720P.
    fill(7, 3, 4, 30, 1, false, (1u << 7) | (1u << 8), 0, (1u << 0) | (1u << 3) | (1u << 4) | (1u << 11));
    dialog->prepareTables(0, false, false, true);
    show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remote Preview"));
    EXPECT_EQ(itemTexts(box("comboBoxCompression")), (QStringList { "H.265X", "H.265" }));
    // Nothing larger than the stored CIF is listed.
    EXPECT_EQ(itemTexts(box("comboBoxResolution")), (QStringList { "CIF", "QCIF" }));
    EXPECT_EQ(box("comboBoxResolution")->currentText(), QStringLiteral("CIF"));
    // 30 with standard 0 shows "25" while the block keeps 30.
    EXPECT_EQ(box("comboBoxFrameRate")->count(), 25);
    EXPECT_EQ(box("comboBoxFrameRate")->currentText(), QStringLiteral("25"));
    EXPECT_EQ(stored(16), 30);
    // First show with enabled byte 0: the other widgets stay enabled.
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(box("comboBoxQuality")->isEnabled());

    // Picks store their values and re-estimate.
    box("comboBoxResolution")->setCurrentIndex(1);
    EXPECT_EQ(stored(4), 4);
    box("comboBoxQuality")->setCurrentIndex(5);
    EXPECT_EQ(stored(12), 6);
    box("comboBoxCompression")->setCurrentIndex(1);
    EXPECT_EQ(stored(0), 8);
    box("comboBoxFrameRate")->setCurrentIndex(9);
    EXPECT_EQ(stored(16), 10);
    // H.265 QCIF best at 10 of 25, I 1: 332 x 19 / 34.
    EXPECT_EQ(stored(20), 332 * 19 / 34);

    check->setChecked(true);
    check->setChecked(false);
    EXPECT_FALSE(box("comboBoxQuality")->isEnabled());
    EXPECT_FALSE(box("comboBoxResolution")->isEnabled());
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("CommonToolButton"))->isEnabled());
}

TEST_F(MultiChannelTest, CapacityBoundsTheListsAndNothingFittingStoresNoMinusOne)
{
    const uint32_t all = 0xFFFFFFFFu;
    // 1080P within 720P x 10: 4 frames a second, and the list reaches the
    // largest resolution within the capacity (4K), not beyond (12M).
    fill(7, 14, 4, 25, 1, true, 1u << 7, 921600 * 10, all);
    dialog->prepareTables(0, false, false, false);
    show();
    EXPECT_EQ(box("comboBoxFrameRate")->count(), 4);
    EXPECT_EQ(box("comboBoxFrameRate")->currentText(), QStringLiteral("4"));
    const QStringList listed = itemTexts(box("comboBoxResolution"));
    EXPECT_TRUE(listed.contains(QStringLiteral("4K")));
    EXPECT_FALSE(listed.contains(QStringLiteral("12M")));
    dialog->hide();

    // Nothing fits: the resolution stays, the frame rates stop at "1", no -1.
    fill(7, 14, 4, 25, 1, true, 1u << 7, 1000, all);
    show();
    EXPECT_EQ(itemTexts(box("comboBoxFrameRate")), QStringList { "1" });
    EXPECT_EQ(stored(4), 14);
    box("comboBoxResolution")->setCurrentIndex(0);
    EXPECT_EQ(stored(4), 0);
    EXPECT_GE(stored(16), 1);
}

TEST_F(MultiChannelTest, OkStoresTheCheckBoxAndCancelKeepsTheBlock)
{
    fill(7, 0, 4, 10, 1, true, 1u << 7, 0, 1u << 0);
    dialog->prepareTables(0, false, false, false);
    QTimer::singleShot(0, [this] {
        check->setChecked(false);
        dialog->findChild<QPushButton *>()->click(); // OK comes first
    });
    EXPECT_EQ(dialog->exec(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->previewFormat()[28], 0);

    // A reused dialog shows what the next block says, checked again.
    fill(7, 0, 4, 10, 1, true, 1u << 7, 0, 1u << 0);
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(check->isChecked());
        dialog->on_btnCancel_clicked();
    });
    EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
    EXPECT_EQ(dialog->previewFormat()[28], 1);
}

} // namespace
