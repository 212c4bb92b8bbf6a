// The device manager page offscreen against the real library: its form and
// tables, the row widgets, adding searched devices, removal, renaming, the
// refusals of the row buttons, the automatic IP setting and the search thread.
#include "DeviceManagerTestSupport.h"
#include "devices/dialogs/CChoiceGroupdlg.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CInitUserInfoDlgV2.h"
#include "devices/dialogs/CShowDimenCode.h"
#include "devices/manager/CDeviceListFile.h"
#include "devices/manager/CItemCBGroupDelegate.h"
#include "devices/manager/CItemModifyIPDelegate.h"
#include "devices/models/CSearchDeviceThread.h"
#include "platform/CIniFile.h"
#include "ui/CItemDeviceNameDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

using ManagerLayoutTest = DeviceManagerTest;

TEST_F(ManagerLayoutTest, FormTablesAndHiddenControls)
{
    CDeviceManagerWidget *p = MakePage();
    EXPECT_EQ(p->objectName(), "MainWidget_CDeviceManagerWidget");
    EXPECT_EQ(p->windowTitle(), "Device Manage");
    const DeviceManagerForm &f = Form();
    EXPECT_EQ(f.searchedDevices->objectName(), "SearchedDeviceTable");
    EXPECT_EQ(f.ExistingDevices->objectName(), "AddedDeviceTable");

    // The library's vendor capability has bits above bit 0: six searched columns.
    QAbstractItemModel *searched = f.searchedDevices->model();
    ASSERT_EQ(searched->columnCount(), 6);
    EXPECT_EQ(searched->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(searched->headerData(3, Qt::Horizontal).toString(), "IP/Port");
    EXPECT_EQ(searched->headerData(4, Qt::Horizontal).toString(), "Vendor");
    EXPECT_EQ(searched->headerData(5, Qt::Horizontal).toString(), "Group");
    // The cast yields null for a delegate of another class, so these lines check which editor each
    // column uses.
    EXPECT_TRUE(qobject_cast<CItemCBGroupDelegate *>(f.searchedDevices->itemDelegateForColumn(5)));
    EXPECT_TRUE(qobject_cast<CItemModifyIPDelegate *>(f.searchedDevices->itemDelegateForColumn(3)));
    EXPECT_TRUE(qobject_cast<CItemDeviceNameDelegate *>(f.ExistingDevices->itemDelegateForColumn(1)));
    EXPECT_EQ(f.ExistingDevices->model()->columnCount(), 11);
    EXPECT_EQ(f.ExistingDevices->editTriggers(), QAbstractItemView::DoubleClicked);
    EXPECT_EQ(f.searchedDevices->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // isHidden() tells whether a control was hidden itself. isVisible() would also be false for
    // any control on a page that is not shown.
    for (QWidget *hidden : { static_cast<QWidget *>(f.RefreshBtn), static_cast<QWidget *>(f.btnModifyIP),
             static_cast<QWidget *>(f.RetrievePswBtn), static_cast<QWidget *>(f.checkBoxShowAddedDevices) })
        EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
    const std::pair<QPushButton *, const char *> buttons[]
        = { { f.ReSearchBtn, "IPV4 Search" }, { f.pushButtonipv6Search, "IPV6 Search" }, { f.AddBtn, "Add" },
              { f.CloudAddBtn, "Cloud Add" }, { f.AddManualBtn, "Manual Add" }, { f.AddGroupBtn, "Add Group" },
              { f.RemoveBtn, "Remove" }, { f.BackupBtn, "BackUp" }, { f.ImportBtn, "Import" } };
    for (const auto &[button, text] : buttons) {
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->objectName(), "CommonToolButton") << text;
        EXPECT_FALSE(button->isHidden()) << text;
    }
    EXPECT_EQ(p->selectAllSearched()->toolTip(), "Select All");
    // The check box lies in a child widget of the table, which makes the table its grandparent.
    EXPECT_EQ(p->selectAllSearched()->parentWidget()->parentWidget(), f.searchedDevices);

    // The counts follow the model manager's counters.
    models->changeDeviceCount(CModelManager::CountSearched, 3);
    EXPECT_EQ(f.labelOnlineDevicesNum->text(), "3");

    // The page factory makes this page for function 6.
    QWidget *made = CFuncWidgetManager::Instance()->getPage(6);
    EXPECT_TRUE(qobject_cast<CDeviceManagerWidget *>(made));
    delete made;
}

TEST_F(ManagerLayoutTest, AddedColumnsFollowTheWidthAtScaleOne)
{
    CDeviceManagerWidget *p = MakePage();
    CLoadingTableView *added = Form().ExistingDevices;
    QHeaderView *header = added->horizontalHeader();
    auto resizeTo = [p](int width) {
        // The page's layout gives the table the page's width less its margins.
        p->resize(width + 20, 650);
        // A widget that is not shown gets its resize event only later, so the event is sent by
        // hand to have the columns laid out at once.
        QResizeEvent resize(p->size(), QSize());
        QApplication::sendEvent(p, &resize);
    };
    // Headers in a small font fit their shares of the width.
    QFont small = header->font();
    small.setPixelSize(8);
    header->setFont(small);
    resizeTo(1000);
    ASSERT_EQ(added->width(), 1000);
    // The check column takes 20, and the other 980 are split into 28 parts of 35. Three parts give
    // 105, six give 210 and two give 70. The last column has 85, which is three parts less 20, so
    // the columns fill 980 of the 1000.
    const int expected[] = { 20, 105, 105, 105, 210, 70, 70, 70, 70, 70, 85 };
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(added->columnWidth(column), expected[column]) << "column " << column;

    // On a narrow page in a large font the status columns keep their whole
    // header text; the others keep their shares.
    QFont large = header->font();
    large.setPixelSize(16);
    header->setFont(large);
    resizeTo(600);
    // 600 less the check column leaves 580. Multiplying before the integer division gives 1740 /
    // 28 = 62 here and 3480 / 28 = 124 for column 4.
    EXPECT_EQ(added->columnWidth(1), 580 * 3 / 28);
    EXPECT_EQ(added->columnWidth(4), 580 * 6 / 28);
    for (int column = 5; column <= 9; ++column) {
        const QString text = models->model(6)->headerData(column, Qt::Horizontal).toString();
        EXPECT_GT(added->columnWidth(column), header->fontMetrics().horizontalAdvance(text)) << qPrintable(text);
    }
    // The plain share would be 1160 / 28 = 41. A greater width shows that the header text decided.
    EXPECT_GT(added->columnWidth(8), 580 * 2 / 28);
}

class ManagerScaleTest : public DeviceManagerTest
{
protected:
    // The fixture asks for the level through this virtual method, so overriding it is enough to
    // get a page at another scale.
    int ZoomLevel() const override { return 2; } // scale 1.5
};

TEST_F(ManagerScaleTest, SizesAtOneAndAHalf)
{
    MakePage();
    const DeviceManagerForm &f = Form();
    for (CLoadingTableView *table : { f.searchedDevices, f.ExistingDevices }) {
        // The check column is 20 wide at scale one, and 20 * 1.5 = 30.
        EXPECT_EQ(table->columnWidth(0), 30);
        EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 37);
    }
    for (QPushButton *button : { f.AddManualBtn, f.RemoveBtn, f.ImportBtn, f.ReSearchBtn })
        EXPECT_EQ(button->size(), QSize(150, 45));
    EXPECT_EQ(page->selectAllAdded()->size(), QSize(30, 30));
}

TEST(ManagerPasswordRule, SafeOnlyWithTwoKindsOfAllowedCharacters)
{
    // Except for the empty one, each refused password breaks a single rule. Those with a blank, an
    // apostrophe, a question mark or a non-ASCII letter are long enough and mix letters with
    // digits, so just that one character fails them. "ab!1234" even has three kinds but only seven
    // characters. The non-ASCII literal is split because a hex escape takes in all hex digits that
    // follow, and would swallow "1234".
    const struct
    {
        const char *password;
        bool safe;
    } cases[] = {
        { "12345678", false }, // one kind
        { "abcdefgh", false },
        { "abcd1234", true },
        { "abcd!@#$", true },
        { "1234%^&*", true },
        { "abcd 1234", false }, // space
        { "abcd'1234", false }, // apostrophe
        { "abcd?1234", false }, // question mark
        { "abcd\xc3\xa9"
          "1234",
            false }, // non-ASCII
        { "ab!1234", false }, // seven characters
        { "", false },
    };
    // The two bytes c3 a9 are decoded into one letter here, so the rule sees a single character
    // outside ASCII.
    for (const auto &c : cases)
        EXPECT_EQ(CDeviceManagerWidget::isPasswordSafe(QString::fromUtf8(c.password)), c.safe) << c.password;
}

using ManagerRowTest = DeviceManagerTest;

TEST_F(ManagerRowTest, OperationButtonsByVendorAndLoginType)
{
    // The third argument is the vendor. The three devices are added before the page exists, so
    // their rows are built by the page itself, while the later two go through the path for a row
    // added to a living page.
    const int maker = AddDevice("Maker", "10.1.0.1", 0, "abcd1234");
    const int other = AddDevice("Other", "127.0.9.2", 2, "12345678", home.Silent().DevicePort());
    const int serial = facade->addDevice(0, 2, QString(), 34567, QStringLiteral("ABCDEF123456_000000000000"),
        QStringLiteral("admin"), QString(), QStringLiteral("BySerial"), 0, 0, 0, 1);
    ASSERT_GT(maker, 0);
    ASSERT_GT(other, 0);
    ASSERT_GT(serial, 0);
    CDeviceManagerWidget *p = MakePage();
    QStandardItemModel *added = models->model(6);

    // Rows built with the page keep their places with empty squares.
    EXPECT_EQ(CellButtons(RowOf(added, maker), 10),
        QStringList({ "EditDeviceButton", "DimenCodeImageButton", "ModifyIpButton", "RefreshButton" }));
    // A "-" in the list is an empty square where a button is left out. This vendor keeps the edit
    // button alone.
    EXPECT_EQ(CellButtons(RowOf(added, other), 10), QStringList({ "EditDeviceButton", "-", "-", "-" }));
    EXPECT_EQ(CellButtons(RowOf(added, serial), 10), QStringList({ "EditDeviceButton", "-", "RefreshButton" }));
    EXPECT_EQ(CellButtons(RowOf(added, maker), 8), QStringList({ "DiskStatusButton", "RecordStatusButton" }));
    EXPECT_EQ(p->editGroup()->button(maker)->size(), QSize(20, 20));

    // Rows added later have no gaps and larger operation buttons.
    const int later = AddDevice("Later", "10.1.0.3", 3);
    const int laterMaker = AddDevice("LaterMaker", "10.1.0.4", 0);
    EXPECT_EQ(CellButtons(RowOf(added, later), 10), QStringList({ "EditDeviceButton" }));
    EXPECT_EQ(CellButtons(RowOf(added, laterMaker), 10),
        QStringList({ "EditDeviceButton", "DimenCodeImageButton", "ModifyIpButton", "RefreshButton" }));
    // 22 against the 20 of a row built with the page; the refresh button stays at 20 in both.
    EXPECT_EQ(p->editGroup()->button(laterMaker)->size(), QSize(22, 22));
    EXPECT_EQ(p->refreshGroup()->button(laterMaker)->size(), QSize(20, 20));

    // Status buttons start disabled with the unknown texts.
    QAbstractButton *disk = p->diskGroup()->button(maker);
    ASSERT_TRUE(disk);
    EXPECT_FALSE(disk->isEnabled());
    EXPECT_EQ(disk->toolTip(), "Disk status unkown");
    EXPECT_EQ(p->recordGroup()->button(maker)->toolTip(), "Record status unkown");

    // The password button follows the rule and a later change of the password.
    EXPECT_EQ(p->pswdGroup()->button(maker)->toolTip(), "Password security");
    EXPECT_TRUE(p->pswdGroup()->button(other)->toolTip().startsWith("The device password is too simple"));
    Tesra_DeviceInfo record = Device(other);
    RecordText::copy(record.Password, sizeof record.Password, QStringLiteral("Str0ng!pass"));
    ASSERT_GE(facade->editDevice(other, &record), 0);
    // The signal carries only the id, so the new password has to be looked up when the button is
    // updated. That is why the record is stored first.
    Q_EMIT models->updateDevicePswdStatusInfo(other);
    EXPECT_EQ(p->pswdGroup()->button(other)->toolTip(), "Password security");

    // A button's click reaches its slot with the device: Modify IP on a device
    // added by hand is refused.
    p->modifyIpGroup()->button(maker)->click();
    EXPECT_EQ(TakeToast(), "Manually add device isn't support Modify IP!");
}

using ManagerSearchTest = DeviceManagerTest;

// A search that holds until released, on the page factory's search thread.
class HeldSearch
{
public:
    HeldSearch()
    {
        CSearchDeviceThread::setSearchFunction([this](int, bool, int mode) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The mode is noted before the wait, so a non-empty list tells the test that a search
            // has entered the function and is being held.
            m_modes.push_back(mode);
            // The condition is checked before sleeping and after each wake-up. A release that
            // comes before the search has started is therefore not lost, and a spurious wake-up
            // does not end the search.
            m_changed.wait(lock, [this] { return m_released; });
            // Set after the wait, so it can be true only when the search was released and came to
            // its end. It is atomic because the test reads it without the lock.
            finished = true;
        });
    }
    ~HeldSearch() { CSearchDeviceThread::setSearchFunction({}); }
    void release()
    {
        {
            // The flag changes under the lock, so the searching thread cannot miss it between
            // testing the condition and falling asleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    std::vector<int> modes() const
    {
        // The search thread may append at the same time, so the list is copied under the lock. The
        // mutex is mutable to allow this in a const method.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_modes;
    }
    std::atomic<bool> finished { false };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::vector<int> m_modes;
};

TEST_F(ManagerSearchTest, SearchButtonIsOffWhileSearchingAndASecondSearchWaits)
{
    HeldSearch search;
    CDeviceManagerWidget *p = MakePage();
    const DeviceManagerForm &f = Form();
    CSearchDeviceThread *thread = CFuncWidgetManager::Instance()->searchDeviceThread();
    f.ReSearchBtn->click();
    // Both follow the thread's state change, each through its own queued call.
    EXPECT_TRUE(PumpEvents([&] { return !f.ReSearchBtn->isEnabled() && !f.searchedDevices->isEnabled(); }, 5s));
    // The IPv6 button stays enabled, so the click below does reach the page. It is the running
    // search, not a disabled button, that has to keep the mode at 0.
    EXPECT_TRUE(f.pushButtonipv6Search->isEnabled());
    f.pushButtonipv6Search->click();
    EXPECT_EQ(thread->searchMode(), 0) << "no IPv6 search while the IPv4 one runs";
    EXPECT_EQ(thread->waitTime(), CMainIni::getSearchDeviceTime() * 1000);

    search.release();
    ASSERT_TRUE(PumpEvents([&] { return f.ReSearchBtn->isEnabled(); }, 5s));
    // Only the IPv4 search was entered; the click on the other button did not start one of its
    // own.
    EXPECT_EQ(search.modes(), std::vector<int>({ 0 }));
    (void)p;
}

TEST_F(ManagerSearchTest, DestructorWaitsForTheSearchToEnd)
{
    HeldSearch search;
    MakePage();
    CSearchDeviceThread *thread = CFuncWidgetManager::Instance()->searchDeviceThread();
    Form().ReSearchBtn->click();
    // isRunning() turns true before the search function is entered. Waiting for a noted mode as
    // well makes sure that the page is destroyed in the middle of a search.
    ASSERT_TRUE(PumpEvents([&] { return thread->isRunning() && !search.modes().empty(); }, 5s));
    // The search ends by itself a little later; the page must not cut it
    // short. Nothing shows when the page's end has begun to wait: the delay
    // lets it begin first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        search.release();
    });
    // The destructor blocks this thread, so the release has to come from another one. If it
    // returned early, finished would still be false at the next line.
    page.reset();
    EXPECT_TRUE(search.finished.load()) << "the page's end waited for the search";
    EXPECT_TRUE(thread->isFinished());
    // A std::thread that is still joinable when it is destroyed ends the program. The two checks
    // before are EXPECTs, which do not leave the test, so the join is reached even if they fail.
    releaser.join();
}

class ManagerAddTest : public DeviceManagerTest
{
protected:
    // A second group; the library's group list shows it once its load is through.
    void AddYard()
    {
        ASSERT_GT(facade->addGroup(QStringLiteral("Yard")), 0);
        ASSERT_TRUE(PumpEvents([&] { return facade->readGroups().size() == 2; }, 5s)) << facade->readGroups().size();
    }
};

TEST_F(ManagerAddTest, NothingTickedOnlyToasts)
{
    MakePage();
    Searched("10.2.0.1", "SN0001");
    Form().AddBtn->click();
    EXPECT_EQ(TakeToast(), "Please select one item in the above!");
    // Model 5 holds the searched devices and model 6 the added ones. The row stays because nothing
    // was ticked.
    EXPECT_EQ(models->model(5)->rowCount(), 1);
}

TEST_F(ManagerAddTest, OneGroupAddsWithoutDialogAndAClashingNameStays)
{
    ASSERT_GT(AddDevice("Taken", "10.9.9.9"), 0);
    CDeviceManagerWidget *p = MakePage();
    Searched("10.2.0.1", "SN0001");
    Searched("10.2.0.2", "SN0002");
    Searched("10.2.0.3", "SN0003");
    QStandardItemModel *searched = models->model(5);
    // The clashing name is given to the middle row, so rows are taken out on both sides of the one
    // that stays. Handling the ticked rows must allow for the indexes that shift on each removal.
    searched->item(1, 1)->setText(QStringLiteral("Taken"));
    bool dialogShown = false;
    // Prepared although no dialog is expected: if one did open, it would be closed and noted
    // instead of blocking the test.
    WhenModal<CChoiceGroupdlg>([&](CChoiceGroupdlg *dialog) {
        dialogShown = true;
        dialog->reject();
    });
    p->selectAllSearched()->setChecked(true);
    const int searchedBefore = models->deviceCount(CModelManager::CountSearched);
    Form().AddBtn->click();

    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(searched->rowCount(), 1);
    EXPECT_EQ(searched->item(0, 1)->text(), "Taken");
    EXPECT_EQ(searched->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(TakeToast(), "Device Name Is Exist");
    // Three rows were ticked and two of them added, so the count of searched devices drops by 2.
    EXPECT_EQ(models->deviceCount(CModelManager::CountSearched), searchedBefore - 2);
    EXPECT_FALSE(p->selectAllSearched()->isChecked());
    EXPECT_EQ(p->groupId(), 0);

    // Added by address as an IPC of one channel, named after the address.
    bool found = false;
    for (const Tesra_DeviceInfo &device : facade->readGroupDevices(0)) {
        // The name is the address itself, since this row was not renamed. The last of the three is
        // looked for, so the loop must have gone on past the refused one.
        if (RecordText::text(device.Name, sizeof device.Name) != "10.2.0.3")
            continue;
        found = true;
        EXPECT_EQ(device.LoginType, 0);
        EXPECT_EQ(device.DeviceType, 2);
        EXPECT_EQ(RecordText::text(device.Address, sizeof device.Address), "10.2.0.3");
    }
    EXPECT_TRUE(found);
    // Its row got its widgets while the loop ran.
    EXPECT_FALSE(CellButtons(models->model(6)->rowCount() - 1, 10).isEmpty());
}

// A searched device is offered, and added, under the name it gives; one
// that gives none, or a name the device dialog would refuse, under its
// address. The second vendor's devices read "HK" as in the device dialog.
TEST_F(ManagerAddTest, ASearchedDeviceTakesTheNameItGives)
{
    MakePage();
    Searched("10.2.0.5", "SN0005", 2, {}, {}, QStringLiteral("Hall"), 2);
    Searched("10.2.0.6", "SN0006", 2, {}, {}, QStringLiteral("Gate|North"));
    Searched("10.2.0.7", "SN0007");
    // Longer than a device name may be: cut where the field ends, also
    // where its 64th byte is a blank.
    Searched("10.2.0.8", "SN0008", 2, {}, {}, QString(63, 'N') + QStringLiteral(" tail"));
    Searched("10.2.0.9", "SN0009", 2, {}, {}, QString(63, 'M'));
    QStandardItemModel *searched = models->model(5);
    ASSERT_EQ(searched->rowCount(), 5);
    EXPECT_EQ(searched->item(0, 1)->text(), "Hall");
    EXPECT_EQ(searched->item(0, 4)->text(), "HK");
    EXPECT_EQ(searched->item(1, 1)->text(), "10.2.0.6");
    EXPECT_EQ(searched->item(2, 1)->text(), "10.2.0.7");
    EXPECT_EQ(searched->item(3, 1)->text(), "10.2.0.8");
    EXPECT_EQ(searched->item(4, 1)->text(), QString(63, 'M'));

    searched->item(0, 0)->setCheckState(Qt::Checked);
    Form().AddBtn->click();
    // Only the first row was ticked, so the other four stay.
    ASSERT_EQ(searched->rowCount(), 4);
    bool found = false;
    for (const Tesra_DeviceInfo &device : facade->readGroupDevices(0)) {
        if (RecordText::text(device.Name, sizeof device.Name) != "Hall")
            continue;
        found = true;
        EXPECT_EQ(device.Vendor, 2);
        EXPECT_EQ(RecordText::text(device.Address, sizeof device.Address), "10.2.0.5");
    }
    EXPECT_TRUE(found);
}

TEST_F(ManagerAddTest, TwoGroupsAskOncePerClick)
{
    AddYard();
    CDeviceManagerWidget *p = MakePage();
    Searched("10.3.0.1", "SN0011");
    Searched("10.3.0.2", "SN0012");
    QStandardItemModel *searched = models->model(5);
    int shown = 0;
    // The handler must be in place before the click, because the dialog runs its own event loop
    // inside it. Counting the calls shows that one choice serves both ticked rows.
    WhenModal<CChoiceGroupdlg>([&](CChoiceGroupdlg *dialog) {
        ++shown;
        dialog->groupCombo()->setCurrentIndex(dialog->groupCombo()->findText("Yard"));
        dialog->saveButton()->click();
    });
    p->selectAllSearched()->setChecked(true);
    Form().AddBtn->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(searched->rowCount(), 0);
    Tesra_DeviceGroupInfo yard;
    ASSERT_EQ(facade->getGroupInfoByName(QStringLiteral("Yard"), &yard), 1);
    // The page keeps the chosen group, and both devices have to be found in it and not in the
    // default group.
    EXPECT_EQ(p->groupId(), yard.ID);
    EXPECT_EQ(facade->readGroupDevices(yard.ID).size(), 2u);
}

TEST_F(ManagerAddTest, CancelledGroupChoiceAddsNothing)
{
    AddYard();
    CDeviceManagerWidget *p = MakePage();
    Searched("10.3.0.1", "SN0011");
    WhenModal<CChoiceGroupdlg>([](CChoiceGroupdlg *dialog) { dialog->cancelButton()->click(); });
    p->selectAllSearched()->setChecked(true);
    Form().AddBtn->click();
    EXPECT_EQ(models->model(5)->rowCount(), 1);
    // The default group has to be empty too: a cancelled choice must not fall back to it.
    EXPECT_TRUE(facade->readGroupDevices(0).empty());
}

TEST_F(ManagerAddTest, RandomAccountOpensTheDialogOfTheDeviceType)
{
    CDeviceManagerWidget *p = MakePage();
    // The third argument is the device type, the fourth the random account. The third device gives
    // no random account and is added without any dialog.
    Searched("10.4.0.1", "SN0021", 2, "r4nd0m", "101");
    Searched("10.4.0.2", "SN0022", 1, "r4nd1m", "102");
    Searched("10.4.0.3", "SN0023");
    QString ipcRandom;
    QString otherRandom;
    // Both handlers are set before the click because one pass over the ticked rows opens both
    // dialogs, one after the other. Each handler answers only its own dialog class.
    WhenModal<CInitUserInfoDlg>([&](CInitUserInfoDlg *dialog) {
        ipcRandom = QStringLiteral("seen");
        dialog->reject();
    });
    WhenModal<CInitUserInfoDlgV2>([&](CInitUserInfoDlgV2 *dialog) {
        otherRandom = QStringLiteral("seen");
        dialog->reject();
    });
    p->selectAllSearched()->setChecked(true);
    Form().AddBtn->click();
    EXPECT_EQ(ipcRandom, "seen") << "device type 2 settles its account in CInitUserInfoDlg";
    EXPECT_EQ(otherRandom, "seen") << "other types in CInitUserInfoDlgV2";
    // Both cancelled rows stay, still ticked; the plain one was added.
    QStandardItemModel *searched = models->model(5);
    ASSERT_EQ(searched->rowCount(), 2);
    EXPECT_EQ(searched->item(0, 1)->text(), "10.4.0.1");
    EXPECT_EQ(searched->item(1, 0)->checkState(), Qt::Checked);
    // Group 0 holds just the plain device, so a cancelled dialog skips its own row and does not
    // end the loop.
    EXPECT_EQ(facade->readGroupDevices(0).size(), 1u);
}

TEST_F(ManagerAddTest, AddressKindDecidesLoginTypeAndAutomaticIpTheDuplicateCheck)
{
    ASSERT_GT(AddDevice("Taken", "10.9.9.9"), 0);
    CDeviceManagerWidget *p = MakePage();
    // The box has to be ticked before the add, since it decides whether names are checked. The
    // same clash is refused with "Device Name Is Exist" when the box is off.
    Form().checkBoxAutoModIP->setChecked(true);
    Searched("fe80::1234", "SN0031");
    Searched("10.5.0.1", "SN0032");
    models->model(5)->item(1, 1)->setText(QStringLiteral("Taken"));
    p->selectAllSearched()->setChecked(true);
    Form().AddBtn->click();
    EXPECT_EQ(models->model(5)->rowCount(), 0) << TakeToast().toStdString();

    int ipv6 = 0;
    int takenTwice = 0;
    QStringList names;
    for (const Tesra_DeviceInfo &device : facade->readGroupDevices(0)) {
        const QString name = RecordText::text(device.Name, sizeof device.Name);
        names << name;
        if (name == "fe80::1234") {
            ++ipv6;
            // An IPv6 address gives login type 5, where an IPv4 address gives 0.
            EXPECT_EQ(device.LoginType, 5);
        }
        if (name == "Taken")
            ++takenTwice;
    }
    EXPECT_EQ(ipv6, 1);
    // With automatic IP correction the add goes without duplicate checks.
    EXPECT_EQ(takenTwice, 2) << names.join(',').toStdString();
}

TEST_F(ManagerAddTest, NameFollowsTheAddressOnlyWhileItWasTheAddress)
{
    CDeviceManagerWidget *p = MakePage();
    Searched("10.6.0.1", "SN0041");
    Searched("10.6.0.2", "SN0042");
    QStandardItemModel *searched = models->model(5);
    // This name no longer equals the row's address, so a new address must leave it alone. Row 0
    // still has its address as name and has to follow.
    searched->item(1, 1)->setText(QStringLiteral("Porch"));
    auto *delegate = p->findChild<CItemModifyIPDelegate *>();
    ASSERT_TRUE(delegate);
    // The signal is sent by hand in place of an edit in the table. It carries the row, address,
    // port, mask and gateway.
    Q_EMIT delegate->ipSaved(
        0, QStringLiteral("10.6.0.11"), 34600, QStringLiteral("255.255.0.0"), QStringLiteral("10.6.0.254"));
    Q_EMIT delegate->ipSaved(1, QStringLiteral("10.6.0.12"), 34567, QStringLiteral("255.0.0.0"), QString());
    EXPECT_EQ(searched->item(0, 1)->text(), "10.6.0.11");
    // The visible cell joins address and port. The separate values are kept as item data: address
    // and port in column 0, the mask in column 3.
    EXPECT_EQ(searched->item(0, 3)->text(), "10.6.0.11:34600");
    EXPECT_EQ(searched->item(0, 3)->data(CModelManager::RoleMask).toString(), "255.255.0.0");
    EXPECT_EQ(searched->item(0, 0)->data(CModelManager::RolePort).toInt(), 34600);
    EXPECT_EQ(searched->item(1, 1)->text(), "Porch");
    EXPECT_EQ(searched->item(1, 0)->data(CModelManager::RoleAddress).toString(), "10.6.0.12");
}

TEST_F(ManagerAddTest, FullDeviceListSaysSo)
{
    // The library refuses the 1001st device with -100, whose general text is a
    // configuration answer ("Success,...").
    for (int i = 0; i < 1000; ++i)
        ASSERT_GT(facade->addDevice(0, 0, QStringLiteral("10.%1.%2.1").arg(i / 250).arg(i % 250), 34567, QString(),
                      QStringLiteral("admin"), QString(), QStringLiteral("D%1").arg(i), 0, 1, 2, 0),
            0)
            << i;
    CDeviceManagerWidget *p = MakePage();
    Searched("10.7.0.1", "SN0051");
    p->selectAllSearched()->setChecked(true);
    Form().AddBtn->click();
    // This failure needs its own text, because the general text for -100 would tell the user of a
    // success. The refused row stays in the searched table.
    EXPECT_EQ(TakeToast(), "The number of devices cannot exceed 1000");
    EXPECT_EQ(models->model(5)->rowCount(), 1);
}

using ManagerRemoveTest = DeviceManagerTest;

TEST_F(ManagerRemoveTest, OnlyYesRemovesTheTickedDevices)
{
    const int a = AddDevice("A", "10.8.0.1");
    const int b = AddDevice("B", "10.8.0.2");
    const int c = AddDevice("C", "10.8.0.3");
    CDeviceManagerWidget *p = MakePage();
    QStandardItemModel *added = models->model(6);

    Form().RemoveBtn->click();
    EXPECT_EQ(TakeToast(), "Please select a device.");

    added->item(RowOf(added, a), 0)->setCheckState(Qt::Checked);
    added->item(RowOf(added, c), 0)->setCheckState(Qt::Checked);
    // With its signals on, the select-all box would tick B as well. Blocking them sets the box
    // alone and leaves just A and C ticked, so the test can see whether the box is reset by a
    // removal and kept by a refusal.
    p->selectAllAdded()->blockSignals(true);
    p->selectAllAdded()->setChecked(true);
    p->selectAllAdded()->blockSignals(false);
    for (int answer : { 1, -1 }) { // "No", then Escape
        AnswerQuestion(answer);
        Form().RemoveBtn->click();
        EXPECT_EQ(added->rowCount(), 3) << answer;
        EXPECT_EQ(added->item(RowOf(added, a), 0)->checkState(), Qt::Checked);
        EXPECT_TRUE(p->selectAllAdded()->isChecked());
    }
    // 0 is "Yes", the one answer that removes anything.
    AnswerQuestion(0);
    Form().RemoveBtn->click();
    ASSERT_EQ(added->rowCount(), 1);
    // B moves up to row 0 when A goes. The buttons are keyed by device id and not by row, so B's
    // button must still be found and those of A and C must be gone.
    EXPECT_EQ(RowOf(added, b), 0);
    EXPECT_FALSE(p->selectAllAdded()->isChecked());
    EXPECT_EQ(p->editGroup()->button(a), nullptr);
    EXPECT_EQ(p->editGroup()->button(c), nullptr);
    EXPECT_NE(p->editGroup()->button(b), nullptr);
}

using ManagerRenameTest = DeviceManagerTest;

TEST_F(ManagerRenameTest, RefusedNamesComeBackAndGoodOnesAreStored)
{
    const int id = AddDevice("Gate", "10.10.0.1");
    ASSERT_GT(AddDevice("Yard", "10.10.0.2"), 0);
    CDeviceManagerWidget *p = MakePage();
    auto *delegate = p->findChild<CItemDeviceNameDelegate *>();
    ASSERT_TRUE(delegate);
    QStandardItemModel *added = models->model(6);

    const QString longName(64, QLatin1Char('n'));
    const QString fits(63, QLatin1Char('m'));
    // The cases run one after another on the same device, so the order matters: the refused names
    // must each time leave "Gate", and only then do the good names replace it. A name of 64
    // characters is refused and one of 63 is stored.
    const struct
    {
        QString text;
        QString toast;
        QString stored;
    } cases[] = {
        { QStringLiteral("Gate/2"), QStringLiteral("Device name can't contains ?\\/*\"<>|'"), QStringLiteral("Gate") },
        { QString(), QStringLiteral("Device name can't be Empty"), QStringLiteral("Gate") },
        { QStringLiteral("Yard"), QStringLiteral("Device Name Is Exist"), QStringLiteral("Gate") },
        { longName, QStringLiteral("Device name Maximum character limit is 64"), QStringLiteral("Gate") },
        { fits, QString(), fits },
        { QStringLiteral("Front"), QString(), QStringLiteral("Front") },
    };
    for (const auto &c : cases) {
        const int row = RowOf(added, id);
        // The delegate has written the text into the model before it closes.
        added->item(row, 1)->setText(c.text);
        QLineEdit editor;
        // The editor carries its row in the placeholder text, and the handler needs it there to
        // know which device is renamed.
        editor.setPlaceholderText(QString::number(row));
        editor.setText(c.text);
        Q_EMIT delegate->closeEditor(&editor, QAbstractItemDelegate::NoHint);
        // An accepted name expects an empty toast, so the toast of the refused case before it must
        // not linger.
        EXPECT_EQ(TakeToast(), c.toast) << c.text.toStdString();
        EXPECT_EQ(RecordText::text(Device(id).Name, 64), c.stored) << c.text.toStdString();
        // After a refusal the table must show the stored name again, because the refused text had
        // already been written into the cell.
        EXPECT_EQ(added->item(RowOf(added, id), 1)->text(), c.stored) << c.text.toStdString();
    }
}

using ManagerRowActionTest = DeviceManagerTest;

TEST_F(ManagerRowActionTest, ModifyIpAndQrCodeRefusals)
{
    const int other = AddSilentDevice("Other", "127.0.9.11", 2);
    const int noCloud = AddSilentDevice("NoCloud", "127.0.9.12");
    const int cloud = AddSilentDevice("Cloud", "127.0.9.13");
    Tesra_DeviceInfo record = Device(cloud);
    // The QR code button opens its dialog only for a device with a cloud identifier, and this one
    // gets it by an edit of its record.
    RecordText::copy(record.CloudID, sizeof record.CloudID, QStringLiteral("9F3A61C2B0D4E817"));
    ASSERT_GE(facade->editDevice(cloud, &record), 0);
    CDeviceManagerWidget *p = MakePage();

    // A row of this vendor has no Modify IP button, so the slot is called directly to reach its
    // own refusal.
    QMetaObject::invokeMethod(p, "onModifyIP", Q_ARG(int, other));
    EXPECT_EQ(TakeToast(), "This device isn't support Modify IP!");
    EXPECT_EQ(p->modifyIpDlg(), nullptr);

    int shown = 0;
    // One handler serves both clicks below. The count must stay 0 after the first and become 1
    // after the second.
    WhenModal<CShowDimenCode>([&](CShowDimenCode *dialog) {
        ++shown;
        dialog->reject();
    });
    p->qrCodeGroup()->button(noCloud)->click();
    EXPECT_EQ(shown, 0) << "no dialog without a cloud identifier";
    p->qrCodeGroup()->button(cloud)->click();
    EXPECT_EQ(shown, 1);
    // The page still holds the dialog after it was closed, so its device can be read here.
    EXPECT_EQ(p->dimenCodeDlg()->deviceId(), cloud);
}

using ManagerAutoIpTest = DeviceManagerTest;

TEST_F(ManagerAutoIpTest, SettingLivesInTheUserFolderAndComesBack)
{
    MakePage();
    EXPECT_FALSE(Form().checkBoxAutoModIP->isChecked());
    Form().checkBoxAutoModIP->setChecked(true);
    const QString userConfig = home.FilePath(QStringLiteral("data/users/admin/config.ini"));
    EXPECT_TRUE(CIniFile(userConfig).Bool(QStringLiteral("System/automodifyip")));
    // The new page has to take the setting from the file, since the old page is gone with all it
    // knew.
    page.reset();
    MakePage();
    EXPECT_TRUE(Form().checkBoxAutoModIP->isChecked());
    Form().checkBoxAutoModIP->setChecked(false);
    // The default is true here, so a missing key would fail the check. Only a stored "false"
    // passes.
    EXPECT_FALSE(CIniFile(userConfig).Bool(QStringLiteral("System/automodifyip"), true));
}

} // namespace

namespace {

using ManagerListFileTest = DeviceManagerTest;

TEST_F(ManagerListFileTest, BackUpAndImportButtonsCarryTheListThroughTheFile)
{
    const int id = AddDevice("Shed", "10.12.0.1");
    ASSERT_GT(id, 0);
    MakePage();
    const QString path = home.FilePath(QStringLiteral("list_Device.xml"));
    // Both file dialogs are replaced by functions that return the path at once. They refer to the
    // local path, so they are taken out again before it goes out of scope.
    CDeviceListFile::setSaveFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    CDeviceListFile::setOpenFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    Form().BackupBtn->click();
    ASSERT_TRUE(QFile::exists(path));

    // The list is emptied first, so the device seen after the import can only come from the file.
    ASSERT_GE(facade->removeDevice(id), 0);
    ASSERT_EQ(models->model(6)->rowCount(), 0);
    Form().ImportBtn->click();
    CDeviceListFile::setSaveFileDialog({});
    CDeviceListFile::setOpenFileDialog({});
    ASSERT_EQ(models->model(6)->rowCount(), 1);
    EXPECT_EQ(models->model(6)->item(0, 1)->text(), "Shed");
    // An imported row needs its widgets too, just like one added by hand.
    EXPECT_EQ(CellButtons(0, 10).first(), "EditDeviceButton");
}

// A file nested past what a read takes is no list: nothing is added, and the
// program goes on (the parser recursed into it until the stack ended).
TEST_F(ManagerListFileTest, AFileNestedTooDeepIsNoList)
{
    const QString path = home.FilePath(QStringLiteral("deep_Device.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 100000 opening tags and no closing one give about 800 KB of ever deeper nesting. The outer
    // element has the name of a real list, so the depth is what has to be turned down.
    file.write("<DeviceManager>" + QByteArray("<Device>").repeated(100000));
    // Closing writes out what is still buffered, so the import reads the whole text.
    file.close();
    CDeviceListFile::Report report;
    EXPECT_EQ(CDeviceListFile::importFromFile(path, &report), CDeviceListFile::NotAList);
    EXPECT_EQ(report.devices, 0);
    // The result code alone reports the refusal; the report stays as it was created, with no
    // devices and no message.
    EXPECT_TRUE(report.message.isEmpty());
}

} // namespace
