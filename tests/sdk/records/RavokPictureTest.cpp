// Picture downloads of a span: one picture per callback, cut by Trobble's
// picture reader, each a JPEG with its time in its head.
#include "CRecordsTestBase.h"
#include "Trobble.h"

#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Picture downloads run through the SDK against the test device, and what arrives is compared with
// the device's own catalogue. The collector's address travels as the user value: the callback
// appends each picture under the mutex and wakes the test thread, which waits for a count and then
// reads under the same lock. Its stop flag and log-in must be set before a download starts, since
// the callback reads them. One test follows a whole span to its last picture, the other covers
// refused requests and an end call from outside.
struct Pictures
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<int> totals;
    bool stopInside = false;
    int login = 0;

    static void Callback(unsigned char *buffer, int size, int total, intptr_t user)
    {
        auto *self = reinterpret_cast<Pictures *>(user);
        bool stop = false;
        int login = 0;
        {
            // Told under the lock: a waiter that saw the picture may end this object's life.
            std::lock_guard<std::mutex> lock(self->mutex);
            self->pictures.emplace_back(buffer, buffer + size);
            self->totals.push_back(total);
            // Decided here, while the object is known to be alive, and acted on after the lock is
            // released. With a total of 4, only the fourth picture can set it.
            stop = int(self->pictures.size()) == total && self->stopInside;
            login = self->login;
            self->changed.notify_all();
        }
        // As the adapter does: the end call from inside the last callback.
        if (stop) {
            // Uses the local copy of the log-in: once the lock is gone, self may be gone too.
            Ravok_StopGetNetPic(login, 0);
        }
    }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before the first sleep, so pictures that came before the wait
        // count as well. False means the timeout passed with too few.
        return changed.wait_for(lock, timeout, [&] { return pictures.size() >= count; });
    }
};

Ravok_PictureCondition PictureCondition(int channel, const char *begin, const char *end)
{
    Ravok_PictureCondition condition {};
    condition.Channel = channel;
    condition.Kind = RAVOK_PICTURE_ALL;
    strcpy(condition.Type, "F");
    condition.Begin = CRecordsTestBase::DeviceTime(begin);
    condition.End = CRecordsTestBase::DeviceTime(end);
    return condition;
}

class RavokPictureTest : public CRecordsTestBase
{
};

} // namespace

TEST_F(RavokPictureTest, PicturesOfASpanDecodeWithTheirTimes)
{
    const QJsonArray catalogue = Catalogue(1, "2024-03-05 10:00:00", "2024-03-05 10:01:00", RAVOK_FILE_PICTURES);
    ASSERT_GE(catalogue.size(), 4);
    const Ravok_PictureCondition condition = PictureCondition(1, "2024-03-05 10:00:00", "2024-03-05 10:01:00");
    Pictures received;
    received.stopInside = true;
    received.login = m_login;
    const int total
        = Ravok_GetNetPicV2(m_login, &condition, &Pictures::Callback, reinterpret_cast<intptr_t>(&received));
    ASSERT_EQ(total, catalogue.size()) << Ravok_GetLastError();
    ASSERT_TRUE(received.WaitFor(size_t(total), 10s));
    // A grace for a picture too many to arrive.
    std::this_thread::sleep_for(200ms);
    std::lock_guard<std::mutex> lock(received.mutex);
    ASSERT_EQ(int(received.pictures.size()), total);
    TROBBLE_HANDLE reader = Trobble_Create(nullptr);
    // Picture i is held against catalogue entry i, so the order of delivery is checked along with
    // the content.
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(received.totals[size_t(i)], total);
        const std::vector<uint8_t> &bytes = received.pictures[size_t(i)];
        ASSERT_EQ(Trobble_InputPicData(reader, bytes.data(), int(bytes.size())), 1);
        const TROBBLE_PICTURE_INFO *picture = Trobble_GetNextPicture(reader);
        ASSERT_NE(picture, nullptr) << "picture " << i;
        // One block was put in and one picture taken out; a second would mean that a callback had
        // carried more than one.
        EXPECT_EQ(Trobble_GetNextPicture(reader), nullptr);
        char time[32];
        // Padded with zeros to match the catalogue's text, as in "2024-03-05 10:00:00".
        snprintf(time, sizeof(time), "%04d-%02d-%02d %02d:%02d:%02d", picture->nYear, picture->nMonth, picture->nDay,
            picture->nHour, picture->nMinute, picture->nSecond);
        EXPECT_EQ(std::string(time), catalogue.at(i).toObject().value("begin").toString().toStdString());
        EXPECT_EQ(picture->nWidth, 320);
        EXPECT_EQ(picture->nHeight, 240);
        int width = 0;
        int height = 0;
        // The size is checked twice, from the reader's head and from the decoded JPEG, as the two
        // could disagree.
        EXPECT_TRUE(DecodeJpeg(picture->pData, size_t(picture->nLength), width, height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
    }
    Trobble_Destroy(reader);
    const QJsonArray journal = WaitForJournal("pictures", 1, 3s);
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.at(0).toObject().value("complete").toBool());
}

TEST_F(RavokPictureTest, NoPicturesOrAnotherKindStartNothing)
{
    Pictures received;
    Ravok_PictureCondition condition = PictureCondition(1, "2024-03-07 10:00:00", "2024-03-07 11:00:00");
    EXPECT_EQ(Ravok_GetNetPicV2(m_login, &condition, &Pictures::Callback, reinterpret_cast<intptr_t>(&received)), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_FOUND);
    // The span is the one the first test finds pictures in, so only the kind can cause the
    // refusal.
    condition = PictureCondition(1, "2024-03-05 10:00:00", "2024-03-05 10:01:00");
    condition.Kind = 23;
    EXPECT_EQ(Ravok_GetNetPicV2(m_login, &condition, &Pictures::Callback, reinterpret_cast<intptr_t>(&received)), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_SUPPORTED);
    // The end call stops a running picture download; nothing comes after it.
    condition.Kind = RAVOK_PICTURE_ALL;
    EXPECT_GT(Ravok_GetNetPicV2(m_login, &condition, &Pictures::Callback, reinterpret_cast<intptr_t>(&received)), 0);
    EXPECT_EQ(Ravok_StopGetNetPic(m_login, 0), 1);
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(received.mutex);
        // The lock is confined to this block. Held through the sleep, it would keep a late
        // callback waiting and its picture out of the count.
        count = received.pictures.size();
    }
    // A grace for a picture after the end call to arrive.
    std::this_thread::sleep_for(300ms);
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_EQ(received.pictures.size(), count);
}
