// The AI box page and its device dialog: slots read after "SystemInfo",
// status texts, the network and ONVIF searches, the entry written for Add,
// EditDevice and Delete (parsed back), the duplicate check, the messages of
// each refusal, answers that are not the page's own, and the search's wait
// cursor when the page is hidden.
#include "ConfigFrameTestSupport.h"

#include "../ui/TextFits.h"
#include "core/CLiveRequestBook.h"
#include "core/NamedJsonRequest.h"
#include "devconfig/channels/CAIBox.h"
#include "devconfig/channels/CAIBoxConfigDlg.h"
#include "tesralink/TesraDeviceRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Each test runs against a CAIBox page opened inside the real window, with no device behind it.
// Requests the page sends are taken from the recorded export calls or from the page's list of
// pending writes, and the helpers answer them by emitting the facade's signals with the page's own
// record pointer. A typical test therefore goes: act on the page, find the pending record by name,
// answer it, then look at the tables, the message or the next request.
class AIBoxTest : public ConfigFrameTest
{
protected:
    // The order matters: the device is picked and its ability record answered before function 43
    // is opened, and only then is the page looked up. A fatal failure here makes googletest skip
    // the test body, so the tests may use `page` without checking it, while TearDown still runs.
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 0, 4);
        pick(kLogin, -1);
        QByteArray ability(Tesra_DeviceAbility::kSize, '\0');
        ability[227] = 1;
        ASSERT_TRUE(answerLast(0, ability));
        window->onFunctionSelected(43);
        page = qobject_cast<CAIBox *>(window->pageOf(43));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
    }
    void TearDown() override
    {
        // Override cursors form one stack for the whole application. A test that stopped early
        // with a search out would leave its wait cursor to the next test, so the stack is emptied
        // here.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        ConfigFrameTest::TearDown();
    }

    // The page's unanswered command 362 reads of a name, oldest first.
    std::vector<NamedJsonRequest *> jsonReads(const char *name) const
    {
        // Addresses come back once freed: only those still out count.
        std::vector<NamedJsonRequest *> found;
        for (const ExportCall &c : reads()) {
            auto *r = reinterpret_cast<NamedJsonRequest *>(intptr_t(c.args.at(3)));
            // The order of the conditions matters: isPending compares the address, and only a
            // record still pending is read by hasName, since an older one may be freed. An address
            // used twice occurs twice in the call log and is pending both times, so the find keeps
            // it from being listed twice.
            if (c.args.at(2) == 362 && page->isPending(r) && NamedJsonRequest::hasName(r, name)
                && std::find(found.begin(), found.end(), r) == found.end())
                found.push_back(r);
        }
        return found;
    }
    std::vector<NamedJsonRequest *> jsonWrites() const
    {
        std::vector<NamedJsonRequest *> found;
        for (const NamedJsonRequest *r : page->pendingWrites())
            found.push_back(const_cast<NamedJsonRequest *>(r));
        return found;
    }
    // Answers the oldest unanswered read of a name with a JSON text.
    void answerJson(const char *name, const std::string &json, int result = 1)
    {
        const std::vector<NamedJsonRequest *> pending = jsonReads(name);
        ASSERT_FALSE(pending.empty()) << name;
        NamedJsonRequest *r = pending.front();
        // Strictly less, because the copy below takes the terminating null as well: a text of
        // AnswerSize - 1 characters is the longest that fits. On failure the assertion leaves this
        // helper only, and the calling test goes on.
        ASSERT_LT(int(json.size()), r->AnswerSize);
        std::memcpy(r->Answer, json.c_str(), json.size() + 1);
        // The record goes back by its own address, which is how the page recognises it. The answer
        // may free it, so `r` is not touched after this line.
        Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 362, reinterpret_cast<const char *>(r), int(sizeof *r), result);
    }
    // The text of the oldest unanswered write, parsed, then answered.
    Json::Value takeWrite(std::string *name = nullptr, int result = 1)
    {
        const std::vector<NamedJsonRequest *> pending = jsonWrites();
        // A function that returns a value cannot use the ASSERT macros, so the count is checked
        // with EXPECT and an empty list is then handled by returning a null value. More than one
        // pending write also fails the test, though the oldest is still answered.
        EXPECT_EQ(pending.size(), 1u);
        if (pending.empty())
            return Json::Value();
        NamedJsonRequest *r = pending.front();
        EXPECT_EQ(r->CommandId, 1040);
        // The length sent includes the terminating null of the request text.
        EXPECT_EQ(r->RequestLength, int(std::strlen(r->Request)) + 1);
        Json::Value root;
        std::string errors;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        EXPECT_TRUE(reader->parse(r->Request, r->Request + std::strlen(r->Request), &root, &errors)) << errors;
        // The name and the parsed text are copied out before the signal below, because the answer
        // may free the record that holds them.
        if (name)
            *name = r->Name;
        Q_EMIT facade->deviceJsonConfigSaved(
            kLogin, -1, 362, reinterpret_cast<const char *>(r), int(sizeof *r), result);
        return root;
    }
    // Builds the answer to one slot read, with the entry under the slot's full name. The slot
    // number is worked into the texts, so slot 1 gives "Cam1" and "SN1" and a row filled from the
    // wrong answer shows up.
    static std::string slotJson(int slot, bool enable, const char *ip = "", int port = 0)
    {
        Json::Value info(Json::objectValue);
        info["Enable"] = enable;
        info["IPAddress"] = ip;
        info["Port"] = port;
        info["ConfName"] = "Cam" + std::to_string(slot);
        info["SerialNo"] = "SN" + std::to_string(slot);
        info["MacAddr"] = "00:11";
        info["Protocol"] = "NETIP";
        info["UserName"] = "admin";
        info["PassWord"] = "pw";
        // Stored channels count from zero: this 1 is shown as "2" in the edit dialog and must be
        // written back as 1.
        info["Channel"] = 1;
        Json::Value root(Json::objectValue);
        const std::string name = "NetWork.AIBoxDeviceConnInfo.[" + std::to_string(slot) + "]";
        root["Ret"] = 100;
        root[name]["DevInfo"] = info;
        return Json::writeString(Json::StreamWriterBuilder(), root);
    }
    // "SystemInfo" with four slots; slot 1 holds 127.0.0.5:34567, slot 2
    // 127.0.0.6:34567.
    void loadSlots()
    {
        // This answer has to come first, since the slot reads answered in the loop are sent in
        // response to it. A "SystemInfo" read must already be out, either from opening the page or
        // from the reload after a saved write.
        answerJson("SystemInfo", R"({"Ret":100,"SystemInfo":{"DigChannel":4}})");
        for (int slot = 0; slot < 4; ++slot) {
            const std::string name = "NetWork.AIBoxDeviceConnInfo.[" + std::to_string(slot) + "]";
            const bool used = slot == 1 || slot == 2;
            // Slots 0 and 3 also carry an address and a port but have Enable false. Their rows
            // must still be empty, which shows that the flag decides and not the address.
            answerJson(name.c_str(), slotJson(slot, used, slot == 1 ? "127.0.0.5" : "127.0.0.6", 34567));
        }
    }
    QString dest(int row, int column) const
    {
        // A cell without an item reads as an empty text, so a comparison with "" accepts both a
        // missing item and a blank one.
        const QTableWidgetItem *item = page->destTable()->item(row, column);
        return item ? item->text() : QString();
    }
    // Runs the next device dialog with an edit, then OK (or Cancel), once it
    // is on screen.
    void onDialog(std::function<void(CAIBoxConfigDlg *)> edit, bool accept = true)
    {
        // Has to be called before the action that opens the dialog, because that action does not
        // return until the dialog closes and the timer fires from the dialog's own event loop. The
        // timer keeps polling until it sees a visible dialog, so a call must be followed by an
        // action that really opens one.
        auto *timer = new QTimer(page);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, edit, accept] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<CAIBoxConfigDlg *>(w);
                if (dialog && dialog->isVisible()) {
                    // Stopped before the edit and the click so that events run by either cannot
                    // start a second pass. The timer is released with deleteLater because its own
                    // timeout is still being delivered.
                    timer->stop();
                    timer->deleteLater();
                    edit(dialog);
                    (accept ? dialog->okButton() : dialog->cancelButton())->click();
                    return;
                }
            }
        });
        timer->start();
    }
    void findCameras()
    {
        page->protocolBox()->setCurrentIndex(0);
        page->Filter();
        // HostIP is a hex number whose lowest byte is the first part of the address: 0x0900007F
        // has the bytes 7F, 00, 00, 09 from the low end and reads 127.0.0.9. The three MonMode
        // values give one row for each protocol: TCP becomes NETIP, UDP becomes ONVIF and RTSP
        // stays RTSP.
        answerJson("NetLocalSearch",
            R"({"Ret":100,"NetLocalSearch":[
                {"HostIP":"0x0900007F","HostName":"Door","SN":"S1","MAC":"AA","MonMode":"TCP","TCPPort":34567},
                {"HostIP":"0x04030201","HostName":"Hall","SN":"S2","MAC":"BB","MonMode":"UDP","TCPPort":80},
                {"HostIP":"0x0A00007F","HostName":"Yard","SN":"S3","MAC":"CC","MonMode":"RTSP","TCPPort":554}]})");
    }

    static constexpr long kLogin = 7;
    CAIBox *page = nullptr;
};

TEST_F(AIBoxTest, SystemInfoGivesOneRowAndOneReadPerSlotAndTheStatusPollFillsStates)
{
    const std::vector<NamedJsonRequest *> info = jsonReads("SystemInfo");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0]->CommandId, 1020);
    EXPECT_EQ(info[0]->AnswerSize, 10240);
    loadSlots();
    ASSERT_EQ(page->destTable()->rowCount(), 4);
    EXPECT_EQ(dest(0, 0), "1");
    EXPECT_EQ(dest(0, 1), "");
    EXPECT_EQ(dest(1, 1), "127.0.0.5");
    EXPECT_EQ(dest(1, 2), "34567");
    EXPECT_EQ(dest(1, 3), "Cam1");
    EXPECT_EQ(dest(1, 5), "NETIP");
    // The "SystemInfo" read and the four slot reads have all been answered, and none may remain in
    // the page's pending list.
    EXPECT_EQ(page->pendingCount(), 0);

    // The poll: a free row stays empty; the states by the table.
    page->requestJsonConfig("NetWork.AIBoxDeviceStatus", 1042, 10240);
    // Five states arrive for four rows. Row 0 is "Connected" but its slot is free, so it stays
    // blank; row 1 gets the login message; "Weird" in row 2 is no known state and gives no text;
    // the fifth entry has no row and must not add one.
    answerJson("NetWork.AIBoxDeviceStatus",
        R"({"NetWork.AIBoxDeviceStatus":[{"Status":"Connected"},{"Status":"LoginFailed"},{"Status":"Weird"},{"Status":"Offline"},{"Status":"Offline"}]})");
    EXPECT_EQ(dest(0, 4), "");
    EXPECT_EQ(dest(1, 4), CAIBox::tr("Incorrect user name or password"));
    EXPECT_EQ(dest(2, 4), "");
    EXPECT_EQ(page->destTable()->rowCount(), 4);

    // The last entry shows that the match is case-sensitive: "connected" in lower case is unknown
    // and gives an empty text.
    const std::pair<const char *, QString> states[] = {
        { "NoLogin", CAIBox::tr("Not log in") },
        { "NoConnect", CAIBox::tr("Ununited") },
        { "Connected", CAIBox::tr("connected") },
        { "LoginFailed", CAIBox::tr("Incorrect user name or password") },
        { "Offline", CAIBox::tr("Offline") },
        { "connected", QString() },
    };
    for (const auto &s : states)
        EXPECT_EQ(CAIBox::statusText(s.first), s.second) << s.first;

    // "DigChannel" 0: an empty table and no slot reads.
    page->requestJsonConfig("SystemInfo", 1020, 10240);
    answerJson("SystemInfo", R"({"Ret":100,"SystemInfo":{"DigChannel":0}})");
    EXPECT_EQ(page->destTable()->rowCount(), 0);
    EXPECT_TRUE(jsonReads("NetWork.AIBoxDeviceConnInfo.[0]").empty());
}

TEST_F(AIBoxTest, SearchesFillTheSourceTable)
{
    EXPECT_EQ(CAIBox::hostIpText("0x04030201"), "1.2.3.4");
    findCameras();
    ASSERT_EQ(page->sourceTable()->rowCount(), 3);
    const QTableWidget *t = page->sourceTable();
    EXPECT_EQ(t->item(0, 2)->text(), "127.0.0.9");
    EXPECT_EQ(t->item(1, 2)->text(), "1.2.3.4");
    // The item in column 1 carries more than its text: the serial number is under Qt::UserRole and
    // the protocol name under Qt::UserRole + 1. Columns 2 and 3 hold the address and the port.
    EXPECT_EQ(t->item(0, 1)->data(Qt::UserRole + 1).toString(), "NETIP");
    EXPECT_EQ(t->item(1, 1)->data(Qt::UserRole + 1).toString(), "ONVIF");
    EXPECT_EQ(t->item(2, 1)->data(Qt::UserRole + 1).toString(), "RTSP");
    EXPECT_EQ(t->item(2, 1)->data(Qt::UserRole).toString(), "S3");
    EXPECT_EQ(t->item(2, 3)->text(), "554");
    EXPECT_TRUE(page->filterButton()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "NETIP" asks the same; "ONVIF" uses the counted search.
    page->protocolBox()->setCurrentIndex(1);
    page->Filter();
    EXPECT_EQ(jsonReads("NetLocalSearch").size(), 1u);
    // An answer with a "Ret" of 7 is a failed search even though the call itself succeeded. The
    // number goes into the message, and the three rows of the earlier search are cleared.
    answerJson("NetLocalSearch", R"({"Ret":7})");
    EXPECT_EQ(toast(), CAIBox::tr("Search Device Failed,Fail number:") + "7");
    EXPECT_EQ(page->sourceTable()->rowCount(), 0);

    page->protocolBox()->setCurrentIndex(2);
    page->Filter();
    const ExportCall onvif = reads().back();
    ASSERT_EQ(onvif.args.at(2), 65);
    EXPECT_EQ(onvif.args.at(4), CAIBox::kOnvifSearchSize);
    EXPECT_EQ(onvif.args.at(5), 0xfffe);
    SDK_NetDevList list {};
    list.Count = 1;
    std::strcpy(list.Devices[0].Name, "Gate");
    // Here the address is four bytes in reading order, unlike the hex text of the network search,
    // so 127, 0, 0, 12 reads 127.0.0.12.
    const uint8_t ip[4] = { 127, 0, 0, 12 };
    std::memcpy(list.Devices[0].HostIP, ip, 4);
    // The port shown in the table is the second of the entry's ports; the others are left at zero.
    list.Devices[0].Ports[1] = 8899;
    std::strcpy(list.Devices[0].SerialNo, "S9");
    // The last argument repeats the 0xfffe that the request carried as its argument 5.
    answer(onvif, QByteArray(reinterpret_cast<const char *>(&list), int(sizeof list)), 1, 0xfffe);
    ASSERT_EQ(page->sourceTable()->rowCount(), 1);
    EXPECT_EQ(page->sourceTable()->item(0, 2)->text(), "127.0.0.12");
    EXPECT_EQ(page->sourceTable()->item(0, 3)->text(), "8899");
    EXPECT_EQ(page->sourceTable()->item(0, 1)->data(Qt::UserRole + 1).toString(), "ONVIF");
}

TEST_F(AIBoxTest, AddEditAndDeleteWriteTheEntryAndReload)
{
    loadSlots();
    findCameras();
    page->sourceTable()->setCurrentCell(1, 1);
    page->destTable()->setCurrentCell(3, 1);
    onDialog([](CAIBoxConfigDlg *d) {
        EXPECT_EQ(d->windowTitle(), CAIBox::tr("Add Device"));
        EXPECT_EQ(d->ipEdit()->text(), "1.2.3.4");
        EXPECT_EQ(d->protocolBox()->currentText(), "ONVIF");
        EXPECT_EQ(d->channelEdit()->text(), "1");
        d->ipEdit()->setText("127.0.0.7");
        // The dialog counts channels from one and the entry from zero, so "3" must go out as 2.
        d->channelEdit()->setText("3");
        d->passwordEdit()->setText("secret");
    });
    page->Add();
    std::string name;
    const Json::Value add = takeWrite(&name);
    EXPECT_EQ(name, "NetWork.AIBoxDeviceConnInfo.[3]");
    const Json::Value &a = add["DevInfo"];
    // The exact member count catches a member that is added or lost without being checked by name
    // below.
    EXPECT_EQ(a.size(), 15u);
    EXPECT_EQ(a["IPAddress"].asString(), "127.0.0.7");
    EXPECT_EQ(a["Port"].asInt(), 80);
    EXPECT_EQ(a["Channel"].asInt(), 2);
    EXPECT_EQ(a["Protocol"].asString(), "ONVIF");
    EXPECT_EQ(a["UserName"].asString(), "admin");
    EXPECT_EQ(a["PassWord"].asString(), "secret");
    EXPECT_EQ(a["ConfName"].asString(), "Hall");
    EXPECT_EQ(a["SerialNo"].asString(), "S2");
    EXPECT_EQ(a["MacAddr"].asString(), "BB");
    EXPECT_TRUE(a["Enable"].asBool());
    // These four values are not entered in the dialog and not given by the found camera; the page
    // supplies them itself for a used slot.
    EXPECT_EQ(a["StreamType"].asString(), "MAIN");
    EXPECT_EQ(a["DevType"].asString(), "IPC");
    EXPECT_EQ(a["Interval"].asInt(), 10);
    EXPECT_EQ(a["MainRtspUrl"].asString(), "");
    // The answer reloads the table.
    EXPECT_EQ(jsonReads("SystemInfo").size(), 1u);
    // Answers the reload with the same slots as before, so slot 3 is free again and the following
    // steps start from the known table.
    loadSlots();

    // Edit slot 1 unchanged: it does not collide with itself.
    page->destTable()->setCurrentCell(1, 1);
    onDialog([](CAIBoxConfigDlg *d) {
        EXPECT_EQ(d->windowTitle(), CAIBox::tr("Edit Device"));
        EXPECT_EQ(d->channelEdit()->text(), "2");
        EXPECT_EQ(d->passwordEdit()->text(), "pw");
    });
    page->EditDevice();
    // The entry is copied out of the temporary that takeWrite returns; a reference into it would
    // dangle after this statement. `a` above can be a reference because `add` is a named object.
    const Json::Value e = takeWrite(&name)["DevInfo"];
    EXPECT_EQ(name, "NetWork.AIBoxDeviceConnInfo.[1]");
    EXPECT_EQ(e["IPAddress"].asString(), "127.0.0.5");
    EXPECT_EQ(e["Channel"].asInt(), 1);
    EXPECT_EQ(e["ConfName"].asString(), "Cam1");
    EXPECT_EQ(e["SerialNo"].asString(), "SN1");
    loadSlots();

    // Edited onto slot 2's address and port: refused, nothing sent.
    page->destTable()->setCurrentCell(1, 1);
    // Only the address is changed. Slot 1 keeps port 34567, so the pair now equals that of slot 2,
    // and the check must compare both against the other slots.
    onDialog([](CAIBoxConfigDlg *d) { d->ipEdit()->setText("127.0.0.6"); });
    page->EditDevice();
    EXPECT_EQ(toast(), CAIBox::tr("Device had been existed"));
    EXPECT_TRUE(jsonWrites().empty());

    // Add a found camera onto a used address: refused too.
    page->destTable()->setCurrentCell(0, 1);
    onDialog([](CAIBoxConfigDlg *d) {
        d->ipEdit()->setText("127.0.0.5");
        d->portEdit()->setText("34567");
    });
    // Double-clicking a found camera takes the same path as Add: source row 0 goes to the selected
    // free row 0. The dialog changes its address to that of slot 1, with the same port 34567, so
    // the duplicate check refuses it.
    page->SourceCellDoubleClick(0, 3);
    EXPECT_EQ(toast(), CAIBox::tr("Device had been existed"));
    EXPECT_TRUE(jsonWrites().empty());

    page->destTable()->setCurrentCell(2, 1);
    // A deletion is a write to the slot's own name with a cleared entry. No dialog is armed here,
    // since Delete goes straight to the write.
    page->Delete();
    const Json::Value d = takeWrite(&name)["DevInfo"];
    EXPECT_EQ(name, "NetWork.AIBoxDeviceConnInfo.[2]");
    EXPECT_FALSE(d["Enable"].asBool());
    EXPECT_EQ(d["IPAddress"].asString(), "");
    EXPECT_EQ(d["Port"].asInt(), 0);
    EXPECT_EQ(d["Interval"].asInt(), 0);
    EXPECT_EQ(d["StreamType"].asString(), "");
}

TEST_F(AIBoxTest, RefusalsAndFailuresShowTheirMessages)
{
    loadSlots();
    struct Case
    {
        int sourceRow, destRow;
        void (CAIBox::*action)();
        QString message;
    };
    findCameras();
    // A row of -1 means nothing is selected. The Edit and Delete cases keep source row 0 selected,
    // so a selection in the source table must not stand in for one in the target table. Rows 0 and
    // 3 are free slots and row 1 is used. No dialog is armed, so each refusal has to come before
    // one opens.
    const Case cases[] = {
        { -1, 0, &CAIBox::Add, CAIBox::tr("Please Choose data First") },
        { 0, -1, &CAIBox::Add, CAIBox::tr("Please Choose the Place of adding") },
        { 0, 1, &CAIBox::Add, CAIBox::tr("Please Choose Empty Item") },
        { 0, -1, &CAIBox::EditDevice, CAIBox::tr("Please Choose Edit Item First") },
        { 0, 0, &CAIBox::EditDevice, CAIBox::tr("Please Choose Not Empty Item") },
        { 0, -1, &CAIBox::Delete, CAIBox::tr("Please Choose Delete Item First") },
        { 0, 3, &CAIBox::Delete, CAIBox::tr("This Item Is Empty,don't need to delete") },
    };
    for (const Case &c : cases) {
        page->sourceTable()->setCurrentCell(c.sourceRow, 0);
        page->destTable()->setCurrentCell(c.destRow, 0);
        (page->*c.action)();
        EXPECT_EQ(toast(), c.message);
    }
    EXPECT_TRUE(jsonWrites().empty());

    page->requestJsonConfig("SystemInfo", 1020, 10240);
    answerJson("SystemInfo", "not json");
    // A text that does not parse counts as failure number 0, and the four rows already shown stay.
    // When the call itself fails, as below with -11, the message is the request's name followed by
    // the library's error text.
    EXPECT_EQ(toast(), CAIBox::tr("Get Digital Channel Number Failed,Fail number:") + "0");
    EXPECT_EQ(page->destTable()->rowCount(), 4);
    page->requestJsonConfig("SystemInfo", 1020, 10240);
    answerJson("SystemInfo", "", -11);
    EXPECT_EQ(toast(), "SystemInfo " + CGlobalLogic::errorText(-11));

    // A failed write shows the error and does not reload.
    page->destTable()->setCurrentCell(1, 0);
    // Row 1 is a used slot, so this time a write does go out and can be failed by the next line.
    page->Delete();
    takeWrite(nullptr, -11);
    EXPECT_EQ(toast(), CGlobalLogic::errorText(-11));
    EXPECT_TRUE(jsonReads("SystemInfo").empty());

    // Another sender's record of the same command is left alone.
    NamedJsonRequest foreign {};
    std::strcpy(foreign.Name, "SystemInfo");
    const int pending = page->pendingCount();
    Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 362, reinterpret_cast<const char *>(&foreign), 92, 1);
    Q_EMIT facade->deviceJsonConfigSaved(kLogin, -1, 362, reinterpret_cast<const char *>(&foreign), 92, 1);
    EXPECT_EQ(page->pendingCount(), pending);
    EXPECT_EQ(page->destTable()->rowCount(), 4);
}

TEST_F(AIBoxTest, AHiddenPageEndsItsSearchWait)
{
    page->Filter();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(page->filterButton()->isEnabled());
    // Hidden with the search out: no wait cursor is left behind.
    window->onReturnMainPanel();
    ASSERT_FALSE(page->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(page->filterButton()->isEnabled());

    // Another search, hidden before its answer: the answer frees the record
    // and ends only the page's own wait.
    window->onFunctionSelected(43);
    page->Filter();
    page->hide();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // restoreOverrideCursor pops whatever is on top, whoever set it. If the page popped once more
    // when the late answer arrived, it would remove this cursor, and the shape check below would
    // fail.
    QApplication::setOverrideCursor(Qt::BusyCursor); // someone else's, after the hide
    const int pending = page->pendingCount();
    answerJson("NetLocalSearch", R"({"Ret":100,"NetLocalSearch":[]})");
    EXPECT_EQ(page->pendingCount(), pending - 1);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
    // With the foreign cursor gone nothing may lie beneath it, which shows that the hide had
    // already taken the page's own cursor off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AIBoxTest, RequestsUnansweredWhenThePageGoesAreFreedOnTheirAnswers)
{
    auto box = std::make_unique<CAIBox>();
    // Clearing the recorded calls leaves the new page's request as the one read in the list, so
    // asked[0] is certain to be it.
    CExportRecorder::ClearCalls();
    box->requestAIBoxSupport();
    const std::vector<ExportCall> asked = reads();
    ASSERT_EQ(asked.size(), 1u);
    auto *record = reinterpret_cast<NamedJsonRequest *>(intptr_t(asked[0].args.at(3)));
    ASSERT_TRUE(box->isPending(record));
    // The page is destroyed while its request is out. From here on `record` is valid only because
    // something else has taken it over.
    box.reset();

    // The library may still write the answer: the record and its answer
    // buffer stay alive, held by the facade, until the answer has gone round.
    ASSERT_EQ(facade->findChildren<CLiveRequestBook *>().size(), 1);
    // Three bytes, the two braces and the terminating null, are written as the library would write
    // them, into a buffer whose page has gone.
    std::memcpy(record->Answer, "{}", 3);
    Q_EMIT facade->deviceConfigUpdated(kLogin, -1, 362, reinterpret_cast<const char *>(record), int(sizeof *record), 1);
    QCoreApplication::processEvents();
    // processEvents does not carry out a deleteLater posted at the same event loop level, so the
    // deferred deletions are sent explicitly before the facade's children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(facade->findChildren<CLiveRequestBook *>().isEmpty());
}

TEST_F(AIBoxTest, DialogFieldsRoundTripThroughTheWidgets)
{
    CAIBoxConfigDlg dialog;
    EXPECT_TRUE(dialog.objectName().isEmpty());
    // The channel is passed counting from zero and shown counting from one, so 0 appears as "1".
    dialog.setDeviceInfo("10.0.0.1", "ONVIF", 80, 0, "root", "pw");
    EXPECT_EQ(dialog.channelEdit()->text(), "1");
    EXPECT_EQ(dialog.protocolBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    // An unknown protocol keeps the box's item; OK reads that item.
    dialog.setDeviceInfo("10.0.0.1", "RTSP", 80);
    EXPECT_EQ(dialog.protocolBox()->currentIndex(), 1);
    dialog.channelEdit()->clear();
    dialog.portEdit()->clear();
    dialog.OnOK();
    // An empty channel field reads as 0 and becomes -1 after the step back to counting from zero;
    // an empty port stays 0. The user name is "admin" because the second setDeviceInfo call left
    // out the name and its default replaced "root".
    EXPECT_EQ(dialog.channel(), -1);
    EXPECT_EQ(dialog.port(), 0);
    EXPECT_EQ(dialog.protocol(), "ONVIF");
    EXPECT_EQ(dialog.userName(), "admin");
    // Letters do not get in; Cancel keeps what was set.
    int pos = 0;
    QString typed = "4a";
    EXPECT_EQ(dialog.portEdit()->validator()->validate(typed, pos), QValidator::Invalid);
    dialog.setDeviceInfo("10.0.0.2", "NETIP", 34567, 4, "u", "p");
    dialog.channelEdit()->setText("9");
    dialog.OnCancel();
    // Had the edit been taken over, "9" would have given 8. Cancel leaves the 4 passed to
    // setDeviceInfo.
    EXPECT_EQ(dialog.channel(), 4);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    for (const char *name : { "comboBox_Algorithm", "checkBox_Start", "pushButton_Setting" })
        EXPECT_FALSE(dialog.findChild<QWidget *>(name)->isEnabled()) << name;
}

} // namespace

// Captions and protocol names longer than the given widths ("EditDevice",
// "All Networks") widen their column rather than be cut.
TEST_F(AIBoxTest, CaptionsAndProtocolNamesShowWhole)
{
    // Declared ahead of the box so that it exists when the box is built and is destroyed after it.
    CProgramFont font;
    CAIBox box;
    LayOutUnshown(&box);
    auto *protocol = box.findChild<QComboBox *>("comboBox_Protocol");
    ASSERT_NE(protocol, nullptr);
    EXPECT_GE(ComboTextRoom(protocol), WidestItemWidth(protocol));
    // The five buttons share one object name, so they are found together and told apart by their
    // captions.
    const QList<QPushButton *> buttons = box.findChildren<QPushButton *>("CommonToolButton");
    ASSERT_EQ(buttons.size(), 5);
    for (const QPushButton *button : buttons) {
        EXPECT_GE(ButtonTextRoom(button), button->fontMetrics().horizontalAdvance(button->text()))
            << qPrintable(button->text());
        // Widening has to apply to the whole column: a single button grown for a long caption
        // would differ from the first one.
        EXPECT_EQ(button->width(), buttons.first()->width()) << "one width for the column";
    }
}
