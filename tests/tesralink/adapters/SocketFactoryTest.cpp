// The vendor factory by vendor type, the life of the maker's adapter, and what
// it answers for talk, which it does not offer yet, and for recorded media
// without a log-in.
#include "adapters/SocketFactory.h"
#include "CTestHost.h"
#include "adapters/CDHConnect.h"
#include "adapters/CHKConnect.h"
#include "adapters/COnvifConnect.h"
#include "adapters/CZelkConnect.h"
#include "adapters/RecordQueryCondition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QFile>

// The steps build on each other: the first request creates an adapter, later ones share it, and a
// release makes the factory forget it. Peek only looks, which is why it can show nullptr after a
// release.
TEST(SocketFactory, VendorTypesToAdapters)
{
    // Declared before the adapter pointers, so it is destroyed after them.
    CTempHome home;
    const std::shared_ptr<ISocketInterFace> maker = getSocketInterface(0, 0);
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker, CZelkConnect::Peek());
    // The maker's brands share its adapter; the device type plays no part.
    for (int vendor : { 0, 8, 9, 10 }) {
        for (int deviceType : { 0, 2, 7 })
            EXPECT_EQ(getSocketInterface(deviceType, vendor), maker) << vendor;
    }
    // ONVIF (1), Hikvision (2) and Dahua (3) have their own; unlisted types none.
    const std::shared_ptr<ISocketInterFace> onvif = getSocketInterface(0, 1);
    // Device type and vendor differ in these two calls, and each is the other's pair reversed. A
    // factory that mixed up its arguments would return the Dahua adapter here and the Hikvision
    // one below.
    const std::shared_ptr<ISocketInterFace> hik = getSocketInterface(3, 2);
    const std::shared_ptr<ISocketInterFace> dahua = getSocketInterface(2, 3);
    EXPECT_EQ(onvif, COnvifConnect::Peek());
    EXPECT_EQ(hik, CHKConnect::Peek());
    EXPECT_EQ(dahua, CDHConnect::Peek());
    // The null checks matter: a missing adapter would also differ from the others and pass the
    // inequalities.
    EXPECT_TRUE(onvif && hik && dahua && onvif != hik && hik != dahua && onvif != maker);
    for (int vendor : { 4, 5, 6, 7, 11, -1, 255 })
        EXPECT_EQ(getSocketInterface(0, vendor), nullptr) << vendor;

    // A release of another family leaves the maker's adapter alone; the
    // Hikvision adapter is never released.
    for (int vendor : { 1, 2, 3, 5, 7 })
        releaseSocketInterface(0, vendor);
    EXPECT_EQ(CZelkConnect::Peek(), maker);
    // The local pointers still hold the old ONVIF and Dahua objects; only the factory's own
    // reference is gone.
    EXPECT_EQ(COnvifConnect::Peek(), nullptr);
    EXPECT_EQ(CDHConnect::Peek(), nullptr);
    EXPECT_EQ(CHKConnect::Peek(), hik);
    // The old object is still alive through `dahua`, so the new one cannot have its address and
    // the comparison is sound. The factory keeps the new adapter until the release below.
    EXPECT_NE(getSocketInterface(0, 3), dahua);
    releaseSocketInterface(0, 3);

    // Any of its types releases it; whoever still holds it keeps a working object.
    releaseSocketInterface(0, 9);
    EXPECT_EQ(CZelkConnect::Peek(), nullptr);
    // Type 3 is unknown and comes back as given, so this exercises the released object without
    // registering anything.
    EXPECT_EQ(maker->SetCallback(3, nullptr, nullptr), 3);
    const std::shared_ptr<ISocketInterFace> again = getSocketInterface(0, 10);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, maker);
    // Leaves no adapter behind for the next test.
    releaseSocketInterface(0, 10);
}

TEST(ZelkConnect, TalkAndRecordedMediaNeedALogIn)
{
    CTempHome home;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(0, 0);
    ASSERT_NE(adapter, nullptr);
    // Talk without a log-in opens nothing.
    EXPECT_EQ(adapter->StartTalk(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(adapter->StartChannelTalk(1, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(adapter->StopTalk(1, 0), 0);
    EXPECT_EQ(adapter->SendTalkData(1, "ab", 2), 0);
    EXPECT_EQ(adapter->Reserved1(0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_FALSE(adapter->Reserved2(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(adapter->Reserved3(1), 0);

    // Without a log-in nothing opens and no handle is controlled; a zero handle is never stopped.
    EXPECT_EQ(adapter->PlaybackByRecordFile(1, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(adapter->PlaybackByTime(1, 0, 0, 60, nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(adapter->DownloadByTime(1, 0, 0, 60, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(adapter->DownLoadByRecordFile(1, 0, nullptr, "/tmp/x", nullptr, nullptr), 0);
    EXPECT_FALSE(adapter->PausePlayback(1, 0, 0, true));
    EXPECT_FALSE(adapter->StopPlayback(0, 0, 0));
    EXPECT_FALSE(adapter->StopDownload(0, 0, 0));
    EXPECT_FALSE(adapter->SeekPlayback(1, 10, 0, 0, 0));
    EXPECT_FALSE(adapter->FastPlayback(1, 0, 2));
    EXPECT_FALSE(adapter->SlowPlayback(1, 0, 2));

    // A search on no log-in fails later on its worker; the picture search on the caller's thread.
    struct Told
    {
        // FindFile answers on a worker thread, so the callback's writes and the waiting test share
        // this mutex.
        std::mutex mutex;
        std::condition_variable changed;
        int requestId = 0;
        int count = 0;
        // Tells the second answer from the first, as both carry the same request number and the
        // same count.
        int calls = 0;
    } told;
    RecordQueryCondition condition;
    condition.requestId = 77;
    condition.loginHandle = 1;
    // Captures nothing and reaches the test's Told through `user`.
    const RecordQueryCallback callback = [](int requestId, const void *, int count, void *user) {
        auto *t = static_cast<Told *>(user);
        std::lock_guard<std::mutex> lock(t->mutex);
        t->requestId = requestId;
        t->count = count;
        ++t->calls;
        t->changed.notify_all();
    };
    // The 0 does not end the matter: the failure follows through the callback, with the request's
    // number and a count of -1.
    EXPECT_EQ(adapter->FindFile(condition, callback, &told), 0);
    {
        // The braces free the lock before GetNetPicture runs. Its callback comes on this same
        // thread and takes the same mutex, so a lock still held here would hang the test.
        std::unique_lock<std::mutex> lock(told.mutex);
        ASSERT_TRUE(told.changed.wait_for(lock, std::chrono::seconds(10), [&] { return told.calls == 1; }));
        EXPECT_EQ(told.requestId, 77);
        EXPECT_EQ(told.count, -1);
    }
    // GetNetPicture takes no callback of its own, only the user pointer, so the one to call is
    // registered first.
    adapter->SetRecordQueryCallback(callback);
    EXPECT_EQ(adapter->GetNetPicture(condition, &told), 0);
    // Read without waiting or locking, because the callback has already run on this thread.
    EXPECT_EQ(told.calls, 2);
    EXPECT_EQ(told.count, -1);
    releaseSocketInterface(0, 0);
}

TEST(ZelkConnect, SetCallbackTakesTypesZeroToTwo)
{
    CTempHome home;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(0, 0);
    ASSERT_NE(adapter, nullptr);
    int user = 0;
    // The unary plus turns the lambda into a plain function pointer, which can be cast to void*; a
    // lambda object cannot.
    const auto message = reinterpret_cast<void *>(+[](int, int, int, const char *, int, void *) {});
    for (int type : { 0, 1, 2 }) {
        EXPECT_EQ(adapter->SetCallback(type, message, &user), 1);
        // Clearing is accepted as well, and leaves no pointer to the local `user` in the adapter.
        EXPECT_EQ(adapter->SetCallback(type, nullptr, nullptr), 1);
    }
    for (int type : { 3, -1, 100 })
        EXPECT_EQ(adapter->SetCallback(type, message, &user), type);
    releaseSocketInterface(0, 0);
}

TEST(ZelkConnect, AdapterLogAppendsTextsAsTheyStand)
{
    CTempHome home;
    CZelkConnect::writeAdapterLog("-->login type = ip login \r\n");
    CZelkConnect::writeAdapterLog("before login, ip=127.0.0.2,port=34567");
    CZelkConnect::writeAdapterLog("ip=127.0.0.2,port=34567, login succeed,device type = 2");
    QFile file(home.FilePath("ZelkConnectDeviceLog.txt"));
    // Opened without the Text flag, so "\r\n" is read back unchanged. The other two texts run
    // together because the log adds no line end of its own.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        QByteArray("-->login type = ip login \r\nbefore login, ip=127.0.0.2,port=34567ip=127.0.0.2,port=34567, login "
                   "succeed,device type = 2"));
}

TEST(ZelkConnect, StreamDataGoesOnlyToARegisteredStream)
{
    CTempHome home;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(0, 0);
    ASSERT_NE(adapter, nullptr);
    struct Seen
    {
        int handle = 0;
        int type = 0;
        int size = 0;
        int calls = 0;
    } seen;
    const StreamDataCallback callback = [](int handle, int type, const unsigned char *, int size, void *user) {
        auto *s = static_cast<Seen *>(user);
        s->handle = handle;
        s->type = type;
        s->size = size;
        ++s->calls;
        return 0;
    };
    const unsigned char data[3] = { 1, 2, 3 };
    EXPECT_EQ(adapter->AddStreamCallback(7, callback, &seen), 0);
    // The checks follow at once, so the callback has to run inside OnStreamData, on the caller's
    // thread.
    adapter->OnStreamData(7, 2, data, 3);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.handle, 7);
    EXPECT_EQ(seen.type, 2);
    EXPECT_EQ(seen.size, 3);
    adapter->OnStreamData(8, 0, data, 3); // no entry
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(adapter->RemoveStreamCallback(7), 0);
    // The first removal took the entry away, so a second one finds nothing and says so with -1.
    EXPECT_EQ(adapter->RemoveStreamCallback(7), -1);
    adapter->OnStreamData(7, 0, data, 3);
    EXPECT_EQ(seen.calls, 1);
    // An entry without user data is not called either.
    adapter->AddStreamCallback(9, callback, nullptr);
    // Were the callback called, it would write through its null user pointer.
    adapter->OnStreamData(9, 0, data, 3);
    EXPECT_EQ(seen.calls, 1);
    releaseSocketInterface(0, 0);
}
