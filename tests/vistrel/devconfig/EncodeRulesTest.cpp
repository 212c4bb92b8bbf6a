// The encode page's bit-rate and capacity rules: the bit-rate box filled from
// an answer, the largest resolution and frame rate a capacity allows, the
// budget the device leaves a channel, and the re-balance after a resolution
// change as the page shows it.
#include "EncodeRecordSupport.h"

#include "CTestHost.h"

#include <QComboBox>

#include <functional>

using namespace EncodeRecord;

namespace {

// One 1080P frame counts 1920 x 1080 = 2073600 pixels. Capacities, caps and budgets in these tests
// are pixels per second, a resolution's pixels times its frame rate.
constexpr int32_t k1080P = 2073600;
constexpr int32_t kD1 = 405504; // standard 0
// (2073600 + 405504) * 25 = 61977600. Four channels make 247910400, which still fits a 32-bit
// record field.
constexpr int kUse = (k1080P + kD1) * 25; // one factory channel's use

// The selection takes the first rate that reaches the value, so 700 among 512, 768 and 1024 gives
// index 1. When no rate reaches it, the last listed one is selected.
TEST(EncodeBitRateBox, ListsTheRatesAndSelectsByTheValue)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t> rates;
        int value;
        QStringList items;
        // -1 is Qt's index for a box without items, the result when the first rate is already 0.
        int current;
    };
    const Case cases[] = {
        { "first at or above the value", { 512, 768, 1024, 0 }, 700, { "512", "768", "1024" }, 1 },
        { "exact value", { 512, 768, 1024 }, 1024, { "512", "768", "1024" }, 2 },
        { "six rates, value above all: the sixth", { 1, 2, 3, 4, 5, 6 }, 99, { "1", "2", "3", "4", "5", "6" }, 5 },
        // Fewer than six and none reaches the value: the largest, not none.
        { "two rates, value above both: the last", { 512, 768 }, 5000, { "512", "768" }, 1 },
        { "a zero ends the list", { 512, 0, 1024 }, 0, { "512" }, 0 },
        { "a negative rate ends it too", { 256, -1, 1024 }, 300, { "256" }, 0 },
        { "no more than six", { 1, 2, 3, 4, 5, 6, 7 }, 7, { "1", "2", "3", "4", "5", "6" }, 5 },
        { "empty list", { 0 }, 100, {}, -1 },
    };
    // Qt widgets need an application object, so it must exist before the first QComboBox is built.
    EnsureTestApplication();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 128 bytes hold 32 integers. The zero padding ends the shorter lists, since the cases
        // themselves mostly carry no closing 0.
        QByteArray list(128, '\0');
        for (size_t i = 0; i < c.rates.size(); ++i)
            writeInt(list.data(), int(4 * i), c.rates[i]);
        QComboBox box;
        // An item from an earlier fill must be gone afterwards. The empty-list case shows that the
        // box is cleared even when nothing replaces it.
        box.addItem(QStringLiteral("old"));
        CEncodeMediaConfig::fillBitRateBox(&box, list.constData(), c.value);
        EXPECT_EQ(itemTexts(&box), c.items);
        EXPECT_EQ(box.currentIndex(), c.current);
    }
    QComboBox box;
    box.addItem(QStringLiteral("kept"));
    // Without a list the box keeps its old items instead of being cleared, and without a box the
    // call must simply return.
    CEncodeMediaConfig::fillBitRateBox(&box, nullptr, 1);
    CEncodeMediaConfig::fillBitRateBox(nullptr, rateList({ 1 }).constData(), 1);
    EXPECT_EQ(itemTexts(&box), QStringList { "kept" });
}

// Resolution and frame rate are passed by reference and overwritten. A cap of zero or less means
// no limit, while a positive cap too small for one frame of the incoming resolution turns both
// into -1.
TEST(EncodeCapacity, LimitByCapacity)
{
    struct Case
    {
        const char *name;
        int resolution, frameRate, cap, standard;
        // The expected rate is the cap divided by the incoming resolution's pixels, cut to the
        // standard's ceiling. A cap of 811008 at D1 gives 811008 / 405504 = 2 fps, although the
        // resolution returned is 26. Thirty 1080P frames become 25 in standard 0.
        int outResolution, outFrameRate;
    };
    const Case cases[] = {
        { "cap 0 changes nothing", 14, 20, 0, 0, 14, 20 },
        { "negative cap changes nothing", 14, 20, -5, 0, 14, 20 },
        { "cap below the resolution: none fits", 14, 20, k1080P - 1, 0, -1, -1 },
        { "one frame of 1080P fits", 14, 20, k1080P, 0, 14, 1 },
        { "standard 0 stops at 25", 14, 5, k1080P * 30, 0, 23, 25 },
        { "other standards stop at 30", 14, 5, k1080P * 40, 1, 23, 30 },
        { "largest fitting resolution, never smaller", 0, 25, kD1 * 2, 0, 26, 2 },
        { "D1 in standard 1 counts 337920 pixels", 0, 25, 337920, 1, 0, 1 },
        { "not a table entry: nothing to measure", 40, 7, 1000000, 0, 40, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Working copies, because the call changes its arguments and the case table is const.
        int r = c.resolution, f = c.frameRate;
        CEncodeMediaConfig::limitByCapacity(r, f, c.cap, c.standard);
        EXPECT_EQ(r, c.outResolution);
        EXPECT_EQ(f, c.outFrameRate);
    }
}

// A position past the end selects the last item: 9 in a box of five gives index 4.
TEST(EncodeCapacity, SetIndexClamped)
{
    EnsureTestApplication();
    QComboBox box;
    box.addItems({ "1", "2", "3", "4", "5" });
    for (const auto &[position, current] :
        std::vector<std::pair<int, int>> { { 2, 2 }, { 4, 4 }, { 9, 4 }, { 0, 0 } }) {
        CEncodeMediaConfig::setIndexClamped(&box, position);
        EXPECT_EQ(box.currentIndex(), current) << position;
    }
}

// The capacity plan of channel 0 of the factory record, with changes.
struct PlanCase
{
    const char *name;
    // Edits the factory record before planning, so a case names just the fields it depends on.
    std::function<void(RecordBuilder &)> change;
    // Gets the record as well as the plan, because planning may lower the extra stream's
    // resolution in the record itself.
    std::function<void(const CEncodeMediaConfig::CapacityPlan &, const QByteArray &)> check;
};

// The expected figures build on each other: total capacity less the other channels' use gives the
// remaining capacity, the channel cap may reduce that to the budget, and the main stream's use
// comes off the budget to leave the extra stream's share.
TEST(EncodeCapacity, PlanCapacity)
{
    constexpr int block = 3880660; // L(0)
    // Ties the literal offset to the layout function, so a change of the record layout stops the
    // build here instead of letting the plan read the wrong block.
    static_assert(block == localBlock(0));
    const PlanCase cases[] = {
        { "the other local channels' use comes off the total", [](RecordBuilder &) {},
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // 247910400 in total less three other channels at 61977600 each leaves 61977600,
                // exactly one channel's use.
                EXPECT_EQ(p.remaining, kUse);
                EXPECT_EQ(p.budget, kUse);
                // Own use covers the main stream alone: 2073600 * 25 = 51840000. The extra stream
                // gets the rest, 61977600 - 51840000 = 10137600, which is D1 at 25 fps.
                EXPECT_EQ(p.ownUse, k1080P * 25);
                EXPECT_EQ(p.extraBudget, kD1 * 25);
                EXPECT_EQ(p.mainFrameRate, 25);
            } },
        { "a channel with its video off uses nothing",
            [](RecordBuilder &b) {
                // Both streams of channel 1 are switched off, so only channels 2 and 3 are
                // deducted and two channels' worth remains.
                b.byte(localBlock(1) + kExtraHalf + kVideoOn, 0).byte(localBlock(1) + kVideoOn, 0);
            },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) { EXPECT_EQ(p.remaining, 2 * kUse); } },
        { "nothing left and no cap: the frame rates stay",
            [](RecordBuilder &b) { b.i32(kTotalCapacity, 3 * kUse).i32(localBlock(0) + kFrameRate, 20); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // A budget of 0 goes by the same rule as a cap of 0 in the limit test, so 20 fps
                // stays and does not drop to none.
                EXPECT_EQ(p.budget, 0);
                EXPECT_EQ(p.mainResolution, 14);
                EXPECT_EQ(p.mainFrameRate, 20);
                EXPECT_EQ(p.extraResolution, 0);
                EXPECT_EQ(p.extraFrameRate, 25);
            } },
        { "a cap of 0 is no cap", [](RecordBuilder &b) { b.i32(channelCap(0), 0); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) { EXPECT_EQ(p.budget, kUse); } },
        { "a smaller cap becomes the budget", [](RecordBuilder &b) { b.i32(channelCap(0), k1080P * 10); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                EXPECT_EQ(p.budget, k1080P * 10);
                EXPECT_EQ(p.mainFrameRate, 10);
            } },
        { "a larger cap leaves the remaining capacity", [](RecordBuilder &b) { b.i32(channelCap(0), kUse * 2); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) { EXPECT_EQ(p.budget, kUse); } },
        { "overbooked device: the cap wins as the smaller unsigned number",
            [](RecordBuilder &b) { b.i32(kTotalCapacity, kUse).i32(channelCap(0), k1080P * 5); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // 61977600 - 3 * 61977600 = -123955200. Read as unsigned that is above four
                // thousand million, so the cap of 10368000 is the smaller one. A signed comparison
                // would pick the negative number.
                EXPECT_LT(p.remaining, 0);
                EXPECT_EQ(p.budget, k1080P * 5);
            } },
        { "cap below the main resolution: none fits", [](RecordBuilder &b) { b.i32(channelCap(0), 1000000); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                EXPECT_EQ(p.mainResolution, -1);
                EXPECT_EQ(p.mainFrameRate, -1);
            } },
        { "the list mask is the device mask and the main resolution's",
            [](RecordBuilder &b) { b.i32(extraAllowedMask(0, 14), 0x7fff); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // A resolution must be allowed by both masks. With 0x7fff set for this main
                // resolution, what remains is the other mask, 0x487b.
                EXPECT_EQ(p.listMask, 0x7fffu & 0x487bu);
            } },
        { "5M ignores its own mask",
            [](RecordBuilder &b) { b.i32(localBlock(0) + kResolution, 18).i32(extraAllowedMask(0, 18), 0x7fff); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) { EXPECT_EQ(p.listMask, 0x7fffu); } },
        { "the extra stream comes down to the largest allowed",
            [](RecordBuilder &b) { b.i32(extraAllowedMask(0, 14), int32_t(bit(3) | bit(4))); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &after) {
                // With only bits 3 and 4 allowed, the D1 extra stream (0) no longer fits the mask.
                // The ceiling becomes 3, and the plan writes it into the record.
                EXPECT_EQ(p.extraCeiling, 3);
                EXPECT_EQ(readInt(after.constData(), localBlock(0) + kExtraHalf + kResolution), 3);
            } },
        { "a smaller extra resolution is not raised",
            [](RecordBuilder &b) { b.i32(localBlock(0) + kExtraHalf + kResolution, 4); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &after) {
                // Resolution numbers are not ordered by size: 4 (QCIF) is smaller than 0 (D1). The
                // comparison has to go by pixels, or this stream would be changed.
                EXPECT_EQ(p.extraCeiling, 0);
                EXPECT_EQ(readInt(after.constData(), localBlock(0) + kExtraHalf + kResolution), 4);
            } },
        { "even share of the extra streams",
            [](RecordBuilder &b) { b.i32(kEvenExtraShare, 1).i32(kTotalCapacity, 1 << 30); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // The share is 1073741824 / 4 = 268435456. It applies because it is below the
                // 835969024 left after the other channels and the main stream.
                EXPECT_EQ(p.extraBudget, (1 << 30) / 4);
            } },
        { "even share after all local extra streams (byte 7)",
            [](RecordBuilder &b) {
                b.i32(kEvenExtraShare, 1).byte(kCapacityExtraShareFlag, 1).i32(kTotalCapacity, 1 << 30);
            },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // All four extra streams, this channel's included, come off the total before it is
                // divided: (1073741824 - 40550400) / 4 = 258297856.
                EXPECT_EQ(p.extraBudget, ((1 << 30) - 4 * kD1 * 25) / 4);
            } },
        { "an even share above the extra budget changes nothing", [](RecordBuilder &b) { b.i32(kEvenExtraShare, 1); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) { EXPECT_EQ(p.extraBudget, kD1 * 25); } },
        { "no local channels: no share, no division",
            [](RecordBuilder &b) { b.i32(kEvenExtraShare, 1).i32(kLocalChannelCount, 0); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                // With a count of 0 no channel's use is deducted, so the whole total remains, and
                // the share must be skipped because it would divide by zero.
                EXPECT_EQ(p.remaining, 4 * kUse);
                EXPECT_EQ(p.extraBudget, 4 * kUse - k1080P * 25);
            } },
        { "extra budget below the extra resolution: none fits",
            [](RecordBuilder &b) { b.i32(kTotalCapacity, 3 * kUse + k1080P * 25 + 1000); },
            [](const CEncodeMediaConfig::CapacityPlan &p, const QByteArray &) {
                EXPECT_EQ(p.extraBudget, 1000);
                EXPECT_EQ(p.extraResolution, -1);
                EXPECT_EQ(p.extraFrameRate, -1);
            } },
    };
    for (const PlanCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh factory record, so one case's changes cannot leak into the
        // next.
        RecordBuilder b(encodeProfile());
        c.change(b);
        QByteArray record = b.bytes();
        const auto plan = CEncodeMediaConfig::planCapacity(record.data(), 0, block, 0);
        c.check(plan, record);
    }
}

// ---- the re-balance as the page shows it ----

class EncodeRebalanceTest : public EncodePageTest
{
protected:
    // Channel 0 moves its main stream from 720P to 1080P; the answer to that
    // request starts the capacity check.
    void changeMainTo1080P(RecordBuilder b)
    {
        // Starting at 720P makes choosing 1080P a real change; a Qt box sends no index change when
        // its current item is chosen again.
        b.i32(localBlock(0) + kResolution, 11);
        open(b.bytes());
        // Drops what opening the page logged. The log is not cleared again here, so the tests also
        // see the requests of the re-balance itself.
        requests.clear();
        choose("comboBoxResolutionMain", QStringLiteral("1080P"));
        // A failed ASSERT leaves only this helper and the calling test runs on, so later failures
        // may follow from this one.
        ASSERT_TRUE(page->capacityCheckPending());
        ASSERT_EQ(blockField(0, kResolution), 14);
        // The answer clears the pending check and runs the re-balance before returning, so a
        // caller can look at the boxes and the record at once.
        answerRates(0, { 2048, 4096 }, 4096);
        EXPECT_FALSE(page->capacityCheckPending());
    }
    // The re-balance keeps a 0 or 1 in the record for each extra resolution, telling whether the
    // box offers it.
    int extraOffer(int r) const { return field(extraResolutionOffer(r)); }
};

TEST_F(EncodeRebalanceTest, FrameRateListsStopAtTheStandardsCeiling)
{
    // Opening binds a new device under the next login, so the second standard starts from its own
    // record.
    for (const int standard : { 0, 1 }) {
        SCOPED_TRACE(standard);
        // Plenty of capacity, and the device offers 60 frame rates.
        changeMainTo1080P(RecordBuilder(encodeProfile())
                              .i32(kVideoStandard, standard)
                              .i32(kTotalCapacity, 1 << 30)
                              .i32(kMainFrameRateCount, 60)
                              .i32(kExtraFrameRateCount, 60));
        // The capacity left would carry several hundred 1080P frames a second, so neither it nor
        // the 60 offered rates is the limit, only the standard.
        const int ceiling = standard == 0 ? 25 : 30;
        EXPECT_EQ(box("comboBoxFPSMain")->count(), ceiling);
        EXPECT_EQ(box("comboBoxFPSExtra")->count(), ceiling);
        // The positions are kept: 25 fps stays 25 fps.
        EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "25");
        EXPECT_EQ(blockField(0, kFrameRate), 25);
        EXPECT_EQ(blockField(1, kFrameRate), 25);
    }
}

TEST_F(EncodeRebalanceTest, NothingLeftCutsTheListsToTheCurrentValues)
{
    // The other channels use all there is; channel 0 keeps 20 and 15 fps
    // with a CIF extra stream.
    changeMainTo1080P(RecordBuilder(encodeProfile())
                          .i32(kTotalCapacity, 3 * kUse)
                          .i32(localBlock(0) + kFrameRate, 20)
                          .i32(localBlock(0) + kExtraHalf + kFrameRate, 15)
                          .i32(localBlock(0) + kExtraHalf + kResolution, 3));
    // The lists count up from 1 fps, so 20 entries end at the current rate: the operator can go
    // down but not up.
    EXPECT_EQ(box("comboBoxFPSMain")->count(), 20);
    EXPECT_EQ(box("comboBoxFPSExtra")->count(), 15);
    // D1 is missing because it is larger than the current CIF. The offer flags in the record must
    // agree with the box.
    EXPECT_EQ(itemTexts(box("comboBoxResolutionExtra")), (QStringList { "CIF", "QCIF" }));
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "CIF");
    EXPECT_EQ(extraOffer(0), 0);
    EXPECT_EQ(extraOffer(3), 1);
    EXPECT_EQ(blockField(1, kResolution), 3);
    EXPECT_EQ(blockField(1, kFrameRate), 15);
}

TEST_F(EncodeRebalanceTest, ExtraResolutionNoLongerOfferedFallsToTheFirstOffered)
{
    // Extra HD1; the device allows only D1, CIF and QCIF with 1080P.
    changeMainTo1080P(RecordBuilder(encodeProfile())
                          .i32(localBlock(0) + kExtraHalf + kResolution, 1)
                          .i32(extraAllowedMask(0, 14), int32_t(bit(0) | bit(3) | bit(4))));
    // The mask holds 0, 3 and 4 but not the current 1, so the selection cannot be kept and moves
    // to the first entry, D1, which is also written to the record.
    EXPECT_EQ(itemTexts(box("comboBoxResolutionExtra")), (QStringList { "D1", "CIF", "QCIF" }));
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "D1");
    EXPECT_EQ(blockField(1, kResolution), 0);
    EXPECT_EQ(extraOffer(1), 0);
    // The fallback's request is not a first request.
    bool extraResolutionRequest = false;
    for (const EncodeRequest &r : requests) {
        // The log mixes both streams and both kinds of request, so the frame-rate requests and the
        // main stream's are passed over.
        if (r.stream == 1 && !r.frameChange) {
            EXPECT_EQ(r.array[CEncodeMediaConfig::kFirstRequestFlag], 0);
            extraResolutionRequest = true;
        }
    }
    // Without this the loop would pass on a log that holds no extra-stream request.
    EXPECT_TRUE(extraResolutionRequest);
}

TEST_F(EncodeRebalanceTest, KeptExtraResolutionAsksWithTheFirstRequestFlag)
{
    changeMainTo1080P(RecordBuilder(encodeProfile()));
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "D1");
    EXPECT_EQ(blockField(1, kResolution), 0);
    int flagged = 0;
    for (const EncodeRequest &r : requests) {
        // Counterpart of the fallback case: the resolution stays at D1, so the page asks for its
        // rates itself, with the flag set to 1, and does so exactly once.
        if (r.stream == 1 && !r.frameChange && r.array[CEncodeMediaConfig::kFirstRequestFlag] == 1)
            ++flagged;
    }
    EXPECT_EQ(flagged, 1);
    // Another answer starts no second re-balance.
    requests.clear();
    // The check is no longer pending, so this answer must not send requests, or answers and
    // requests could keep setting each other off.
    answerRates(1, { 512, 1024 }, 1024);
    EXPECT_TRUE(requests.empty());
}

TEST_F(EncodeRebalanceTest, NoFittingResolutionKeepsItAtOneFrame)
{
    // The extra stream's budget (1000) is below one D1 frame, and a cap of
    // 1000000 is below one 1080P frame on the other channel.
    changeMainTo1080P(RecordBuilder(encodeProfile()).i32(kTotalCapacity, 3 * kUse + k1080P * 25 + 1000));
    // The plan reports -1 for a stream that does not fit. The page turns that into a list with the
    // single rate 1 and keeps the resolution, so no -1 reaches the record.
    EXPECT_EQ(itemTexts(box("comboBoxFPSExtra")), QStringList { "1" });
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "D1");
    EXPECT_EQ(blockField(1, kResolution), 0);
    EXPECT_EQ(blockField(1, kFrameRate), 1);

    // A second run on a newly bound device, this time with the main stream too large: 1000000 is
    // less than the 2073600 pixels of one frame.
    changeMainTo1080P(RecordBuilder(encodeProfile()).i32(channelCap(0), 1000000));
    EXPECT_EQ(itemTexts(box("comboBoxFPSMain")), QStringList { "1" });
    EXPECT_EQ(blockField(0, kResolution), 14);
    EXPECT_EQ(blockField(0, kFrameRate), 1);
}

} // namespace
