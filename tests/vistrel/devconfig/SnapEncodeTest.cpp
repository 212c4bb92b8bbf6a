// The snapshot encode page on its own: the resolutions it offers (bounded by
// 1080P, the block's main resolution and the masks), the interval lists by
// device type, and a save that writes the block it showed and nothing else.
#include "ConfigFrameTestSupport.h"

#include "devconfig/encode/CEncodeSnapShotConfig.h"
#include "devconfig/encode/EncodeRecord.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

using namespace EncodeRecord;

// Reads the items in index order, so comparing the list with an expected one checks the order as
// well as the set. An empty box gives an empty list.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The page runs without the configuration window: load() copies a record into the page's own
// buffer and calls its update slot directly, and save() calls the save slot and reads the same
// buffer back. What a test compares is therefore the buffer before and after the page has handled
// it.
class SnapEncodeTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        page = std::make_unique<CEncodeSnapShotConfig>();
        g_configLogin = 5;
        g_configDeviceType = 0;
        // The page holds its record while shown.
        page->show();
        resolution = page->findChild<QComboBox *>(QStringLiteral("comboBoxResolution"));
        quality = page->findChild<QComboBox *>(QStringLiteral("comboBoxQuality"));
        interval = page->findChild<QComboBox *>(QStringLiteral("comboBoxInterval"));
    }
    // The page goes before the base teardown, in reverse order of SetUp. The globals outlive a
    // test, so a channel or device type set by one case must not leak into the next test.
    void TearDown() override
    {
        page.reset();
        g_configChannel = 0;
        g_configDeviceType = 0;
        ConfigFrameTest::TearDown();
    }
    // Channel c; its main resolution and snapshot fields in block `block`.
    void load(const RecordBuilder &record, int channel)
    {
        // The global channel is set before the update runs, so that it agrees with the channel
        // passed in the call. The copy takes exactly kLength bytes, so the builder must hold at
        // least that many.
        g_configChannel = channel;
        std::memcpy(page->configBuffer(), record.bytes().constData(), size_t(kLength));
        page->onUpdateConfig(kSnapshotConfigId, g_configLogin, channel, page->configBuffer(), 1);
    }
    // Starts from limits that restrict little: every device mask bit set and main resolution 1080P
    // in blocks 0 to 3. A test then overwrites just the fields it is about, since a later write to
    // an offset replaces the earlier one.
    static RecordBuilder base()
    {
        RecordBuilder b(kLength);
        b.i32(kSnapshotDeviceMask, int32_t(0xFFFFFFFFu));
        for (int n = 0; n < 4; ++n)
            b.i32(localBlock(n) + kResolution, 14); // main 1080P
        return b;
    }
    QByteArray save()
    {
        // The spy has to exist before the save slot runs, or the signal would be missed. The
        // returned array is a deep copy, so a later load() into the page's buffer does not change
        // it.
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        EXPECT_EQ(saved.count(), 1);
        return QByteArray(page->configBuffer(), kLength);
    }

    std::unique_ptr<CEncodeSnapShotConfig> page;
    QComboBox *resolution = nullptr;
    QComboBox *quality = nullptr;
    QComboBox *interval = nullptr;
};

TEST_F(SnapEncodeTest, ResolutionsStayWithin1080PTheMainResolutionAndTheMask)
{
    struct Case
    {
        const char *what;
        int standard;
        int mainResolution;
        // A nonzero channel mask replaces the device mask, which counts only when this is 0. With
        // bit 3 here and every device bit set, CIF alone is offered.
        uint32_t channelMask;
        uint32_t deviceMask;
        QStringList expected;
    };
    const uint32_t all = 0xFFFFFFFFu;
    // In the first case code 24 is itself the main resolution but lies above 1080P, so bits 11 and
    // 14 remain as 720P and 1080P. In the second, bit 10 is 960H, larger than a D1 main picture,
    // and drops out.
    const std::vector<Case> cases = {
        { "1080P bound", 0, 24, 0, (1u << 14) | (1u << 24) | (1u << 11), { "720P", "1080P" } },
        { "main D1", 0, 0, 0, bit(0) | bit(10) | bit(5) | bit(4), { "D1", "QCIF", "VGA" } },
        // 960H counts 534,528 pixels in standard 0 and 445,440 otherwise:
        // 720N's 460,800 fits only the first.
        { "main 960H, standard 0", 0, 10, 0, bit(0) | bit(25), { "D1", "720N" } },
        { "main 960H, standard 1", 1, 10, 0, bit(0) | bit(25), { "D1" } },
        { "channel mask wins", 0, 14, bit(3), all, { "CIF" } },
        { "both masks 0", 0, 14, 0, 0, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordBuilder b = base();
        b.i32(kVideoStandard, c.standard).i32(localBlock(0) + kResolution, c.mainResolution);
        b.i32(snapshotChannelMask(0), int32_t(c.channelMask)).i32(kSnapshotDeviceMask, int32_t(c.deviceMask));
        load(b, 0);
        EXPECT_EQ(itemTexts(resolution), c.expected);
    }
}

TEST_F(SnapEncodeTest, SelectionsAndIntervalsFollowTheRecord)
{
    struct Case
    {
        int deviceType;
        // The raw interval code: a negative one is the shown number negated, so -7 shows as 7,
        // while 2 stands for the item 0.5. Device type 0 has no item for -7 and falls back to its
        // first one.
        int code;
        QString shown;
        int count;
    };
    const std::vector<Case> cases = {
        { 2, -7, "7", 116 + 12 },
        { 2, -3600, "3600", 116 + 12 },
        { 0, -7, "0.5", 6 }, // no match: the first item
        { 0, 2, "0.5", 6 },
        { 0, -4, "4", 6 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        g_configDeviceType = c.deviceType;
        RecordBuilder b = base();
        // The snapshot fields lie kSnapshotHalf into the block and use the same field offsets as
        // the main half. Leaving out this addend would change the main resolution that bounds the
        // list.
        const int snap = localBlock(0) + kSnapshotHalf;
        b.i32(snap + kResolution, 17).i32(snap + kQuality, 5).i32(snap + kFrameRate, c.code);
        load(b, 0);
        EXPECT_EQ(interval->count(), c.count);
        EXPECT_EQ(interval->currentText(), c.shown);
        // The stored quality is not the item index: code 5 shows Better, while index 5 is Best.
        EXPECT_EQ(quality->currentText(), QStringLiteral("Better"));
        EXPECT_EQ(resolution->currentIndex(), 0) << "3M is above 1080P: the first item shows";
    }
}

TEST_F(SnapEncodeTest, SaveWritesTheBlockThatWasShown)
{
    // Channel 2 whose selector byte is not 1: the page shows L(0) and must
    // write L(0) back, leaving L(2) alone.
    RecordBuilder b = base();
    const int snap0 = localBlock(0) + kSnapshotHalf;
    b.i32(snap0 + kResolution, 3).i32(snap0 + kQuality, 2).i32(snap0 + kFrameRate, -3);
    load(b, 2);
    EXPECT_EQ(page->blockIndex(), 0);
    quality->setCurrentIndex(5); // Best
    const QByteArray after = save();
    // Small values differ in the low byte of a little-endian int32, so one edited field gives one
    // offset. The resolution and interval must go back exactly as read.
    const std::vector<int> expected { snap0 + kQuality };
    EXPECT_EQ(changedOffsets(b.bytes(), after), expected);

    // With the selector byte set the page shows and writes L(2).
    RecordBuilder own = base();
    own.byte(snapshotBlockSelector(2), 1);
    const int snap2 = localBlock(2) + kSnapshotHalf;
    own.i32(snap2 + kResolution, 0).i32(snap2 + kQuality, 4).i32(snap2 + kFrameRate, 1);
    load(own, 2);
    EXPECT_EQ(resolution->currentText(), QStringLiteral("D1"));
    interval->setCurrentIndex(0); // 0.5: data 2
    EXPECT_EQ(changedOffsets(own.bytes(), save()), std::vector<int> { snap2 + kFrameRate });
}

TEST_F(SnapEncodeTest, DeviceChannelReadsAsChannelZeroAndAnEmptyBoxWritesZero)
{
    RecordBuilder b = base();
    // This replaces the full mask from base(). The channel mask is not set either, so no
    // resolution is offered, and the saved field drops from 3 to 0 while quality 2 and interval 1
    // survive.
    b.i32(kSnapshotDeviceMask, 0);
    const int snap0 = localBlock(0) + kSnapshotHalf;
    b.i32(snap0 + kResolution, 3).i32(snap0 + kQuality, 2).i32(snap0 + kFrameRate, 1);
    load(b, -1);
    EXPECT_EQ(resolution->count(), 0);
    EXPECT_EQ(quality->currentText(), QStringLiteral("Worse"));
    const QByteArray after = save();
    EXPECT_EQ(changedOffsets(b.bytes(), after), (std::vector<int> { snap0 + kResolution }));
    EXPECT_EQ(readInt(after.constData(), snap0 + kResolution), 0);
}

} // namespace
