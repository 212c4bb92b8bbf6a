// The media encode page in the configuration window: the channel list, the
// form filled from the channel's settings block, the compression names, the
// frame-rate choices, stream control, static profiles, smart encode forms,
// the extra video switch, saving, and the remote preview dialog.
#include "EncodeRecordSupport.h"

#include "devconfig/encode/CMultiChannelConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <set>

using namespace EncodeRecord;

namespace {

// Opens the media page on built records, edits it through its boxes, and checks the recorded save,
// the page's own record, or the bit-rate requests it sent. Each case starts with a call that loads
// a record for a channel, and a further call loads another into the same page, so box pointers
// taken earlier remain usable. Edits go into the settings block of the shown channel, where the
// main stream comes first and the extra stream follows at a fixed distance. Some tests answer the
// rate requests by hand, because the rate boxes stay empty until then.
QStringList channelItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(box->itemData(i).toInt());
    return items;
}

// Walks the calls from the newest back, so reads of other configs made later are skipped. Returns
// -2 when there is none, because -1 is itself a channel value.
int lastEncodeReadChannel()
{
    const std::vector<ExportCall> all = CExportRecorder::CallsOf("Tesra_Client_GetDeviceConfig");
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->args.at(2) == kConfigId)
            return int(it->args.at(1));
    }
    return -2;
}

class EncodeMediaTest : public EncodePageTest
{
protected:
    // The last save's record, then its result.
    QByteArray save()
    {
        auto *container = qobject_cast<CEncodeConfig *>(window->pageOf(18));
        // The count from before tells a new save from those an earlier call in the same test left
        // behind.
        const size_t before = saves().size();
        container->onApply();
        if (saves().size() != before + 1) {
            ADD_FAILURE() << "nothing saved";
            return {};
        }
        // Taken by value, so the bytes stay valid whatever the emitted result sets off.
        const ExportCall call = saves().back();
        // Reports success at once for the same device and channel, so that the save is finished
        // before the test goes on.
        Q_EMIT facade->deviceConfigSaved(call.args.at(0), int(call.args.at(1)), kConfigId, 1);
        return QByteArray(reinterpret_cast<const char *>(call.bytes.data()), int(call.bytes.size()));
    }
};

TEST_F(EncodeMediaTest, FillsTheFormFromTheChannelsBlock)
{
    // The fields set here differ from the defaults the other tests open with, so a form that was
    // not filled from this block would fail the checks below.
    const int b = localBlock(1);
    open(RecordBuilder(encodeProfile())
             .i32(b + kQuality, 5)
             .i32(b + kFrameRate, 20)
             .i32(b + kBitRateControl, 1)
             .i32(b + kIFrameInterval, 3)
             .byte(b + kAudioOn, 1)
             .i32(b + kExtraHalf + kResolution, 3)
             .bytes(),
        1);
    EXPECT_EQ(page->blockOffset(), b);
    // Channel indexes count from 0 and the box from 1, so channel 1 reads "2".
    EXPECT_EQ(box("comboBoxCho")->currentText(), "2");
    EXPECT_EQ(itemTexts(box("comboBoxCompressionMain")), (QStringList { "H.264", "H.265" }));
    EXPECT_EQ(box("comboBoxCompressionMain")->currentText(), "H.265");
    EXPECT_EQ(itemTexts(box("comboBoxResolutionMain")),
        (QStringList { "D1", "960H", "720P", "960P", "1080P", "3M", "1080N", "4M" }));
    EXPECT_EQ(box("comboBoxResolutionMain")->currentText(), "1080P");
    EXPECT_EQ(box("comboBoxResolutionExtra")->currentText(), "CIF");
    EXPECT_EQ(box("comboBoxQualityMain")->currentText(), "Better");
    EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "20");
    EXPECT_EQ(box("comboBoxStreamCtrlMain")->currentText(), "VBR");
    EXPECT_EQ(box("comboBoxIFrameInterMain")->currentText(), "3");
    EXPECT_TRUE(child<QCheckBox>("checkBoxAudioMain")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBoxVideoExtra")->isChecked());
    // The main stream's video cannot be switched off here, while the extra stream's box works.
    EXPECT_FALSE(child<QCheckBox>("checkBoxVideoMain")->isEnabled());
    // The extra stream has no compression choice of its own, since it follows the main one.
    EXPECT_TRUE(box("comboBoxCompressionExtra")->isHidden());
    EXPECT_FALSE(child<QPushButton>("btnSet")->isHidden());
    EXPECT_TRUE(box("comboBoxAudioEncodeMode")->isHidden());
    // The record holds a rate, but the box has no items until the device answers which rates it
    // offers.
    EXPECT_EQ(box("comboBoxBitRateMain")->count(), 0);
    // Filling sends nothing.
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(page->isEnabled());

    // Audio encode types: the offered ones, the chosen one current.
    open(RecordBuilder(encodeProfile())
             .byte(kAudioEncodeShown, 1)
             .i32(kAudioTypesOffered, int32_t(bit(1) | bit(11) | bit(17)))
             .i32(kAudioTypeChosen, 11)
             .bytes());
    EXPECT_FALSE(box("comboBoxAudioEncodeMode")->isHidden());
    // The offer is a bit mask and the choice a type number: bits 1, 11 and 17 give three items in
    // ascending order, and type 11 is the second of them.
    EXPECT_EQ(itemTexts(box("comboBoxAudioEncodeMode")), (QStringList { "G729_8K", "G711A_8K16b", "AAC_44100Hz" }));
    EXPECT_EQ(box("comboBoxAudioEncodeMode")->currentText(), "G711A_8K16b");
}

TEST_F(EncodeMediaTest, ChannelList)
{
    // Items are written as text=data, where the data is the channel index and ALL carries -1.
    struct Case
    {
        const char *name;
        int analog, digital;
        std::function<void(RecordBuilder &)> change;
        QStringList items;
    };
    const Case cases[] = {
        { "analog only: the channels and ALL", 2, 0, [](RecordBuilder &) {}, { "1=0", "2=1", "ALL=-1" } },
        { "one channel: no ALL", 1, 0, [](RecordBuilder &) {}, { "1=0" } },
        { "digital channels by state, listing flag and byte 40 + n; never ALL", 4, 4,
            [](RecordBuilder &b) {
                // With four analog channels, digital channel n is shown as n + 5, so state 1
                // belongs to "6". The byte cleared last is indexed by the channel's overall
                // position instead: 7 is "8". Only digital channel 0, shown as "5", passes the
                // three conditions.
                b.text(digitalStateText(1), "Connecting", 214); // channel 6
                b.i32(digitalHidden(2), 1); // channel 7
                b.byte(digitalChoosable(7), 0); // channel 8
            },
            { "1=0", "2=1", "3=2", "4=3", "5=4" } },
        { "\"Connected\" exactly", 4, 1, [](RecordBuilder &b) { b.text(digitalStateText(0), "Connected ", 214); },
            { "1=0", "2=1", "3=2", "4=3" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so one case's changes do not reach the next.
        RecordBuilder b(encodeProfile(true));
        c.change(b);
        open(b.bytes(), 0, c.analog, c.digital);
        EXPECT_EQ(channelItems(box("comboBoxCho")), c.items);
    }
}

TEST_F(EncodeMediaTest, UnlistedChannelAsksForTheFirstListedAndFillsNothing)
{
    RecordBuilder b(encodeProfile(true));
    b.text(digitalStateText(1), "Connecting", 214);
    // Channel 5 is digital channel 1, which is still connecting and so is not in the list.
    open(b.bytes(), 5, 4, 4);
    EXPECT_EQ(lastEncodeReadChannel(), 0);
    EXPECT_EQ(box("comboBoxResolutionMain")->count(), 0);
    // The page must not count as ready on a record it refused, since no block has been chosen for
    // editing.
    EXPECT_FALSE(page->isReady());
    // The first listed channel's record fills the page.
    ASSERT_TRUE(answerLast(kConfigId, b.bytes()));
    EXPECT_EQ(box("comboBoxCho")->currentText(), "1");
    EXPECT_EQ(page->blockOffset(), localBlock(0));
    EXPECT_EQ(box("comboBoxResolutionMain")->currentText(), "1080P");
}

TEST_F(EncodeMediaTest, ChannelMinusOneShowsChannelZero)
{
    // Only channel 0's block gets quality 1, so "Worst" shows that its block was read.
    open(RecordBuilder(encodeProfile()).i32(localBlock(0) + kQuality, 1).bytes(), -1, 2);
    EXPECT_EQ(box("comboBoxCho")->currentText(), "1");
    EXPECT_EQ(page->blockOffset(), localBlock(0));
    EXPECT_EQ(box("comboBoxQualityMain")->currentText(), "Worst");
}

TEST_F(EncodeMediaTest, DigitalChannelEditsItsBlockAndMirrorsTheFormat)
{
    // Channel 4 is digital channel 0; its selector byte is not 1, so the
    // page edits D(0, 0) and copies the edited format into D(4, 4).
    open(encodeProfile(true), 4, 4, 4);
    ASSERT_EQ(page->blockOffset(), digitalBlock(0, 0));
    choose("comboBoxQualityMain", QStringLiteral("Best"));
    // The first argument of blockField is the stream, 0 for main and 1 for extra, and 6 is the
    // value behind "Best".
    EXPECT_EQ(blockField(0, kQuality), 6);
    const QByteArray r = record();
    EXPECT_EQ(r.mid(digitalBlock(4, 4), kFormatSize), r.mid(digitalBlock(0, 0), kFormatSize));
    ASSERT_FALSE(requests.empty());
    // The request names channel 4 as the window counts it, not the digital index 0 whose block was
    // edited.
    EXPECT_EQ(requests.back().channel, 4);
    EXPECT_EQ(requests.back().stream, 0);

    // With the selector set the channel's own block is edited.
    open(RecordBuilder(encodeProfile(true)).byte(digitalBlockSelector(5), 1).bytes(), 5, 4, 4);
    // With the selector set, the second index is the channel's own: digital channel 1 is channel
    // 5.
    EXPECT_EQ(page->blockOffset(), digitalBlock(1, 5));
}

TEST_F(EncodeMediaTest, H265XAbilityRenamesCompressionSevenAndTheSmartModes)
{
    // Runs the same record with and without the ability, so the ability alone accounts for the
    // changed names.
    for (const bool h265x : { false, true }) {
        SCOPED_TRACE(h265x);
        // The backing array lives as long as this named list, so the values are still there when
        // open reads them.
        std::initializer_list<int> abilities = { kH265XAbility };
        open(RecordBuilder(encodeProfile()).byte(kSmartPerStream, 1).byte(kSmartPlusOffered, 1).bytes(), 0, 4, 0,
            h265x ? abilities : std::initializer_list<int> {});
        EXPECT_EQ(box("comboBoxCompressionMain")->itemText(0), h265x ? "H.265X" : "H.264");
        EXPECT_EQ(
            itemTexts(box("comboBoxSmartH264V2Main")), (QStringList { "Close", "H265+", h265x ? "H265AI" : "H265++" }));
    }
}

TEST_F(EncodeMediaTest, FrameRatesStopAtTheDevicesCounts)
{
    open(RecordBuilder(encodeProfile()).i32(kMainFrameRateCount, 15).i32(kExtraFrameRateCount, 10).bytes());
    EXPECT_EQ(box("comboBoxFPSMain")->count(), 15);
    // The box falls to the highest rate still offered when the record's own is above the device's
    // count.
    EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "15");
    EXPECT_EQ(box("comboBoxFPSExtra")->count(), 10);
    EXPECT_EQ(box("comboBoxFPSExtra")->currentText(), "10");
    // Choosing a frame rate asks with the stream's previous format.
    choose("comboBoxFPSExtra", QStringLiteral("5"));
    EXPECT_EQ(blockField(1, kFrameRate), 5);
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().frameChange);
    EXPECT_EQ(requests.back().stream, 1);
    // The format sent along holds the record's 25, not the 10 the box had fallen to, so limiting
    // the list did not change the stored format.
    EXPECT_EQ(readInt(requests.back().format.constData(), kFrameRate), 25);
}

TEST_F(EncodeMediaTest, StreamControlEnablesBitRateOrQuality)
{
    open(encodeProfile());
    EXPECT_TRUE(box("comboBoxBitRateMain")->isEnabled());
    EXPECT_FALSE(box("comboBoxQualityMain")->isEnabled());
    choose("comboBoxStreamCtrlMain", QStringLiteral("VBR"));
    EXPECT_FALSE(box("comboBoxBitRateMain")->isEnabled());
    EXPECT_TRUE(box("comboBoxQualityMain")->isEnabled());
    EXPECT_EQ(blockField(0, kBitRateControl), 1);
    // One change asks once, and only for the stream it belongs to.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].stream, 0);
    EXPECT_FALSE(requests[0].frameChange);
    choose("comboBoxStreamCtrlExtra", QStringLiteral("VBR"));
    // The same rule per stream: CBR leaves the bit rate to the operator, VBR the quality.
    EXPECT_FALSE(box("comboBoxBitRateExtra")->isEnabled());
    EXPECT_TRUE(box("comboBoxQualityExtra")->isEnabled());
    EXPECT_EQ(blockField(1, kBitRateControl), 1);
    choose("comboBoxStreamCtrlExtra", QStringLiteral("CBR"));
    EXPECT_TRUE(box("comboBoxBitRateExtra")->isEnabled());
}

TEST_F(EncodeMediaTest, StaticProfiles)
{
    // A current index of -1 means an empty box, and a saved value of -1 means that the chosen
    // field must stay as it was.
    struct Case
    {
        const char *name;
        int deviceType;
        std::function<void(RecordBuilder &)> change;
        QStringList items;
        int current;
        int savedChosen; // at 3915896, -1 when not written
    };
    // The set is a bit mask over the three profiles: 5 is bits 0 and 2, baseline and high, and 2
    // is main alone. The chosen value is an index into the resulting list, so 1 in set 5 means
    // "high profile", while in set 2 it is past the end and becomes 0. Set 8 has none of the three
    // bits, which hides the box. Type 2 ignores the set and reads a position counted from 1, so 3
    // selects index 2.
    const Case cases[] = {
        { "type 2 without byte 6: hidden", 2, [](RecordBuilder &) {}, {}, -1, -1 },
        { "type 2: three profiles at the channel's position", 2,
            [](RecordBuilder &b) { b.byte(kStaticProfileAbility, 1).i32(staticProfilePosition(0), 3); },
            { "baseline", "main profile", "high profile" }, 2, 2 },
        { "set 5: baseline and high profile", 0,
            [](RecordBuilder &b) { b.i32(kStaticProfileSet, 5).i32(kStaticProfileChosen, 1); },
            { "baseline", "high profile" }, 1, 1 },
        { "set 2: main profile alone", 0,
            [](RecordBuilder &b) { b.i32(kStaticProfileSet, 2).i32(kStaticProfileChosen, 1); }, { "main profile" }, 0,
            0 },
        { "set 0: hidden", 0, [](RecordBuilder &) {}, {}, -1, -1 },
        { "set 8: hidden", 0, [](RecordBuilder &b) { b.i32(kStaticProfileSet, 8); }, {}, -1, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordBuilder b(encodeProfile());
        // A marker no profile index can equal, written before the case's own change so that a case
        // may replace it. If it survives the save, the field was not written.
        b.i32(kStaticProfileChosen, 77);
        c.change(b);
        open(b.bytes(), 0, 4, 0, {}, c.deviceType);
        QComboBox *profiles = box("comboBoxStaticEncodeMain");
        EXPECT_EQ(profiles->isHidden(), c.items.isEmpty());
        EXPECT_EQ(child<QLabel>("labelStaticEncode")->isHidden(), c.items.isEmpty());
        EXPECT_EQ(itemTexts(profiles), c.items);
        EXPECT_EQ(profiles->currentIndex(), c.current);
        const QByteArray saved = save();
        EXPECT_EQ(readInt(saved.constData(), kStaticProfileChosen), c.savedChosen < 0 ? 77 : c.savedChosen);
        if (c.deviceType == 2 && !c.items.isEmpty()) {
            // The position stays counted from 1, while the chosen field saved above holds 2 for
            // the same profile.
            EXPECT_EQ(readInt(saved.constData(), staticProfilePosition(0)), 3);
            EXPECT_EQ(readInt(saved.constData(), staticProfileCode(0)), 40);
        }
    }
}

TEST_F(EncodeMediaTest, SmartEncodeForms)
{
    // The two switches decide the form: perStream gives each stream its own box, and plus adds the
    // plus mode to it. Without perStream, plus leaves one box for both streams, and without either
    // there is none.
    struct Case
    {
        const char *name;
        uint8_t perStream, plus;
        int compression;
        bool extraShown;
        QStringList items;
        QString mainCurrent;
    };
    // Channel 0's entries: one-box on; per stream main plus, extra AI.
    const Case cases[] = {
        { "per stream with plus modes, H.265", 1, 1, 8, true, { "Close", "H265+", "H265++" }, "H265+" },
        { "per stream with plus modes, H.264", 1, 1, 7, true, { "Close", "H264+", "H265x" }, "H264+" },
        { "per stream without plus modes", 1, 0, 8, true, { "Close", "H265++" }, "Close" },
        { "one box, H.264", 0, 1, 7, false, { "Close", "H264+" }, "H264+" },
        { "one box, H.265", 0, 1, 8, false, { "Close", "H265+" }, "H265+" },
        { "none", 0, 0, 8, false, {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(RecordBuilder(encodeProfile())
                 .byte(kSmartPerStream, c.perStream)
                 .byte(kSmartPlusOffered, c.plus)
                 .i32(localBlock(0) + kCompression, c.compression)
                 .byte(smartOneBox(0), 1)
                 .byte(smartEntry(0) + kSmartMainPlus, 1)
                 .i32(smartEntry(0) + kSmartExtraAi, 1)
                 .bytes());
        // One record serves the six cases because the entries for both forms are filled; the page
        // must read only those of the form in use.
        QComboBox *main = box("comboBoxSmartH264V2Main");
        EXPECT_EQ(main->isHidden(), c.items.isEmpty());
        EXPECT_EQ(child<QLabel>("labelSmartH264Enable")->isHidden(), c.items.isEmpty());
        EXPECT_EQ(!box("comboBoxSmartH264V2Extra")->isHidden(), c.extraShown);
        EXPECT_EQ(itemTexts(main), c.items);
        EXPECT_EQ(main->currentText(), c.mainCurrent);
    }
}

TEST_F(EncodeMediaTest, SmartModeForcesIntervalAndVbrAndCloseFreesThem)
{
    open(RecordBuilder(encodeProfile()).byte(kSmartPerStream, 1).byte(kSmartPlusOffered, 1).bytes());
    QComboBox *smart = box("comboBoxSmartH264V2Main");
    smart->setCurrentIndex(smart->findText("H265+"));
    // The mode overwrites the interval and the control as well as locking them, so the operator
    // sees the values that will be saved.
    EXPECT_EQ(box("comboBoxIFrameInterMain")->currentText(), "2");
    EXPECT_EQ(box("comboBoxStreamCtrlMain")->currentText(), "VBR");
    // The bit rate is locked as well, as it is whenever the control is VBR.
    for (const char *name : { "comboBoxIFrameInterMain", "comboBoxStreamCtrlMain", "comboBoxBitRateMain" })
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    // The extra stream has its own box.
    EXPECT_TRUE(box("comboBoxStreamCtrlExtra")->isEnabled());
    // Index 0 is "Close". It unlocks the boxes but does not restore the earlier values, so the
    // interval stays 2 and the control stays VBR, as the save below confirms.
    smart->setCurrentIndex(0);
    EXPECT_TRUE(box("comboBoxIFrameInterMain")->isEnabled());
    EXPECT_TRUE(box("comboBoxStreamCtrlMain")->isEnabled());
    EXPECT_FALSE(box("comboBoxBitRateMain")->isEnabled()); // still VBR
    const QByteArray saved = save();
    EXPECT_EQ(readByte(saved.constData(), smartEntry(0) + kSmartMainPlus), 0);
    EXPECT_EQ(readInt(saved.constData(), localBlock(0) + kBitRateControl), 1);
    EXPECT_EQ(readInt(saved.constData(), localBlock(0) + kIFrameInterval), 2);

    // One box: the choice governs both streams and saves as one byte.
    open(RecordBuilder(encodeProfile()).byte(kSmartPlusOffered, 1).bytes());
    // The same box as before, now holding "Close" and "H265+".
    smart->setCurrentIndex(1);
    // With one box there is no separate choice for the extra stream, so it is forced to VBR and
    // locked along with the main one.
    EXPECT_FALSE(box("comboBoxStreamCtrlExtra")->isEnabled());
    EXPECT_EQ(box("comboBoxStreamCtrlExtra")->currentText(), "VBR");
    EXPECT_EQ(readByte(save().constData(), smartOneBox(0)), 1);
}

TEST_F(EncodeMediaTest, ExtraVideoOffDisablesTheExtraStream)
{
    // Starts with the extra audio on, so that its clearing below is a real change.
    open(RecordBuilder(encodeProfile()).byte(localBlock(0) + kExtraHalf + kAudioOn, 1).bytes());
    auto *audio = child<QCheckBox>("checkBoxAudioExtra");
    ASSERT_TRUE(audio->isChecked());
    // Audio cannot go on without video: the box is cleared as well as disabled, so the save writes
    // both flags as 0.
    child<QCheckBox>("checkBoxVideoExtra")->setChecked(false);
    EXPECT_FALSE(audio->isChecked());
    EXPECT_FALSE(audio->isEnabled());
    for (const char *name :
        { "comboBoxResolutionExtra", "comboBoxQualityExtra", "comboBoxFPSExtra", "comboBoxStreamCtrlExtra",
            "comboBoxBitRateExtra", "comboBoxIFrameInterExtra", "comboBoxSmartH264V2Extra" })
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    const QByteArray saved = save();
    EXPECT_EQ(readByte(saved.constData(), localBlock(0) + kExtraHalf + kVideoOn), 0);
    EXPECT_EQ(readByte(saved.constData(), localBlock(0) + kExtraHalf + kAudioOn), 0);

    // Switching the video back on releases the controls again.
    child<QCheckBox>("checkBoxVideoExtra")->setChecked(true);
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_TRUE(box("comboBoxResolutionExtra")->isEnabled());
}

TEST_F(EncodeMediaTest, MainCompressionCarriesTheExtraStreamAlong)
{
    open(encodeProfile());
    choose("comboBoxCompressionMain", QStringLiteral("H.264"));
    // 7 is the value behind "H.264" and 8 the one behind "H.265". Both streams change together,
    // though only the main box was touched.
    EXPECT_EQ(blockField(0, kCompression), 7);
    EXPECT_EQ(blockField(1, kCompression), 7);
    EXPECT_EQ(readByte(page->record(), kH265Chosen), 0);
    // The record also keeps flags apart from the streams' compression, and these have to agree
    // with it in both directions.
    ASSERT_EQ(requests.size(), 2u);
    // Both streams changed format, so each asks for its rates, main first.
    EXPECT_EQ(requests[0].stream, 0);
    EXPECT_EQ(requests[1].stream, 1);
    // The save keeps what the extra stream followed.
    EXPECT_EQ(readInt(save().constData(), localBlock(0) + kExtraHalf + kCompression), 7);
    choose("comboBoxCompressionMain", QStringLiteral("H.265"));
    EXPECT_EQ(blockField(1, kCompression), 8);
    EXPECT_EQ(readByte(page->record(), kH265Chosen), 1);
    EXPECT_EQ(readByte(page->record(), kH265Chosen2), 1);
}

TEST_F(EncodeMediaTest, SaveChangesOnlyTheEditedFields)
{
    open(encodeProfile(), 2);
    // With the rates answered the boxes have items, and the record's own 4096 and 1024 become
    // current.
    answerQualified(0, { 2048, 4096, 6144 });
    answerQualified(1, { 512, 1024 });
    EXPECT_EQ(box("comboBoxBitRateMain")->currentText(), "4096");
    EXPECT_EQ(box("comboBoxBitRateExtra")->currentText(), "1024");
    // Taken after the answers, so that only the edits below count as changes.
    const QByteArray before = record();
    // A save without edits must return the record byte for byte, although each box is written
    // back.
    EXPECT_EQ(changedOffsets(before, save()), std::vector<int> {});

    choose("comboBoxIFrameInterMain", QStringLiteral("5"));
    choose("comboBoxBitRateMain", QStringLiteral("6144"));
    child<QCheckBox>("checkBoxAudioMain")->setChecked(true);
    const int b = localBlock(2);
    // The fields are four bytes wide, but only bytes that differ are reported. 4096 is 0x1000 and
    // 6144 is 0x1800, so the rate changes a single byte. For that reason the check asks that
    // changes lie within the expected offsets, not that the sets are equal.
    std::set<int> expected;
    for (int i = 0; i < 4; ++i) {
        expected.insert(b + kIFrameInterval + i);
        expected.insert(b + kBitRate + i);
    }
    expected.insert(b + kAudioOn);
    const std::vector<int> changed = changedOffsets(before, save());
    std::set<int> got(changed.begin(), changed.end());
    // Only the bytes that differ in value show: 5 and 6144 fit in fewer.
    for (int offset : got)
        EXPECT_TRUE(expected.count(offset)) << offset;
    EXPECT_TRUE(got.count(b + kAudioOn));
    EXPECT_TRUE(got.count(b + kIFrameInterval));
    // The working copy must follow the choice too, not just the saved record.
    EXPECT_EQ(readInt(page->workingCopy(), kBitRate), 6144);
}

TEST_F(EncodeMediaTest, BitRateBoxWithoutAnAnswerKeepsTheRecordsRate)
{
    open(encodeProfile());
    // No item is current, so the save has nothing to read from the box and must leave the stored
    // rate in place instead of writing a zero.
    ASSERT_EQ(box("comboBoxBitRateMain")->currentIndex(), -1);
    const QByteArray saved = save();
    EXPECT_EQ(readInt(saved.constData(), localBlock(0) + kBitRate), 4096);
    EXPECT_EQ(readInt(saved.constData(), localBlock(0) + kExtraHalf + kBitRate), 1024);
}

TEST_F(EncodeMediaTest, RemotePreviewOkWritesOnlyItsBlockAndCancelNothing)
{
    for (const bool accept : { true, false }) {
        SCOPED_TRACE(accept);
        open(encodeProfile());
        // A copy from before the dialog opens, against which both ways of closing it are measured.
        const QByteArray before = record();
        bool ran = false;
        // The click below does not return while the dialog is open, so its handling is queued
        // first and runs from the dialog's own event loop.
        QTimer::singleShot(0, page, [&] {
            CMultiChannelConfig *dialog = page->remotePreviewDialog();
            // A failing ASSERT leaves only this lambda. The flag set further down tells the test
            // whether the rest ran.
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            // The dialog shows the record's stream (its estimate may already
            // be written into its copy).
            EXPECT_EQ(readInt(dialog->previewFormat(), kResolution), readInt(before.constData(), kPreviewFormat + 4));
            EXPECT_EQ(QByteArray(dialog->previewAbility(), kPreviewBlockSize), before.mid(kPreviewAbility, 32));
            EXPECT_EQ(dialog->standard(), 0);
            // The operator's edits, and a capability byte the page must not take back.
            writeInt(dialog->previewFormat(), kFrameRate, 7);
            // The dialog works on its own copy of the capability block, so this byte must not turn
            // up in the page's record.
            dialog->previewAbility()[0] = char(0x5a);
            ran = true;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        child<QPushButton>("btnSet")->click();
        ASSERT_TRUE(ran);
        const std::vector<int> changed = changedOffsets(before, record());
        if (!accept) {
            EXPECT_TRUE(changed.empty());
            continue;
        }
        ASSERT_FALSE(changed.empty());
        // The changes must stay inside the preview format block, which also rules out the
        // capability byte altered above.
        for (int offset : changed) {
            EXPECT_GE(offset, kPreviewFormat);
            EXPECT_LT(offset, kPreviewFormat + kPreviewBlockSize);
        }
        EXPECT_EQ(field(kPreviewFormat + kFrameRate), 7);
    }
}

TEST_F(EncodeMediaTest, AHiddenPageLetsGoOfItsRecordAndTakesNoLateAnswers)
{
    open(encodeProfile());
    const QString rateShown = box("comboBoxBitRateMain")->currentText();

    // The remote preview dialog is open when the window closes: the page's
    // record goes, and the dialog's OK writes nothing.
    bool ran = false;
    // Queued before the click for the same reason as in the preview test: the window has to be
    // hidden while the dialog is still running.
    QTimer::singleShot(0, page, [&] {
        CMultiChannelConfig *dialog = page->remotePreviewDialog();
        ASSERT_NE(dialog, nullptr);
        window->hide();
        QApplication::processEvents();
        // Hiding drops the record even though the dialog is open, so the accept that follows has
        // nowhere to write and must cope with null.
        EXPECT_EQ(page->record(), nullptr);
        ran = true;
        dialog->accept();
    });
    child<QPushButton>("btnSet")->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(page->record(), nullptr);

    // Bit-rate answers that come after the close change nothing.
    answerRates(0, { 512, 1024, 2048 }, 1024);
    answerQualified(1, { 256, 512 });
    // The text is compared with the one from before the close, as late answers must not refill the
    // box.
    EXPECT_EQ(box("comboBoxBitRateMain")->currentText(), rateShown);

    // Shown again, the page reads its record afresh and fills from it.
    const size_t readsBefore = reads().size();
    window->show();
    // The page has a record again as soon as it is shown, before the new read is answered.
    ASSERT_NE(page->record(), nullptr);
    ASSERT_GT(reads().size(), readsBefore);
    ASSERT_TRUE(
        answerLast(EncodeRecord::kConfigId, RecordBuilder(encodeProfile()).i32(localBlock(0) + kQuality, 5).bytes()));
    // The answer carries quality 5, which the first record did not show, so the form must have
    // been filled from the new read.
    EXPECT_EQ(box("comboBoxQualityMain")->currentText(), "Better");
}

} // namespace
