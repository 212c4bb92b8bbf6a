// The face record panel: pages of six thumbnails, follow-up searches past the
// loaded faces, playing from a face, and the picture files it deletes (only
// inside the face picture folder, never through a link).
#include "operations/OperationsTestSupport.h"
#include "platform/CAppFolder.h"
#include "playback/CPlaybackRecordFace.h"
#include "playback/CPlaybcakRecordFaceBtn.h"
#include "ui/CTabWidget.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A long, because the follow-up signal's first argument is read back as long and compared with it.
constexpr long kDevice = 7;
const QDateTime kBegin(QDate(2024, 3, 5), QTime(0, 0));
const QDateTime kEnd(QDate(2024, 3, 5), QTime(23, 59, 59));

QString faceFolder()
{
    // The panel deletes pictures under this same path, so the tests have to place their files here
    // for its cleanup to reach them.
    return CAppFolder::FilePath(QStringLiteral("/FacePath"));
}

// A small picture file, as the library saves one.
QString writePicture(const QString &path)
{
    // QImage::save does not create missing folders, so the target folder has to exist before this
    // is called.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, "JPG");
    return path;
}

class PlaybackRecordFaceTest : public OperationsTest
{
protected:
    // The folder is made before the panel exists, since pictures are saved straight into it. The
    // toast is set to "none" last, so a text found later comes from the test's own steps and not
    // from an earlier one.
    void SetUp() override
    {
        OperationsTest::SetUp();
        QDir().mkpath(faceFolder());
        panel = std::make_unique<CPlaybackRecordFace>(256);
        panel->resize(1000, 150);
        panel->show();
        FancyMessageBox::instance()->setText(QStringLiteral("none"));
    }

    // The panel goes before the base fixture is torn down; its destructor still works on the face
    // folder, deleting what the test left there.
    void TearDown() override
    {
        panel.reset();
        OperationsTest::TearDown();
    }

    // Channel 2 and record type 16 matter later: they come back in the follow-up search's
    // arguments and in the span that a double click plays.
    void startSearch() { panel->onQueryDeviceRecord(kDevice, 2, kBegin, kEnd, 16, 1, 0); }

    // A face at `seconds` after 00:00 with its picture under the folder.
    Tesra_RecordInfo face(int seconds, const QString &file = QString())
    {
        Tesra_RecordInfo r {};
        r.DeviceID = int(kDevice);
        r.RecordType = 16;
        // A face is a moment and not a stretch of time, so begin and end are the same second.
        r.BeginTime = kBegin.toSecsSinceEpoch() + seconds;
        r.EndTime = r.BeginTime;
        // A picture is written only when no file is given. Its name is the offset in seconds, so
        // faces at different offsets do not overwrite one another, while a given path is used as
        // it stands and may not exist.
        const QString path
            = file.isEmpty() ? writePicture(faceFolder() + QStringLiteral("/%1.jpg").arg(seconds)) : file;
        std::snprintf(r.FileName, sizeof r.FileName, "%s", path.toUtf8().constData());
        return r;
    }

    // Sends `count` faces one minute apart with result 1, then an empty record with result -1,
    // which ends the search and brings up the page. `from` continues an earlier batch: deliver(2,
    // 6) gives faces at 00:06 and 00:07. A count of 0 sends just the end.
    void deliver(int count, int from = 0)
    {
        for (int i = 0; i < count; ++i)
            panel->onRecordSearched(kDevice, 0, face((from + i) * 60), 1);
        panel->onRecordSearched(kDevice, 0, Tesra_RecordInfo {}, -1);
    }

    static QString toast() { return FancyMessageBox::instance()->text(); }
    int shown() const { return int(panel->thumbnails().size()); }

    std::unique_ptr<CPlaybackRecordFace> panel;
};

} // namespace

// Thirteen faces split into 6 + 6 + 1 on pages 0, 1 and 2. Paging beyond either end leaves the
// page where it is and shows a toast.
TEST_F(PlaybackRecordFaceTest, ThirteenFacesMakeTwoFullPagesAndALastOne)
{
    startSearch();
    deliver(13);
    EXPECT_EQ(toast(), "Search complete");
    EXPECT_EQ(shown(), 6);
    EXPECT_FALSE(panel->isLastPage());
    EXPECT_EQ(panel->thumbnails().at(0)->time(), kBegin);
    EXPECT_EQ(panel->thumbnails().at(0)->size(), QSize(120, 80));
    EXPECT_EQ(panel->thumbnails().at(0)->toolTip(), "DBClick To Play");

    panel->upButton()->click();
    EXPECT_EQ(toast(), "First Page");
    panel->downButton()->click();
    EXPECT_EQ(shown(), 6);
    // Page 1 starts with the face at index 6, which lies six minutes after the begin.
    EXPECT_EQ(panel->thumbnails().at(0)->time(), kBegin.addSecs(6 * 60));
    panel->downButton()->click();
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(panel->isLastPage());
    EXPECT_EQ(panel->page(), 2);
    // The last page holds one face of six, so there is nothing further to ask for: the toast
    // appears and no new search starts.
    panel->downButton()->click();
    EXPECT_EQ(toast(), "Last Page");
    EXPECT_EQ(panel->page(), 2);
    panel->upButton()->click();
    EXPECT_EQ(shown(), 6);
    EXPECT_EQ(panel->page(), 1);
}

TEST_F(PlaybackRecordFaceTest, PagingPastAFullLastPageSearchesOnFromTheLastFace)
{
    QSignalSpy next(panel.get(), &CPlaybackRecordFace::searchNextPageRecord);
    startSearch();
    panel->downButton()->click();
    EXPECT_EQ(toast(), "Last Page") << "nothing loaded yet";
    deliver(6);
    // Six faces fill the page exactly, so more may follow on the device and the page does not
    // count as the last one.
    EXPECT_FALSE(panel->isLastPage());

    panel->downButton()->click();
    ASSERT_EQ(next.size(), 1);
    const QList<QVariant> args = next.at(0);
    EXPECT_EQ(args.at(0).value<long>(), kDevice);
    EXPECT_EQ(args.at(1).toInt(), 2);
    // The sixth face is at 5 * 60 = 300 seconds; the follow-up begins 5 seconds later, at 305, so
    // that face is not found again. The end stays that of the first search.
    EXPECT_EQ(args.at(2).toDateTime(), kBegin.addSecs(5 * 60 + 5));
    EXPECT_EQ(args.at(3).toDateTime(), kEnd);
    EXPECT_EQ(args.at(4).toInt(), 16);
    EXPECT_EQ(args.at(5).toInt(), 1);
    EXPECT_EQ(args.at(6).toInt(), 0);
    EXPECT_EQ(toast(), "Searching for records, please wait");
    EXPECT_EQ(shown(), 0);

    // The follow-up has not ended yet, so a second press must not emit another search.
    panel->downButton()->click();
    EXPECT_EQ(toast(), "Some record is searching, please wait");
    EXPECT_EQ(next.size(), 1);

    // The follow-up's results are appended and its end shows the new page.
    deliver(2, 6);
    EXPECT_EQ(panel->faceRecords().size(), 8);
    // Eight faces leave 8 - 6 = 2 on page 1, and a page that is not full is the last.
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(panel->page(), 1);
    EXPECT_TRUE(panel->isLastPage());
}

// The end of the search is inclusive: a face at 23:59:59 is kept and one a second later is
// dropped. A record with an empty file name is dropped too, having no picture to show.
TEST_F(PlaybackRecordFaceTest, OnlyFacesWithAPictureUpToTheSearchEndAreKept)
{
    startSearch();
    Tesra_RecordInfo atEnd = face(0);
    atEnd.BeginTime = kEnd.toSecsSinceEpoch();
    Tesra_RecordInfo after = face(1);
    after.BeginTime = kEnd.toSecsSinceEpoch() + 1;
    Tesra_RecordInfo unnamed = face(2);
    unnamed.FileName[0] = '\0';
    for (const Tesra_RecordInfo &r : { atEnd, after, unnamed })
        panel->onRecordSearched(kDevice, 0, r, 1);
    EXPECT_EQ(panel->faceRecords().size(), 1);
    EXPECT_EQ(shown(), 0) << "shown at the end of the search";

    // Result -2 also ends the search, with its own toast, even though one face was stored before
    // it.
    panel->onRecordSearched(kDevice, 0, Tesra_RecordInfo {}, -2);
    EXPECT_EQ(toast(), "No face recording was found");
    EXPECT_TRUE(panel->isSearchFinished());
}

TEST_F(PlaybackRecordFaceTest, ADoubleClickPlaysTheChannelFromTheFaceToTheSearchEnd)
{
    QSignalSpy played(panel.get(), &CPlaybackRecordFace::playRecords);
    startSearch();
    // 10 * 3600 + 15 * 60 seconds after midnight is 10:15, the begin time expected of the played
    // span.
    panel->onRecordSearched(kDevice, 0, face(10 * 3600 + 15 * 60), 1);
    deliver(0);
    ASSERT_EQ(shown(), 1);
    CPlaybcakRecordFaceBtn *thumb = panel->thumbnails().at(0);
    QTest::mouseDClick(thumb, Qt::LeftButton);
    ASSERT_EQ(played.size(), 1);
    const auto spans = played.at(0).at(0).value<QList<Tesra_TimeRecordInfo>>();
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].DeviceID, kDevice);
    EXPECT_EQ(spans[0].Channel, 2);
    // The span carries the record type in the first element of Ext8.
    EXPECT_EQ(spans[0].Ext8[0], 16);
    EXPECT_EQ(spans[0].BeginTime, QDateTime(kBegin.date(), QTime(10, 15)).toSecsSinceEpoch());
    EXPECT_EQ(spans[0].EndTime, kEnd.toSecsSinceEpoch());
    EXPECT_EQ(spans[0].Text[0], '\0');
}

TEST_F(PlaybackRecordFaceTest, ANewSearchDeletesThePicturesOfTheLastOneButNothingOutsideTheFolder)
{
    QTemporaryDir outside;
    const QString victim = writePicture(outside.filePath("victim.jpg"));
    const QString linkedVictim = writePicture(outside.filePath("linked.jpg"));
    // A folder link inside the face folder and a file link to a picture
    // outside it: names a record may carry.
    ASSERT_TRUE(QFile::link(outside.path(), faceFolder() + "/away"));
    ASSERT_TRUE(QFile::link(linkedVictim, faceFolder() + "/link.jpg"));

    startSearch();
    // The names are noted now because the next search clears the panel's records together with the
    // files.
    QStringList ours;
    for (int i = 0; i < 3; ++i) {
        const Tesra_RecordInfo r = face(i * 60);
        ours << QString::fromUtf8(r.FileName);
        panel->onRecordSearched(kDevice, 0, r, 1);
    }
    // Four names that must not reach a file outside: a plain outside path, a path through the
    // linked folder, one that climbs out with "..", and a link lying directly in the face folder.
    panel->onRecordSearched(kDevice, 0, face(500, victim), 1);
    panel->onRecordSearched(kDevice, 0, face(501, faceFolder() + "/away/victim.jpg"), 1);
    panel->onRecordSearched(kDevice, 0, face(502, faceFolder() + "/" + QDir(faceFolder()).relativeFilePath(victim)), 1);
    panel->onRecordSearched(kDevice, 0, face(503, faceFolder() + "/link.jpg"), 1);
    panel->onRecordSearched(kDevice, 0, Tesra_RecordInfo {}, -1);
    // Seven records were stored, and the first page shows six of them.
    ASSERT_EQ(shown(), 6);

    startSearch();
    for (const QString &file : ours)
        EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QFile::exists(linkedVictim));
    // isSymLink looks at the link itself, whereas an exists check would follow it to its target.
    EXPECT_FALSE(QFileInfo(faceFolder() + "/link.jpg").isSymLink()) << "the link itself goes";
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(panel->faceRecords().isEmpty());
    EXPECT_EQ(panel->page(), 0);
}

TEST_F(PlaybackRecordFaceTest, DestroyingThePanelEmptiesTheFolderWithoutFollowingLinks)
{
    QTemporaryDir outside;
    const QString kept = writePicture(outside.filePath("kept.jpg"));
    QDir().mkpath(faceFolder() + "/sub/deeper");
    writePicture(faceFolder() + "/sub/deeper/a.jpg");
    writePicture(faceFolder() + "/b.jpg");
    ASSERT_TRUE(QFile::link(outside.path(), faceFolder() + "/sub/away"));
    // Runs the destructor now; the reset in TearDown then finds an empty pointer and does nothing.
    panel.reset();
    EXPECT_TRUE(QDir(faceFolder()).exists());
    // Hidden and system entries are asked for explicitly, since AllEntries leaves them out and a
    // leftover could go unnoticed.
    EXPECT_TRUE(QDir(faceFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(kept));
    // A folder that does not exist is reported as false.
    EXPECT_FALSE(CPlaybackRecordFace::removeDirContents(faceFolder() + "/none"));
}

TEST_F(PlaybackRecordFaceTest, AThumbnailTakesForwardSlashesAndDeletesOnlyItsFacePicture)
{
    QTemporaryDir outside;
    const QString elsewhere = writePicture(outside.filePath("x.jpg"));
    const QString inside = writePicture(faceFolder() + "/t.jpg");
    {
        // The inner block ends the buttons' lives before the file checks, because a thumbnail
        // deletes its picture when it is destroyed. The backslashed path must be turned back
        // first, or it would not match the face folder.
        CPlaybcakRecordFaceBtn a(nullptr, QString(inside).replace('/', '\\'));
        CPlaybcakRecordFaceBtn b(nullptr, elsewhere);
        EXPECT_EQ(a.path(), inside);
        QSignalSpy clicks(&a, &CPlaybcakRecordFaceBtn::btnDBClickSignal);
        a.setTime(kBegin);
        a.resize(120, 80);
        a.show();
        QTest::mouseDClick(&a, Qt::LeftButton);
        ASSERT_EQ(clicks.size(), 1);
        EXPECT_EQ(clicks.at(0).at(0).toDateTime(), kBegin);
    }
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_TRUE(QFile::exists(elsewhere));

    // Without a picture the button is solid gray.
    CPlaybcakRecordFaceBtn empty(nullptr);
    empty.resize(20, 10);
    empty.show();
    EXPECT_EQ(empty.grab().toImage().pixelColor(5, 5), QColor(Qt::gray));
}

TEST_F(PlaybackRecordFaceTest, TheTabWidgetHandsOutItsBar)
{
    CTabWidget tabs;
    // The first tab added has index 0, which is the one read from the bar below.
    tabs.addTab(new QWidget, QStringLiteral("Device"));
    ASSERT_NE(tabs.tabBar(), nullptr);
    EXPECT_EQ(tabs.tabBar()->tabText(0), "Device");
}
