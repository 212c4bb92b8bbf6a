// The LAN search thread and the searched-devices model.
#include "ModelTestSupport.h"
#include "app/CFuncWidgetManager.h"
#include "core/CAppVersionInfo.h"
#include "devices/models/CSearchDeviceThread.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

Tesra_LanDeviceInfo answer(const char *ip, const char *serial, int vendor = 0, const char *mac = "m1")
{
    Tesra_LanDeviceInfo lan {};
    std::strncpy(lan.IP, ip, sizeof lan.IP - 1);
    std::strncpy(lan.SerialNo, serial, sizeof lan.SerialNo - 1);
    std::strncpy(lan.MAC, mac, sizeof lan.MAC - 1);
    std::strcpy(lan.Submask, "255.255.255.0");
    std::strcpy(lan.Gateway, "10.1.1.1");
    lan.TcpPort = 34567;
    lan.Vendor = vendor;
    lan.DeviceKind = 2;
    return lan;
}

class SearchModelTest : public ModelTest
{
protected:
    void TearDown() override
    {
        // The search function belongs to the class, not to a thread object, so it would outlast
        // the test. The lambdas set here capture the test's locals by reference, which are gone by
        // now.
        CSearchDeviceThread::setSearchFunction({});
        ModelTest::TearDown();
    }

    // Adds a device row with this address and serial number.
    void added(int id, const char *address, const char *serial)
    {
        Tesra_DeviceInfo d = device(id, "Added", 0, 0, 1, 0, 0, serial);
        std::strncpy(d.Address, address, sizeof d.Address - 1);
        CExportRecorder::AddDevice(d);
        load(d);
    }

    // Joins the cells of the whole row, so that one comparison checks the texts, their order and
    // the number of columns.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < m(5)->columnCount(); ++c)
            cells << cell(5, r, c);
        return cells;
    }
};

} // namespace

TEST_F(SearchModelTest, AnswersOfAddedDevicesAreLeftOut)
{
    load(group(0, ""));
    added(1, "10.0.0.1", "SN1");
    // The second device has no serial number on purpose: the answer with an empty serial must not
    // be taken for it just because two empty texts are equal.
    added(2, "10.0.0.2", "");

    const struct
    {
        Tesra_LanDeviceInfo lan;
        int mode;
        bool listed;
    } cases[] = {
        { answer("10.0.0.1", "OTHER"), 0, false }, // same address
        { answer("10.0.0.9", "SN1"), 0, false }, // same serial number
        { answer("10.0.0.1", "OTHER"), 1, false }, // the IPv4 address counts in mode 1 too
        { answer("10.0.0.8", ""), 0, true }, // an empty serial matches no device
        { answer("10.0.0.7", "NEW"), 0, true },
    };
    // The expected row count runs along with the cases: 0, 0, 0, 1, 2. A wrong decision therefore
    // shows at its own case and not only in the final sum.
    int listed = 0;
    for (const auto &c : cases) {
        Q_EMIT facade->searchedOneDevice(c.lan, c.mode);
        listed += c.listed ? 1 : 0;
        EXPECT_EQ(m(5)->rowCount(), listed) << c.lan.IP << " " << c.lan.SerialNo;
    }
    EXPECT_EQ(manager->deviceCount(CModelManager::CountSearched), 2);
}

TEST_F(SearchModelTest, RowsFollowTheVendorTable)
{
    const struct
    {
        int vendor;
        const char *vendorText;
        const char *identifier;
        const char *cloud;
        bool addressEditable;
    } cases[] = {
        { 0, "Zelk", "", "S", true },
        { 1, "Onvif", "S_S", "Not Available", false },
        { 2, "HK", "", "Not Available", false },
        { 3, "DH", "", "Not Available", false },
        { 5, "Kelo", "S_S", "S", false },
        { 8, "Brelt", "S_M", "S", true },
        { 9, "Ostrel", "S_M", "S", true },
        { 10, "Varnik", "S_M", "S", true },
        { 4, "", "", "Not Available", false },
    };
    for (const auto &c : cases) {
        // The serial "S" and the MAC "M" differ so that the identifier tells its source: vendors 1
        // and 5 give "S_S", the serial twice, while 8, 9 and 10 give "S_M", the serial and then
        // the MAC. The remaining vendors, the unknown 4 among them, give an empty one.
        Tesra_LanDeviceInfo lan = answer("10.0.0.5", "S", c.vendor, "M");
        std::strcpy(lan.Text328, "ru");
        std::strcpy(lan.Text336, "101");
        Q_EMIT facade->searchedOneDevice(lan, 0);
        // The rows of the earlier vendors stay in the model, so the new answer is looked for in
        // the last row.
        const int r = m(5)->rowCount() - 1;
        EXPECT_EQ(row(r), QStringList({ "", "10.0.0.5", c.cloud, "10.0.0.5:34567", c.vendorText, "Default Group" }))
            << c.vendor;
        QStandardItem *first = m(5)->item(r, 0);
        EXPECT_EQ(first->data(34).toString(), c.identifier) << c.vendor;
        EXPECT_EQ(first->data(46).toInt(), c.vendor);
        // The address cell may be edited for vendors 0, 8, 9 and 10 only. The vendor number is
        // kept both on the first item and on the vendor cell.
        EXPECT_EQ(m(5)->item(r, 3)->isEditable(), c.addressEditable) << c.vendor;
        EXPECT_EQ(m(5)->item(r, 4)->data(46).toInt(), c.vendor);
        EXPECT_TRUE(first->isCheckable());
        EXPECT_EQ(first->data(47).toInt(), 2);
        EXPECT_EQ(first->data(50).toString(), "admin");
        EXPECT_EQ(first->data(51).toString(), "");
        EXPECT_EQ(first->data(52).toString(), "ru");
        EXPECT_EQ(first->data(53).toString(), "101");
        EXPECT_EQ(first->data(68).toString(), "255.255.255.0");
        EXPECT_EQ(first->data(69).toString(), "10.1.1.1");
        EXPECT_EQ(first->data(49).toInt(), -1);
        EXPECT_EQ(m(5)->item(r, 5)->data(54).toInt(), 0);
    }
}

// A searched device is listed under the name it gives where the device
// dialog could take that name, else under its address: a name that fills
// the record's 64-byte field is longer than a device name may be, as is one
// of 64 bytes, and bytes that are no UTF-8 (the local encoding) are no name.
TEST_F(SearchModelTest, ANameTooLongOrNoTextIsListedAsItsAddress)
{
    const QString address = QStringLiteral("10.0.0.5");
    // The limit counts bytes, not characters: 61 letters and a two-byte character make 63 bytes
    // and are shown, while 62 letters and the same character are also only 63 characters but 64
    // bytes, and give the address.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        { "63 bytes", QByteArray(63, 'E'), QString(63, QLatin1Char('E')) },
        { "the field filled", QByteArray(64, 'L'), address },
        { "63 bytes, a two-byte character last", QByteArray(61, 'D') + "\xc3\xa9",
            QString(61, QLatin1Char('D')) + QChar(0xe9) },
        { "64 bytes, a two-byte character last", QByteArray(62, 'B') + "\xc3\xa9", address },
        { "a three-byte character cut by the field's end", QByteArray(62, 'C') + "\xe2\x82", address },
        { "no UTF-8", QByteArray("Hall \xff\xfe gate"), address },
        { "a sequence cut short", QByteArray("Gate \xc3"), address },
        { "UTF-8", QByteArray("T\xc3\xbcr 2"), QStringLiteral("T\u00fcr 2") },
    };
    int r = 0;
    for (const auto &c : cases) {
        Tesra_LanDeviceInfo lan = answer("10.0.0.5", "S");
        // A raw copy, since the longest cases fill the field and leave no room for a zero byte,
        // which a bounded string copy would hide. Shorter names end at the zeros answer() left
        // behind.
        std::memcpy(lan.HostName, c.bytes.constData(), std::min(sizeof lan.HostName, size_t(c.bytes.size())));
        Q_EMIT facade->searchedOneDevice(lan, 0);
        // All cases use the same address and serial number, yet each adds a row: answers are
        // compared with the added devices, not with the rows already found.
        ASSERT_EQ(m(5)->rowCount(), r + 1) << c.what;
        EXPECT_EQ(cell(5, r, 1), c.shown) << c.what;
        ++r;
    }
}

TEST_F(SearchModelTest, AnIpv6SearchShowsTheIpv6Texts)
{
    Tesra_LanDeviceInfo lan = answer("10.0.0.5", "S");
    const char ipv6[] = "fd00:1234:5678:9abc:def0:1234:5678:9abc"; // 39 characters: spans two fields
    // Written by offset because the text runs on past the end of one field. sizeof counts the
    // closing zero, so 40 bytes are copied, from 288 up to 327.
    std::memcpy(reinterpret_cast<char *>(&lan) + 288, ipv6, sizeof ipv6);
    std::strcpy(lan.Text256, "64");
    std::strcpy(lan.Ext346, "fd00::1");
    Q_EMIT facade->searchedOneDevice(lan, 1);
    // The host name is empty here, so the name column falls back to the address, and in mode 1
    // that is the IPv6 text. The IPv4 address, mask and gateway set by answer() must not show in
    // the row.
    EXPECT_EQ(cell(5, 0, 1), ipv6);
    EXPECT_EQ(cell(5, 0, 3), QStringLiteral("%1:34567").arg(ipv6));
    EXPECT_EQ(m(5)->item(0, 0)->data(42).toString(), ipv6);
    EXPECT_EQ(m(5)->item(0, 0)->data(68).toString(), "64");
    EXPECT_EQ(m(5)->item(0, 0)->data(69).toString(), "fd00::1");
    EXPECT_EQ(m(5)->item(0, 3)->data(69).toString(), "fd00::1");
}

TEST_F(SearchModelTest, EachSearchEmptiesTheListAndReportsInOrder)
{
    // Written by the test and read by the search function in the search thread, hence atomic.
    std::atomic<int> found { 2 };
    CSearchDeviceThread::setSearchFunction([&](int, bool, int mode) {
        for (int i = 0; i < found; ++i) {
            const QByteArray ip = QByteArray("10.0.1.") + QByteArray::number(i + 1);
            Q_EMIT CGlobalLogic::Instance()->searchedOneDevice(answer(ip.constData(), ip.constData()), mode);
        }
    });
    CSearchDeviceThread thread;
    QMutex lock;
    QStringList order;
    const auto note = [&](const QString &what) {
        QMutexLocker locker(&lock);
        order << what;
    };
    // Direct connections run the notes in the emitting thread at the moment of the signal, so the
    // list holds the true order without an event loop. That is also why the list needs the mutex.
    QObject::connect(
        &thread, &CSearchDeviceThread::searchStateChanged, &thread, [&](bool on) { note(on ? "on" : "off"); },
        Qt::DirectConnection);
    QObject::connect(
        &thread, &CSearchDeviceThread::searchStarted, &thread, [&] { note("started"); }, Qt::DirectConnection);
    QObject::connect(
        &thread, &CSearchDeviceThread::searchEnded, &thread, [&] { note("ended"); }, Qt::DirectConnection);
    // The spy covers the first two searches together. The wait for five reports adds up as one for
    // emptying and two for rows in the first search, then one for emptying and one for the row in
    // the second.
    QSignalSpy counts(manager, &CModelManager::updateAllDevicesNum);

    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // The end of the thread does not mean that the model has the rows: the answers are still
    // delivered through this thread's event loop, which pump runs.
    ASSERT_TRUE(pump([&] { return m(5)->rowCount() == 2; }));
    EXPECT_EQ(order, QStringList({ "on", "started", "off", "ended" }));
    EXPECT_EQ(manager->deviceCount(CModelManager::CountSearched), 2);

    found = 1;
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // The second search empties the first one's rows before its own arrive.
    ASSERT_TRUE(pump([&] { return counts.count() >= 5; }));
    EXPECT_EQ(m(5)->rowCount(), 1);
    EXPECT_EQ(manager->deviceCount(CModelManager::CountSearched), 1);

    // A search that finds nothing still empties the list.
    found = 0;
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    ASSERT_TRUE(pump([&] { return m(5)->rowCount() == 0; }));
    EXPECT_EQ(manager->deviceCount(CModelManager::CountSearched), 0);
}

TEST_F(SearchModelTest, ASearchIsNotStartedTwiceAndTheThreadWaitsForItsEnd)
{
    QSemaphore release;
    std::atomic<int> searches { 0 };
    std::atomic<bool> finished { false };
    CSearchDeviceThread::setSearchFunction([&](int wait, bool, int) {
        ++searches;
        EXPECT_EQ(wait, 1500);
        // Holds the search open until the test lets it go. The limit of ten seconds keeps a
        // failing test from hanging for good.
        release.tryAcquire(1, 10000);
        finished = true;
    });
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    EXPECT_EQ(factory->startSearchDevice(1500, 0), 1);
    CSearchDeviceThread *thread = factory->searchDeviceThread();
    // The second start is only worth testing once the first search is known to be inside its
    // function.
    ASSERT_TRUE(pump([&] { return searches == 1; }));
    // The answer is 1 here too, so the return value does not tell a new search from a running one;
    // the unchanged mode and the single call do.
    EXPECT_EQ(factory->startSearchDevice(1500, 1), 1);
    EXPECT_EQ(thread->searchMode(), 0); // the running search keeps its values
    // The thread goes with the factory: it waits for the search to return,
    // never ends it by force. Nothing shows when the factory's end has begun
    // to wait: the delay lets it begin first.
    std::thread releaser([&] {
        QThread::msleep(100);
        release.release();
    });
    CFuncWidgetManager::UnInstance();
    // The flag is set after the semaphore is taken, so it can be true here only if the factory's
    // end waited for the search to return.
    EXPECT_TRUE(finished);
    EXPECT_EQ(searches, 1);
    // The releaser uses the local semaphore and must be joined before it goes out of scope;
    // destroying a thread that is still joinable ends the program.
    releaser.join();
    CAppVersionInfo::UnInstance();
}
