// Record search through Ravok_FindFile against the simulator's catalogue.
#include "CRecordsTestBase.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cstring>
#include <set>
#include <string>

namespace {

class RavokFindTest : public CRecordsTestBase
{
};

// The length is limited to the field's size, so a name that fills its field without a terminator
// is read correctly.
std::string NameOf(const Ravok_FileEntry &entry)
{
    return std::string(entry.FileName, strnlen(entry.FileName, sizeof(entry.FileName)));
}

// Returns the one character after the first bracket, so a name containing "[M]" gives "M". A name
// without a bracket gives an empty string, which matches none of the expected tags.
std::string TagOf(const std::string &name)
{
    const size_t at = name.find('[');
    return at == std::string::npos ? std::string() : name.substr(at + 1, 1);
}

} // namespace

TEST_F(RavokFindTest, TwoDaysComeInPagesOf64WithoutGapsOrRepeats)
{
    std::vector<int> pages;
    const std::vector<Ravok_FileEntry> files
        = FindAll(m_login, Condition(0, "2024-03-03 00:00:00", "2024-03-05 00:00:00"), &pages);
    // 600 s files: 144 a day.
    ASSERT_EQ(files.size(), 288u);
    // 288 files are four full pages of 64 and one of 32. The short page tells FindAll to stop, so
    // no empty sixth page follows.
    EXPECT_EQ(pages, (std::vector<int> { 64, 64, 64, 64, 32 }));
    const QJsonArray catalogue = Catalogue(0, "2024-03-03 00:00:00", "2024-03-05 00:00:00");
    ASSERT_EQ(catalogue.size(), 288);
    std::set<std::string> names;
    // Both lists were just found to have 288 entries, so one index serves for both, and the order
    // of the files is compared too.
    for (size_t i = 0; i < files.size(); ++i) {
        const Ravok_FileEntry &file = files[i];
        EXPECT_EQ(file.Channel, 0);
        EXPECT_EQ(NameOf(file), catalogue.at(int(i)).toObject().value("name").toString().toStdString());
        EXPECT_EQ(Text(file.Begin), catalogue.at(int(i)).toObject().value("begin").toString().toStdString());
        // insert reports false for a name already in the set, which is how a file returned on two
        // pages would show.
        EXPECT_TRUE(names.insert(NameOf(file)).second) << "repeated " << NameOf(file);
        if (i > 0) {
            // This matters most where a page begins, for instance at index 64: FindAll restarts
            // its search from the end of entry 63, so a wrong limit there would skip or repeat a
            // file.
            EXPECT_EQ(Text(file.Begin), Text(files[i - 1].End)) << "gap before " << NameOf(file);
        }
        EXPECT_GT(file.Size, 0);
    }
    // Together with the check for gaps, these two limits show that the files cover the whole two
    // days.
    EXPECT_EQ(Text(files.front().Begin), "2024-03-03 00:00:00");
    EXPECT_EQ(Text(files.back().End), "2024-03-05 00:00:00");
    // Nothing after the catalogue's end, and nothing of a stream that does not record.
    EXPECT_TRUE(FindAll(m_login, Condition(0, "2024-03-05 12:00:00", "2024-03-06 00:00:00")).empty());
    Ravok_FindCondition sub = Condition(0, "2024-03-04 00:00:00", "2024-03-05 00:00:00");
    // Only the short-file set-up of channels 1 and 2 turns on sub-stream recordings, so channel 0
    // has none to find.
    sub.Stream = RAVOK_STREAM_SUB;
    EXPECT_TRUE(FindAll(m_login, sub).empty());
}

TEST_F(RavokFindTest, FileTypesSelectByTheTagsInTheNames)
{
    struct Case
    {
        int type;
        const char *text;
        const char *extension;
        std::set<std::string> tags;
        bool pictures;
    };
    const Case cases[] = {
        { RAVOK_FILE_ALARM, "", "", { "A" }, false },
        { RAVOK_FILE_MOTION, "", "", { "M" }, false },
        { RAVOK_FILE_REGULAR, "", "", { "R" }, false },
        { RAVOK_FILE_MANUAL, "", "", { "H" }, false },
        { RAVOK_FILE_SMART, "IG", "h264", { "I", "G" }, false },
        { RAVOK_FILE_SMART, "IGSU", "jpg", { "I", "G", "S", "U" }, true },
        { RAVOK_FILE_PICTURES, "", "", { "M", "A", "I", "G", "S", "U" }, true },
        { RAVOK_FILE_PICTURES + RAVOK_FILE_MOTION, "", "", { "M" }, true },
        { RAVOK_FILE_PICTURES + RAVOK_FILE_REGULAR, "", "", {}, true },
        { RAVOK_FILE_KEY, "", "", {}, false },
    };
    const char *begin = "2024-03-03 00:00:00";
    const char *end = "2024-03-05 00:00:00";
    for (const Case &c : cases) {
        SCOPED_TRACE("file type " + std::to_string(c.type) + " " + c.text + " " + c.extension);
        Ravok_FindCondition condition = Condition(0, begin, end, c.type);
        strncpy(condition.TypeText, c.text, sizeof(condition.TypeText) - 1);
        strncpy(condition.Extension, c.extension, sizeof(condition.Extension) - 1);
        const std::vector<Ravok_FileEntry> files = FindAll(m_login, condition);
        const QJsonArray catalogue = Catalogue(0, begin, end, c.type, c.text, c.extension);
        EXPECT_EQ(int(files.size()), catalogue.size());
        // Without this check, a search that wrongly finds nothing would pass through the loop
        // below without testing a single name.
        EXPECT_EQ(files.empty(), c.tags.empty());
        std::set<std::string> seen;
        for (const Ravok_FileEntry &file : files) {
            const std::string name = NameOf(file);
            EXPECT_EQ(c.tags.count(TagOf(name)), 1u) << name;
            seen.insert(TagOf(name));
            // The test for more than four characters comes first because the subtraction would
            // wrap for a shorter name.
            const bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
            EXPECT_EQ(jpeg, c.pictures) << name;
            if (c.pictures) {
                // A picture is taken at the start of its alarm recording and lasts a second.
                EXPECT_EQ(file.Begin.Second, 0);
                // The hour can be left out because a picture begins at second 0 and so cannot
                // cross an hour: 10:59:00 to 10:59:01 gives 3541 - 3540 = 1.
                EXPECT_EQ((file.End.Minute * 60 + file.End.Second) - (file.Begin.Minute * 60 + file.Begin.Second), 1);
            }
        }
        // The loop showed that no file has an unwanted tag; this shows that every wanted tag
        // occurred at least once.
        EXPECT_EQ(seen, c.tags);
    }
}

TEST_F(RavokFindTest, BadConditionsAndTheTimeOutFail)
{
    std::vector<Ravok_FileEntry> page(64);
    const int bytes = int(page.size() * sizeof(Ravok_FileEntry));
    int count = -1;
    // No file type has the value 99. The time span is a valid one, so the type is the only reason
    // for the refusal.
    Ravok_FindCondition condition = Condition(0, "2024-03-04 00:00:00", "2024-03-05 00:00:00", 99);
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), bytes, &count, 3000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    // The device has three channels, 0 to 2, so channel 7 does not exist.
    condition = Condition(7, "2024-03-04 00:00:00", "2024-03-05 00:00:00");
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), bytes, &count, 3000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    condition = Condition(0, "2024-03-04 00:00:00", "2024-03-05 00:00:00");
    // One byte less than a single entry: a buffer with no room for any result is refused and does
    // not count as an empty answer.
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), int(sizeof(Ravok_FileEntry)) - 1, &count, 3000), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    // A buffer of five entries gets five.
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), 5 * int(sizeof(Ravok_FileEntry)), &count, 3000), 1);
    // The buffer holds fewer entries than a page, so its size sets the limit. The count is in
    // entries, not in bytes.
    EXPECT_EQ(count, 5);

    // The device does not answer: the wait runs out with the time-out error.
    ASSERT_TRUE(m_sim.SetNextSilent(0, "findFile"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), bytes, &count, 700), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_TIMEOUT);
    // The limit is 50 ms below the 700 ms asked for, so small differences in timing do not fail
    // the test, while an immediate error still would.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(650));
    // The count was 5 after the search before, so 0 shows that the failed call reset it.
    EXPECT_EQ(count, 0);
    // The next search answers again.
    EXPECT_EQ(Ravok_FindFile(m_login, &condition, page.data(), bytes, &count, 3000), 1);
    // The day has 144 files, so one call returns a full page. Only the one search was left
    // unanswered, and the session survived it.
    EXPECT_EQ(count, 64);
}

TEST_F(RavokFindTest, SubStreamRecordingsAnswerTheStorageCheck)
{
    // Channel 1 records its sub stream too; the device says so to command 184.
    int32_t value = 0;
    int length = 0;
    EXPECT_GT(Ravok_GetDevConfig(m_login, 184, -1, &value, sizeof(value), &length, 3000), 0);
    EXPECT_EQ(value, 1);
    Ravok_FindCondition sub = Condition(1, "2024-03-05 10:00:00", "2024-03-05 10:01:00");
    sub.Stream = RAVOK_STREAM_SUB;
    const std::vector<Ravok_FileEntry> files = FindAll(m_login, sub);
    // One minute of 4 s files: 60 / 4 = 15.
    ASSERT_EQ(files.size(), 15u);
    EXPECT_NE(NameOf(files.front()).find("/sub/"), std::string::npos);
}

TEST_F(RavokFindTest, TheDescriptionAndFlagsDecideTheCatalogue)
{
    // Default devices record two days back; --record-days 0 leaves them without recordings.
    for (const int days : { -1, 0 }) {
        // Each round starts its own simulator beside the one from SetUp, with its own log-in, and
        // m_login is not used here.
        CDevsimFixture sim;
        std::string error;
        // -1 stands for leaving the option out, which gives the default; 0 is passed on as the
        // option's value.
        const std::vector<std::string> args
            = days < 0 ? std::vector<std::string>() : std::vector<std::string> { "--record-days", "0" };
        ASSERT_TRUE(sim.StartDefault(1, &error, args)) << error;
        const CDevsimFixture::Device &device = sim.Devices().at(0);
        Ravok_DeviceInfo info;
        int code = 0;
        const int login
            = Ravok_Login(device.address.c_str(), device.port, "admin", "", &info, &code, RAVOK_CONNECT_TCP);
        ASSERT_GT(login, 0);
        // A device without a time zone keeps UTC.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // These recordings are counted back from the present, unlike the fixed dates of the shared
        // device, so the span is worked out from the current time. It runs from 24 hours ago to
        // one hour ago, well inside the two days.
        const std::string begin = now.addDays(-1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        const std::string end = now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        std::vector<Ravok_FileEntry> page(64);
        int count = -1;
        const Ravok_FindCondition condition = Condition(0, begin.c_str(), end.c_str());
        // A single call without FindAll, since the first page already tells the two cases apart: a
        // full page of 64, or a successful search with no entries.
        EXPECT_EQ(
            Ravok_FindFile(login, &condition, page.data(), int(page.size() * sizeof(Ravok_FileEntry)), &count, 3000),
            1);
        EXPECT_EQ(count, days < 0 ? 64 : 0);
        // Ends the session while its simulator still exists; the simulator is destroyed at the end
        // of this round.
        Ravok_Logout(login);
    }
    // A description the catalogue cannot follow is refused at start.
    QJsonObject device { { "channelDefaults", QJsonObject { { "recordings", QJsonObject { { "types", "RXM" } } } } } };
    CDevsimFixture refused;
    std::string error;
    // The letter X is not among the tags that the file type test knows. The whole start has to
    // fail, not just the recordings of that device.
    EXPECT_FALSE(refused.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error));
}
