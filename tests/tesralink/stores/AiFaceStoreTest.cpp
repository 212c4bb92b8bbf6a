#include "StoreFixture.h"
#include "stores/CAiFaceInfoManager.h"

#include <QDate>

namespace {

Tesra_AIFaceInfo_CV_Face Face(int seed)
{
    Tesra_AIFaceInfo_CV_Face f;
    std::memset(&f, 0, sizeof(f));
    f.rectLeft = seed;
    f.rectBottom = -seed;
    f.rectScore = 0.5f;
    f.faceId = 1000 + seed;
    f.maleCount = 17;
    for (int i = 0; i < 12; ++i)
        f.points[i] = 1.25f * static_cast<float>(i);
    for (int i = 0; i < 136; ++i)
        f.wholePoints[i] = -0.5f * static_cast<float>(i);
    f.score = 0.875f;
    return f;
}

} // namespace

TEST_F(StoreTest, FacesGoToTheTableOfTheirDay)
{
    LogIn("alice");
    const QString file = home.FilePath("data/users/alice/aiface.db");
    auto faces = CAiFaceInfoManager::Instance();
    // The store's own clock dates the results: the test's day cannot turn
    // between naming the table and the write.
    const QDate day(2024, 5, 7);
    faces->setClock([day] { return day; });
    const QString today = CAiFaceInfoManager::tableName(day);
    EXPECT_EQ(today, "aifce_2024_5_7");

    // Queued results are written by the store's thread.
    const Tesra_AIFaceInfo_CV_Face face = Face(3);
    EXPECT_TRUE(faces->enqueueAiFaceInfo(&face));
    QList<QStringList> rows;
    PumpEvents([&] {
        if (faces->queuedCount() > 0)
            return false;
        rows = Rows(file, QString("SELECT * FROM %1").arg(today));
        return !rows.isEmpty();
    });
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 168);
    EXPECT_EQ(rows[0][1], "3");
    EXPECT_EQ(rows[0][4], "-3");
    EXPECT_EQ(rows[0][5].toDouble(), 0.5);
    EXPECT_EQ(rows[0][11], "1003");
    EXPECT_EQ(rows[0][18], "17");
    EXPECT_EQ(rows[0][19].toDouble(), 0.0);
    EXPECT_EQ(rows[0][20].toDouble(), 1.25);
    EXPECT_EQ(rows[0][31].toDouble(), -0.0);
    EXPECT_EQ(rows[0][32].toDouble(), -0.5);
    EXPECT_EQ(rows[0][167].toDouble(), 0.875);

    // A result after midnight goes into the new day's table, made for it.
    const QDate tomorrow = day.addDays(1);
    EXPECT_TRUE(faces->insertAiFaceInfo(&face, tomorrow));
    EXPECT_EQ(Rows(file, QString("SELECT count(*) FROM %1").arg(CAiFaceInfoManager::tableName(tomorrow)))[0][0], "1");

    // A second start keeps the day's table and its rows.
    faces.reset();
    CAiFaceInfoManager::UnInstance();
    CAiFaceInfoManager::Instance()->setClock([day] { return day; });
    EXPECT_TRUE(CAiFaceInfoManager::Instance()->insertAiFaceInfo(&face, day));
    EXPECT_EQ(Rows(file, QString("SELECT count(*) FROM %1").arg(today))[0][0], "2");
}
