// The record search forms on the shared device models, with the recording
// stand-in of the client library behind the facade: what each press of
// "Search" asks for, and what it refuses before anything else happens.
#include "devtree/DeviceTreeTestSupport.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackSearchLocal.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QRadioButton>

namespace {

// One emission of queryRecord, from either form. The fields stand in another order than the
// signal's arguments, so the recording lambdas have to rearrange them.
struct Query
{
    long device;
    int channel;
    int type;
    int run;
    int stream;
    QDateTime begin;
    QDateTime end;
};

// Writes each query as device:channel, type, run and stream, so "11:2 t5 r4 s1" is device 11,
// channel 2, type 5, run 4, stream 1. The times are left out, and tests that care about them read
// begin and end directly.
QString describe(const QList<Query> &queries)
{
    QStringList parts;
    for (const Query &q : queries)
        parts << QStringLiteral("%1:%2 t%3 r%4 s%5").arg(q.device).arg(q.channel).arg(q.type).arg(q.run).arg(q.stream);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class SearchFormsTest : public DeviceTreeTest
{
protected:
    void SetUp() override
    {
        DeviceTreeTest::SetUp();
        // The run count outlives the forms, so without this reset the run numbers expected below
        // would depend on which tests ran earlier.
        CPlaybackSearchDevice::restartRuns();
        loadWorld();
        // A LoginHandle of 0 is how the offline test marks a device, so all four get a non-zero
        // one to be searchable by default.
        for (int id : { kDvr, kIpc, kOther, kNvr })
            editRecord(id, [](Tesra_DeviceInfo &d) { d.LoginHandle = 5; });
    }

    void TearDown() override
    {
        // The forms are destroyed while the base fixture still stands, the reverse of the order in
        // SetUp().
        device.reset();
        local.reset();
        DeviceTreeTest::TearDown();
    }

    // Makes the form and records what it emits. A second call replaces the first form, so a
    // pointer returned earlier dangles afterwards.
    CPlaybackSearchDevice *makeDeviceForm()
    {
        device = std::make_unique<CPlaybackSearchDevice>();
        QObject::connect(device.get(), &CPlaybackSearchDevice::queryRecord,
            [this](long d, int c, QDateTime b, QDateTime e, int t, int r, int s) {
                queries.append({ d, c, t, r, s, b, e });
            });
        QObject::connect(device.get(), &CPlaybackSearchDevice::preSearchRecord, [this] { ++preSearches; });
        QObject::connect(device.get(), &CPlaybackSearchDevice::recordTypeSearch, [this](int t) { searchedTypes << t; });
        // The form asks by signal and reads the answer from the bool it passes by reference. That
        // works because the slot runs directly, before the emit returns; a queued connection would
        // answer too late.
        QObject::connect(device.get(), &CPlaybackSearchDevice::isSearching, [this](bool &s) { s = searching; });
        QObject::connect(device.get(), &CPlaybackSearchDevice::isDownloading, [this](bool &d) { d = downloading; });
        return device.get();
    }

    // The local form's signal has no run or stream, so both are recorded as 0, and "r0 s0" in its
    // expected texts says nothing about the form.
    CPlaybackSearchLocal *makeLocalForm()
    {
        local = std::make_unique<CPlaybackSearchLocal>();
        QObject::connect(
            local.get(), &CPlaybackSearchLocal::queryRecord, [this](long d, int c, QDateTime b, QDateTime e, int t) {
                queries.append({ d, c, t, 0, 0, b, e });
            });
        QObject::connect(local.get(), &CPlaybackSearchLocal::preSearchRecord, [this] { ++preSearches; });
        return local.get();
    }

    // Without a channel it checks the device's own item, which selects all the channels below it;
    // with one it checks that channel alone. The ASSERT leaves just this helper, so the calling
    // test goes on after a failed lookup.
    void check(int type, long id, int channel = -1)
    {
        QStandardItem *item = channel < 0 ? dev(type, id) : manager->findChannelItem(type, id, channel, 2);
        ASSERT_NE(item, nullptr) << id << ":" << channel;
        item->setCheckState(Qt::Checked);
    }

    // The queries of one press, without the run's start marker.
    QList<Query> channelQueries() const
    {
        QList<Query> found;
        for (const Query &q : queries) {
            if (q.device >= 0)
                found << q;
        }
        return found;
    }

    std::unique_ptr<CPlaybackSearchDevice> device;
    std::unique_ptr<CPlaybackSearchLocal> local;
    QList<Query> queries;
    QList<int> searchedTypes;
    // Counts the notice both forms give before they query. A refused press must leave it
    // unchanged.
    int preSearches = 0;
    // The answers given when the device form asks whether a search or a download is under way.
    bool searching = false;
    bool downloading = false;
};

TEST_F(SearchFormsTest, PicturesMapTheTypeAndUseTheMainStream)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    check(1, kDvr, 2);
    // Box entry against the type sent. Entries 0, 3 and 5 go out 7 higher, but entry 6 goes out 8
    // higher, so a mapping with one fixed offset would fail.
    const struct
    {
        int entry;
        int sent;
    } cases[] = { { 6, 14 }, { 5, 12 }, { 0, 7 }, { 3, 10 } };
    for (const auto &c : cases) {
        queries.clear();
        form->videoRadio()->click();
        // The extra stream is chosen before switching to pictures, so the stream 0 checked below
        // shows that the picture search overrides it.
        form->extraRadio()->click();
        form->pictureRadio()->click();
        EXPECT_FALSE(form->extraRadio()->isVisible());
        EXPECT_EQ(form->typeBox()->itemText(5), "IdximgPic");
        form->typeBox()->setCurrentIndex(c.entry);
        form->onSearch();
        // takeLast() also removes the value, so a press that emitted no type can't pass on the one
        // from the round before.
        EXPECT_EQ(searchedTypes.takeLast(), c.sent);
        // One checked channel gives two queries: the run's start marker at 0 and the channel's own
        // at 1.
        ASSERT_EQ(queries.size(), 2) << c.entry;
        EXPECT_EQ(queries.at(1).type, c.sent) << c.entry;
        EXPECT_EQ(queries.at(1).stream, 0) << c.entry;
    }

    // Video again: the entry reads "Key" and the extra stream goes out.
    queries.clear();
    form->videoRadio()->click();
    EXPECT_EQ(form->typeBox()->itemText(5), "Key");
    form->extraRadio()->click();
    form->typeBox()->setCurrentIndex(5);
    form->onSearch();
    // The four picture searches used runs 0 to 3, so this one is run 4. The marker on device -101
    // carries the same type, run and stream as the channel's query.
    EXPECT_EQ(describe(queries), QStringLiteral("-101:0 t5 r4 s1 11:2 t5 r4 s1"));
}

TEST_F(SearchFormsTest, RunsCycleFromZeroToNineOutsideFaceSearches)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    check(1, kIpc);
    QList<int> runs;
    // Twelve presses pass the wrap: the eleventh and twelfth reuse runs 0 and 1.
    for (int press = 0; press < 12; ++press) {
        queries.clear();
        form->onSearch();
        ASSERT_EQ(queries.size(), 2);
        // The marker goes out ahead of the channel and under the same run number, which ties the
        // two together.
        EXPECT_EQ(queries.first().device, CPlaybackSearchDevice::kRunStartDevice);
        EXPECT_EQ(queries.first().run, queries.last().run);
        runs << queries.first().run;
    }
    EXPECT_EQ(runs, (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 }));
}

TEST_F(SearchFormsTest, AFormMadeAgainCarriesOnTheRunCount)
{
    // The playback tab closed and opened again: its new form must not send
    // the run number the library still keeps the last run's pages under.
    QList<int> runs;
    // Three forms with two presses each must number their runs 0 to 5. A count kept in the form
    // would give 0, 1 three times over.
    for (int form = 0; form < 3; ++form) {
        makeDeviceForm();
        check(1, kIpc);
        for (int press = 0; press < 2; ++press) {
            queries.clear();
            device->onSearch();
            ASSERT_EQ(queries.size(), 2);
            runs << queries.last().run;
        }
    }
    EXPECT_EQ(runs, (QList<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F(SearchFormsTest, FaceSearchesNeedOneChannelAndSendType16)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    // Panel type 2 is the face search. It fixes the type, so the type box is disabled and the
    // picture choice is hidden.
    form->onChangeRecordPannelType(2);
    EXPECT_FALSE(form->typeBox()->isEnabled());
    EXPECT_TRUE(form->pictureRadio()->isHidden());

    check(1, kDvr, 3);
    check(1, kDvr, 4);
    form->onSearch();
    EXPECT_EQ(takeToast(), "Select One Channel Please!");
    // The refusal comes before preSearchRecord, so a press with two channels checked sends nothing
    // at all.
    EXPECT_EQ(preSearches, 0);
    EXPECT_TRUE(queries.isEmpty());

    manager->findChannelItem(1, kDvr, 4, 2)->setCheckState(Qt::Unchecked);
    form->onSearch();
    EXPECT_EQ(takeToast(), "");
    EXPECT_EQ(preSearches, 1);
    // The run is 1 here, although the time mode test shows that the first search after a refusal
    // normally gets run 0. Face searches stay outside that count.
    EXPECT_EQ(describe(queries), QStringLiteral("-101:0 t16 r1 s0 11:3 t16 r1 s0"));
}

TEST_F(SearchFormsTest, RefusalsComeBeforeTheWindowsAreStopped)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    // Every channel of the world: 12 + 1 + 2 + 2.
    for (int id : { kDvr, kIpc, kOther, kNvr })
        check(1, id);
    // Confirms the starting point: 17 is one above the limit of 16, so the refusal below is about
    // the number of channels.
    ASSERT_EQ(form->deviceTree()->checkedChannels().size(), 17);
    form->onSearch();
    EXPECT_EQ(takeToast(), "the selected channel is too much, the selected channel cann't more the 16");
    EXPECT_EQ(preSearches, 0);
    EXPECT_TRUE(searchedTypes.isEmpty());
    EXPECT_TRUE(queries.isEmpty());

    form->deviceTree()->clearChecks();
    form->onSearch();
    EXPECT_EQ(takeToast(), "Select Some Channels Please!");
    EXPECT_EQ(preSearches, 0);

    // One valid channel stays checked from here on, so each further refusal comes from the one
    // condition set up just before it. That is also why each flag is put back before the next
    // press.
    check(1, kIpc);
    searching = true;
    form->onSearch();
    EXPECT_EQ(takeToast(), "Some record is searching, please wait");
    searching = false;
    downloading = true;
    form->onSearch();
    EXPECT_EQ(takeToast(), "Some record is downloading, please wait");
    downloading = false;

    const QDateTime ten(QDate(2026, 3, 1), QTime(10, 0));
    form->beginEdit()->setDateTime(ten);
    // Equal times are the edge case: begin has to be strictly earlier than end.
    form->endEdit()->setDateTime(ten);
    form->onSearch();
    EXPECT_EQ(takeToast(), "The begin time should be earlier than the end time!");
    EXPECT_EQ(preSearches, 0);
    EXPECT_TRUE(queries.isEmpty());
}

TEST_F(SearchFormsTest, TimeModeSearchesOneDayOfVideo)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    check(1, kIpc);
    form->beginEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    form->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(18, 30)));
    // Pictures are chosen first, so that the switch to time mode has something to change back to
    // video.
    form->pictureRadio()->click();
    form->onChangeRecordPannelType(1);
    // Choosing the time bar pulls the end back and leaves video only.
    EXPECT_EQ(form->endEdit()->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
    EXPECT_TRUE(form->videoRadio()->isChecked());
    EXPECT_TRUE(form->pictureRadio()->isHidden());
    EXPECT_EQ(form->typeBox()->itemText(5), "Key");

    // The end can still be moved to the next day by hand after the mode is chosen, so the press
    // has to check the range again.
    form->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(18, 30)));
    form->onSearch();
    EXPECT_EQ(takeToast(), "Time mode can only search a day of record!");
    // The refused press also corrects the end, which is why the next press succeeds with no
    // further edit.
    EXPECT_EQ(form->endEdit()->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
    EXPECT_TRUE(queries.isEmpty());

    form->onSearch();
    // Run 0 shows that the refused press used up no run number.
    EXPECT_EQ(describe(queries), QStringLiteral("-101:0 t0 r0 s0 12:0 t0 r0 s0"));
    EXPECT_EQ(queries.last().begin, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_EQ(queries.last().end, QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
}

TEST_F(SearchFormsTest, AnOfflineDeviceIsSkippedAndTheRestSearched)
{
    CPlaybackSearchDevice *form = makeDeviceForm();
    // Only this device goes offline; the other two checked below keep the handle from SetUp().
    editRecord(kNvr, [](Tesra_DeviceInfo &d) { d.LoginHandle = 0; });
    QList<bool> notices;
    QObject::connect(form, &CPlaybackSearchDevice::noticeHasSelectedChannels, [&notices](bool has) { notices << has; });
    check(1, kNvr);
    check(1, kDvr, 0);
    check(1, kIpc);
    form->onSearch();
    EXPECT_EQ(takeToast(), "Hall Off Line");
    // An offline device brings a toast but doesn't stop the press: the other two devices are still
    // queried, under one marker.
    EXPECT_EQ(preSearches, 1);
    EXPECT_EQ(describe(queries), QStringLiteral("-101:0 t0 r0 s0 11:0 t0 r0 s0 12:0 t0 r0 s0"));
    // The notice comes once for the press, not once per channel, and is true because channels
    // remain.
    EXPECT_EQ(notices, (QList<bool> { true }));
}

TEST_F(SearchFormsTest, LocalSearchAsksPerCheckedChannelInTreeOrder)
{
    CPlaybackSearchLocal *form = makeLocalForm();
    EXPECT_EQ(form->typeBox()->count(), 5);
    EXPECT_EQ(form->typeBox()->itemText(2), "Smart alert");
    form->selectRecordType(4);
    EXPECT_EQ(form->typeBox()->currentIndex(), 4);
    // The box has five entries, so 9 is out of range and falls back to entry 0.
    form->selectRecordType(9);
    EXPECT_EQ(form->typeBox()->currentIndex(), 0);

    form->onSearch();
    EXPECT_EQ(takeToast(), "Select Some Channels Please!");
    EXPECT_EQ(preSearches, 0);

    // Channel 5 of device 11 is checked before device 14, yet the queries below start with 14: the
    // order follows the tree, not the order of checking. No start marker appears, as the local
    // form sends none.
    check(1, kDvr, 5);
    check(1, kNvr);
    form->selectRecordType(3);
    form->onSearch();
    EXPECT_EQ(preSearches, 1);
    EXPECT_EQ(describe(queries), QStringLiteral("14:0 t3 r0 s0 14:1 t3 r0 s0 11:5 t3 r0 s0"));

    queries.clear();
    // Checks all 17 channels, one more than the local form accepts.
    for (int id : { kDvr, kIpc, kOther, kNvr })
        check(1, id);
    form->onSearch();
    EXPECT_EQ(takeToast(), "Maximum 16 channels playback is supported");
    EXPECT_TRUE(queries.isEmpty());

    form->deviceTree()->clearChecks();
    check(1, kIpc);
    form->beginEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    form->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    // Time mode moves the end from March 3 to the begin's date. Setting it to 08:00 next makes it
    // equal to the begin, which is refused here too.
    form->onChangeRecordPannelType(1);
    EXPECT_EQ(form->endEdit()->date(), QDate(2026, 3, 1));
    form->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    form->onSearch();
    EXPECT_EQ(takeToast(), "The begin time should be earlier than the end time!");
    EXPECT_TRUE(queries.isEmpty());
}
