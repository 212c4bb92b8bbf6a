// The device edit dialog against the real library: its three uses, the
// vendor list and default ports, every check of a save by login type, the
// name editor, the arguments that reach the library, the refusals the
// library gives, the keys, and editing without losing what the dialog does
// not show.
#include "DialogTestSupport.h"
#include "devices/dialogs/CDeviceEditDlg.h"
#include "ui/CCapsLockTipsLineEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The size is that of the whole record field, so callers pass sizeof the member and not the length
// of the text.
QString Text(const char *field, size_t size)
{
    return RecordText::text(field, size);
}

// Each test gets its own dialog. A test opens it for adding or editing, fills widgets found by
// object name, saves, and then reads the record back through the facade, so both what the dialog
// shows and what the library stored are checked.
class DeviceEdit : public DeviceDialogTest
{
protected:
    // A method that returns a value cannot use ASSERT_NE, so a missing widget is recorded by name
    // and the null pointer still goes back to the caller.
    template <typename T = QLineEdit> T *Field(const char *name)
    {
        T *field = dlg->findChild<T *>(QLatin1String(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    // Tells whether the widget would be visible with the dialog on screen, so a row counts as
    // hidden when the dialog hid it, not because the dialog itself is closed.
    bool Shown(const char *name) { return Field<QWidget>(name)->isVisibleTo(dlg.get()); }
    // The result follows the order of this list, so expected lists must name their rows in the
    // same order.
    QStringList ShownRows()
    {
        QStringList rows;
        for (const char *name : { "DeviceName", "Group", "LoginType", "IPorDomain", "Port", "CloudID", "lineEditUUID",
                 "lineEditIPV6Address", "UserName", "Password", "comboBoxVendor", "comboBoxDeviceType",
                 "lineEditChannelNum" }) {
            if (Shown(name))
                rows << QLatin1String(name);
        }
        return rows;
    }

    // The dialog is hidden first because show() on a visible one does nothing, and the device and
    // login type are set before it loads its fields. Device -1 means adding. When a device is
    // edited its own login type wins: the UID and host name tests pass 0 here and see another
    // type.
    void Open(int device, int loginType = 0)
    {
        dlg->hide();
        dlg->setDeviceID(device);
        dlg->setLoginType(loginType);
        dlg->show();
    }
    // A type with no item gives index -1, which leaves the box without a selection.
    void SelectLoginType(int type)
    {
        QComboBox *box = Field<QComboBox>("LoginType");
        box->setCurrentIndex(box->findData(type));
    }
    void SelectVendor(const QString &text)
    {
        QComboBox *box = Field<QComboBox>("comboBoxVendor");
        box->setCurrentIndex(box->findText(text));
    }
    // Save And Continue; the toast it showed ("" when the device was saved).
    QString Save()
    {
        // Takes away a toast left by an earlier step, so that the text returned belongs to this
        // click.
        TakeToast();
        QTest::mouseClick(dlg->saveAndContinueButton(), Qt::LeftButton);
        return TakeToast();
    }
    // Goes past the dialog straight to the facade, to give a test an existing device. The port is
    // the one the dialog offers for its first vendor, so a device added here and one typed into
    // the dialog can clash by address alone. Callers take a result above 0 as the new device's ID.
    int AddByAddress(const QString &name, const QString &address, int vendor = 0, const QString &password = {})
    {
        return facade->addDevice(
            0, 0, address, 34567, QString(), QStringLiteral("admin"), password, name, vendor, 4, 1, 0);
    }
    Tesra_DeviceInfo Read(int device)
    {
        // Zeroed beforehand, so the fields hold no random bytes if the read fails.
        Tesra_DeviceInfo info {};
        EXPECT_EQ(facade->getDeviceInfo(device, &info), 1);
        return info;
    }
    // The device of the default group at that address; 0 when none.
    int DeviceAt(const QString &address)
    {
        for (const Tesra_DeviceInfo &device : facade->readGroupDevices(0)) {
            if (Text(device.Address, sizeof device.Address) == address)
                return device.DeviceID;
        }
        return 0;
    }
    // Runs the dialog modally; `during` acts on it inside the modal loop.
    int Exec(const std::function<void()> &during)
    {
        // Both timers are set before exec() because it blocks; the first fires once the modal loop
        // runs. The second ends a run that `during` did not close, after five seconds, with -1,
        // which is neither Accepted nor Rejected and so fails the caller's check instead of
        // hanging the test.
        QTimer::singleShot(0, dlg.get(), during);
        QTimer::singleShot(5000, dlg.get(), [this] { dlg->done(-1); });
        return dlg->exec();
    }

    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        dlg = std::make_unique<CDeviceEditDlg>();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture is torn down, in the reverse order of SetUp.
        // Left to the member's destructor, it would outlive that teardown.
        dlg.reset();
        DeviceDialogTest::TearDown();
    }

    std::unique_ptr<CDeviceEditDlg> dlg;
};

// The same dialog is opened in turn for adding by address, adding by cloud identifier and editing,
// so each opening must also undo the rows, title and echo mode of the one before.
TEST_F(DeviceEdit, ThreeUsesShowTheirRowsTitleAndButtons)
{
    Open(-1, 0);
    EXPECT_EQ(dlg->objectName(), "BoxDialog_CDeviceEditDlg");
    EXPECT_EQ(dlg->windowTitle(), "Add Device");
    EXPECT_EQ(ShownRows(),
        QStringList(
            { "DeviceName", "Group", "LoginType", "IPorDomain", "Port", "UserName", "Password", "comboBoxVendor" }));
    EXPECT_EQ(Field<QLabel>("labelAddr")->text(), "IP:");
    EXPECT_EQ(Field("Port")->text(), "34567");
    EXPECT_EQ(Field("UserName")->text(), "admin");
    EXPECT_EQ(Field("Password")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg->saveAndContinueButton()->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->acceptButton()->objectName(), "CommonToolButton");

    // Every show puts the password back into password echo.
    Field<CCapsLockTipsLineEdit>("Password")->eyeButton()->click();
    ASSERT_EQ(Field("Password")->echoMode(), QLineEdit::Normal);

    Open(-1, 2);
    EXPECT_EQ(Field("Password")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Field<CCapsLockTipsLineEdit>("Password")->eyeButton()->isChecked());
    EXPECT_EQ(ShownRows(),
        QStringList({ "DeviceName", "Group", "LoginType", "CloudID", "UserName", "Password", "comboBoxVendor" }));
    EXPECT_EQ(Field<QComboBox>("LoginType")->currentText(), CMainIni::getCloudName());
    EXPECT_EQ(Field<QLabel>("labelCloudID")->text(), CMainIni::getCloudName());

    const int door = AddByAddress("Door", "127.0.9.40");
    ASSERT_GT(door, 0);
    Open(door);
    EXPECT_EQ(dlg->windowTitle(), "Edit Device");
    EXPECT_FALSE(dlg->saveAndContinueButton()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(Field<QComboBox>("comboBoxVendor")->isEnabled());
    // An address device may still change its login type while being edited; the Onvif test expects
    // the same box to be locked.
    EXPECT_TRUE(Field<QComboBox>("LoginType")->isEnabled());
    EXPECT_EQ(Field("DeviceName")->text(), "Door");
    EXPECT_EQ(Field("IPorDomain")->text(), "127.0.9.40");

    // No device has this ID, so the load fails and the dialog reports it by a toast.
    Open(9999);
    EXPECT_EQ(TakeToast(), "Read Device Info Error!");
}

TEST_F(DeviceEdit, VendorListFollowsTheCapabilityAndOneItemHidesIt)
{
    Open(-1);
    QComboBox *vendors = Field<QComboBox>("comboBoxVendor");
    QStringList texts;
    for (int i = 0; i < vendors->count(); ++i)
        texts << vendors->itemText(i);
    EXPECT_EQ(texts, QStringList({ "Zelk", "HK", "DH", "Onvif" }));
    // One bit leaves a single vendor, and with nothing to choose the box and its label both go.
    dlg->setVendorCapability(0x01);
    EXPECT_EQ(vendors->count(), 1);
    EXPECT_FALSE(Shown("comboBoxVendor"));
    EXPECT_FALSE(Shown("labelVendor"));
    // Six bits are set here (0 to 3, 7 and 40) but four items are expected, so the list does not
    // simply grow with the bits. The cast is needed because shifting a 32-bit int by 40 is
    // undefined.
    dlg->setVendorCapability(0x8F | (qint64(1) << 40));
    EXPECT_EQ(vendors->count(), 4);
    EXPECT_TRUE(Shown("comboBoxVendor"));
}

TEST_F(DeviceEdit, VendorSetsItsPortAndOnvifItsTypeAndChannelRows)
{
    Open(-1);
    // Zelk comes last because the dialog already opens with its port. After DH the field holds
    // 37777, so 34567 can appear only if choosing the vendor sets it. Starting with Onvif likewise
    // makes the next case prove that its two rows are hidden again.
    const struct
    {
        const char *vendor;
        const char *port;
        bool onvifRows;
    } cases[]
        = { { "Onvif", "80", true }, { "HK", "8000", false }, { "DH", "37777", false }, { "Zelk", "34567", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vendor);
        SelectVendor(QString::fromLatin1(c.vendor));
        EXPECT_EQ(Field("Port")->text(), c.port);
        EXPECT_EQ(Shown("comboBoxDeviceType"), c.onvifRows);
        EXPECT_EQ(Shown("lineEditChannelNum"), c.onvifRows);
    }
    SelectVendor("Onvif");
    QComboBox *type = Field<QComboBox>("comboBoxDeviceType");
    // Reads the validator anew on each call, so it holds whether the dialog changes the range or
    // installs another validator. The cast relies on the field having a QIntValidator.
    auto top = [this] { return static_cast<const QIntValidator *>(Field("lineEditChannelNum")->validator())->top(); };
    EXPECT_EQ(type->currentText(), "IPC");
    EXPECT_EQ(top(), 1);
    type->setCurrentIndex(type->findText("DVR"));
    EXPECT_EQ(top(), 64);
    type->setCurrentIndex(type->findText("NVR"));
    EXPECT_EQ(top(), 64);
    type->setCurrentIndex(type->findText("IPC"));
    EXPECT_EQ(top(), 1);
}

TEST_F(DeviceEdit, AddressChecksByLoginType)
{
    Open(-1);
    const struct
    {
        int type;
        const char *field;
        const char *text;
        const char *toast;
        // The login type expected in the record, compared only when the save succeeds. A domain,
        // type 6, is stored as type 0, while IPv6 keeps its 5. The two domain cases sit on either
        // side of the shortest length: "ab" has two characters and is refused, "0.1" has three and
        // is saved.
        int storedType;
    } cases[] = {
        { 0, "IPorDomain", "", "Input IP!", 0 },
        { 0, "IPorDomain", "127.0.9", "IP format is incorrect !", 0 },
        { 0, "IPorDomain", "127.0.9.256", "IP format is incorrect !", 0 },
        { 0, "IPorDomain", "127.0.9.7", "", 0 },
        { 6, "IPorDomain", "ab", "The length of the domain name can not be less than 3!", 0 },
        { 6, "IPorDomain", "0.1", "", 0 },
        { 5, "lineEditIPV6Address", "", "Input ipv6 address!", 5 },
        { 5, "lineEditIPV6Address", "fe80::7", "", 5 },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // The counter rises for refused cases too, so a record found under this name can come only
        // from the present case.
        const QString name = QStringLiteral("Dev%1").arg(++n);
        SelectLoginType(c.type);
        Field("DeviceName")->setText(name);
        Field(c.field)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Save(), c.toast);
        const Tesra_DeviceInfo stored = DeviceNamed(name);
        if (*c.toast) {
            // ID 0 means that no record has the name. The form keeps its text so that the operator
            // can correct it.
            EXPECT_EQ(stored.DeviceID, 0);
            EXPECT_EQ(Field("DeviceName")->text(), name);
            continue;
        }
        ASSERT_GT(stored.DeviceID, 0);
        EXPECT_EQ(Text(stored.Address, sizeof stored.Address), c.text);
        EXPECT_EQ(stored.LoginType, c.storedType);
        // Saved: the dialog is ready for the next device.
        EXPECT_TRUE(Field("DeviceName")->text().isEmpty());
        EXPECT_TRUE(dlg->isVisible());
    }
    // The IPv6 field takes the address forms and a zone, nothing else.
    QLineEdit *ipv6 = Field("lineEditIPV6Address");
    ipv6->clear();
    // Typed keys pass through the validator one by one: after "fe80::1234" the 5 would make a
    // group of five digits and is dropped. The loop below uses setText, which does not reject
    // text, so it has to ask hasAcceptableInput instead.
    QTest::keyClicks(ipv6, "fe80::12345");
    EXPECT_EQ(ipv6->text(), "fe80::1234");
    for (const char *text : { "::1", "fe80::1%eth0", "::ffff:127.0.9.1", "1:2:3:4:5:6:7:8" }) {
        ipv6->setText(text);
        EXPECT_TRUE(ipv6->hasAcceptableInput()) << text;
    }
}

TEST_F(DeviceEdit, SerialsOfTenTwelveSixteenAndTwentyCharactersAdd)
{
    Open(-1, 2);
    // The refused length is last, since a refusal leaves the fields filled where a save clears the
    // name for the next device.
    for (int length : { 10, 12, 16, 20, 11 }) {
        SCOPED_TRACE(length);
        // Padded with sevens to the wanted length: for 10, "SN10" becomes "SN10777777". The length
        // inside the text keeps the serials apart, and the same text serves as the device name.
        const QString serial = QStringLiteral("SN%1").arg(length).leftJustified(length, QLatin1Char('7'));
        Field("DeviceName")->setText(serial);
        Field("CloudID")->setText(serial);
        if (length == 11) {
            EXPECT_EQ(Save(), "Wrong serial format!");
            EXPECT_EQ(Field("CloudID")->text(), serial);
            continue;
        }
        EXPECT_EQ(Save(), "");
        const Tesra_DeviceInfo info = DeviceNamed(serial);
        ASSERT_GT(info.DeviceID, 0);
        EXPECT_EQ(info.LoginType, 2);
        EXPECT_EQ(Text(info.CloudID, sizeof info.CloudID), serial);
        // The login type survives a save, so the next serial can be entered without choosing it
        // again.
        EXPECT_EQ(Field<QComboBox>("LoginType")->currentData().toInt(), 2);
    }
}

TEST_F(DeviceEdit, NameFollowsTheAddressUntilItIsEdited)
{
    Open(-1);
    QLineEdit *name = Field("DeviceName");
    QTest::keyClicks(Field("IPorDomain"), "127.0");
    EXPECT_EQ(name->text(), "127.0");
    // From here the name differs from the address, so the keys typed next must leave it alone.
    // Before this it followed the address key by key.
    name->setText("Cam");
    QTest::keyClicks(Field("IPorDomain"), ".9.1");
    EXPECT_EQ(name->text(), "Cam");
    EXPECT_EQ(Field("IPorDomain")->text(), "127.0.9.1");
}

TEST_F(DeviceEdit, TypedNameKeepsTheBlanksBetweenItsWordsAndLosesThoseAtItsEnds)
{
    const int gate = AddByAddress("Gate", "127.0.9.70");
    ASSERT_GT(gate, 0);
    // Each name goes in key by key; it is saved by "Save And Continue", by
    // Enter in the name field, or by "OK" on a device being edited.
    enum class Via { Continue, Enter, EditOk };
    const struct
    {
        const char *typed;
        const char *saved;
        Via via;
    } cases[] = {
        { "Front Door", "Front Door", Via::Continue },
        { "  Front Door  ", "Front Door", Via::Continue },
        { "Car Park 2 ", "Car Park 2", Via::Enter },
        { "Front Door  ", "Front Door", Via::EditOk },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const int device = c.via == Via::EditOk ? gate : -1;
        // The addresses run from .71 to .74, but the last is never typed, because the edited
        // device keeps its own .70.
        const QString address = QStringLiteral("127.0.9.%1").arg(71 + n++);
        QLineEdit *name = Field("DeviceName");
        // Selecting all first makes the keys replace the name of a device opened for editing. The
        // captures by reference are sound because the lambda runs within this pass of the loop,
        // either directly or inside Exec's modal loop.
        auto type = [&] {
            name->selectAll();
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            if (device == -1)
                QTest::keyClicks(Field("IPorDomain"), address);
        };
        Open(device);
        int stored = 0;
        if (c.via == Via::Continue) {
            type();
            EXPECT_EQ(Save(), "");
            stored = DeviceAt(address);
        } else if (c.via == Via::Enter) {
            // The modal run shows the dialog afresh, so the typing goes inside it.
            dlg->hide();
            EXPECT_EQ(Exec([&] {
                type();
                QTest::keyClick(name, Qt::Key_Return);
            }),
                QDialog::Accepted);
            EXPECT_EQ(TakeToast(), "");
            stored = DeviceAt(address);
        } else {
            type();
            QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
            EXPECT_EQ(TakeToast(), "");
            stored = device;
        }
        ASSERT_GT(stored, 0);
        // The record returned by Read is a temporary that lives to the end of this statement, long
        // enough for Text to read its name.
        EXPECT_EQ(Text(Read(stored).Name, sizeof(Tesra_DeviceInfo::Name)).toStdString(), c.saved);
        // Three of the four cases are saved as "Front Door", so a device left behind would make a
        // later one fail as a clash. The device being edited is kept, as its case needs it.
        if (stored != gate)
            EXPECT_GE(facade->removeDevice(stored), 0);
    }
}

TEST_F(DeviceEdit, NameRefusesNineCharactersAndPutsBackTheTextTypedBefore)
{
    Open(-1);
    dlg->activateWindow();
    // Focus events reach the field only in an active window, and the last step depends on the name
    // field losing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QLineEdit *name = Field("DeviceName");
    name->setFocus();
    // Blanks at the start go at once, one at the end stays while typing.
    QTest::keyClicks(name, "  ");
    EXPECT_EQ(name->text(), "");
    QTest::keyClicks(name, "Front ");
    EXPECT_EQ(name->text(), "Front ");
    // The characters are typed singly, so each must raise its own toast and be taken out again.
    // The blank after "Front" has to survive that, or "Door" would be joined to it below.
    for (const QChar c : QStringLiteral("?\\/*\"<>|'")) {
        SCOPED_TRACE(c.toLatin1());
        QTest::keyClicks(name, QString(c));
        EXPECT_EQ(TakeToast(), "Device name can't contains ?\\/*\"<>|'");
        EXPECT_EQ(name->text(), "Front ");
    }
    QTest::keyClicks(name, "Door");
    EXPECT_EQ(name->text(), "Front Door");
    // A blank typed before the first word goes at once; the cursor stays
    // at the start.
    QTest::keyClick(name, Qt::Key_Home);
    QTest::keyClicks(name, " ");
    EXPECT_EQ(name->text(), "Front Door");
    EXPECT_EQ(name->cursorPosition(), 0);
    // Leaving the field takes the name: the blank at its end goes.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " ");
    EXPECT_EQ(name->text(), "Front Door ");
    Field("IPorDomain")->setFocus();
    EXPECT_EQ(name->text(), "Front Door");
    EXPECT_EQ(TakeToast(), "");
}

TEST_F(DeviceEdit, TextsMustFitTheirRecordFields)
{
    Open(-1);
    Field("IPorDomain")->setText("127.0.9.9");
    // The longest name that fits: 63 one-byte characters, with the last byte of a 64-byte field
    // left for the terminator.
    Field("DeviceName")->setText(QString(63, QLatin1Char('n')));
    EXPECT_EQ(Save(), "");
    EXPECT_GT(DeviceNamed(QString(63, QLatin1Char('n'))).DeviceID, 0);

    // The limit counts bytes and not characters: this letter takes two bytes in UTF-8, so 32 of
    // them make 64, one too many. The user name below goes the same way, with 31 characters of
    // three bytes making 93.
    const QString wide(32, QChar(0xe9));
    Field("IPorDomain")->setText("127.0.9.10");
    Field("DeviceName")->setText(wide);
    // The field itself takes the long text whole; the refusal comes with the save.
    EXPECT_EQ(Field("DeviceName")->text(), wide);
    EXPECT_EQ(Save(), "Device name Maximum character limit is 64");
    // A password the record cannot hold whole is refused, not cut.
    Field("DeviceName")->setText("Wide");
    Field("Password")->setText(QString(64, QLatin1Char('p')));
    EXPECT_EQ(Save(), "Password Maximum character limit is 64");
    Field("UserName")->setText(QString(31, QChar(0x4e2d)));
    Field("Password")->setText("pw");
    EXPECT_EQ(Save(), "User name Maximum character limit is 64");
    EXPECT_EQ(DeviceNamed("Wide").DeviceID, 0);
    Field("UserName")->clear();
    EXPECT_EQ(Save(), "User name is Empty!");
    // The user name is still empty at this point, so the toast also shows that the device name is
    // checked before it.
    Field("DeviceName")->clear();
    EXPECT_EQ(Save(), "Device name is Empty!");
}

TEST_F(DeviceEdit, OnvifDevicesKeepTypeAndChannelCount)
{
    Open(-1);
    SelectVendor("Onvif");
    QComboBox *type = Field<QComboBox>("comboBoxDeviceType");
    // The type goes before the channel count, because under IPC the count may not exceed 1 and 8
    // would be out of range.
    type->setCurrentIndex(type->findText("DVR"));
    Field("lineEditChannelNum")->setText("8");
    Field("DeviceName")->setText("Onvif8");
    Field("IPorDomain")->setText("127.0.9.20");
    EXPECT_EQ(Save(), "");
    const Tesra_DeviceInfo onvif = DeviceNamed("Onvif8");
    EXPECT_EQ(onvif.Vendor, 1);
    // Nobody typed this port: it came with the choice of vendor.
    EXPECT_EQ(onvif.Port, 80);
    EXPECT_EQ(onvif.AnalogChan, 8);
    EXPECT_EQ(onvif.DeviceType, 0);

    // Opened for editing: the sum of channels and the type, which the
    // operator can still set (the vendor stays fixed).
    Open(onvif.DeviceID);
    EXPECT_EQ(Field("lineEditChannelNum")->text(), "8");
    EXPECT_EQ(type->currentText(), "DVR");
    EXPECT_FALSE(Field<QComboBox>("comboBoxVendor")->isEnabled());
    EXPECT_TRUE(type->isEnabled());
    EXPECT_TRUE(Field("lineEditChannelNum")->isEnabled());
    EXPECT_FALSE(Field<QComboBox>("LoginType")->isEnabled());
    type->setCurrentIndex(type->findText("NVR"));
    Field("lineEditChannelNum")->setText("4");
    TakeToast();
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "");
    const Tesra_DeviceInfo edited = Read(onvif.DeviceID);
    // The dialog shows a single number, the sum of both counts, so the sum is checked whichever of
    // the two holds the channels.
    EXPECT_EQ(edited.AnalogChan + edited.DigitalChan, 4);
    EXPECT_EQ(edited.DeviceType, 1);

    // Another vendor's device keeps both rows hidden.
    Open(-1);
    SelectVendor("DH");
    EXPECT_FALSE(Shown("lineEditChannelNum"));
}

TEST_F(DeviceEdit, ClashesAreDeviceIsExistOtherRefusalsTheirOwnText)
{
    ASSERT_GT(AddByAddress("Door", "127.0.9.40"), 0);
    Open(-1);
    // The first case repeats only the name and the second only the address, at the same default
    // port, so either match alone must be enough for a refusal.
    const struct
    {
        const char *name;
        const char *address;
    } clashes[] = { { "Door", "127.0.9.41" }, { "Gate", "127.0.9.40" } };
    for (const auto &c : clashes) {
        Field("DeviceName")->setText(c.name);
        Field("IPorDomain")->setText(c.address);
        EXPECT_EQ(Save(), "Device is exist!") << c.name;
        EXPECT_EQ(Field("IPorDomain")->text(), c.address);
    }
    // A user without the device-management right is refused for that reason.
    ASSERT_GT(facade->addUser("viewer", "pw", TESRA_RIGHT_MONITOR), 0);
    // Changes the user while the dialog stays open, so the next save is judged by the new user's
    // rights. Name and address are both unused, which leaves the missing right as the reason for
    // refusal.
    ASSERT_EQ(facade->userLogin("viewer", "pw", 0, nullptr), 1);
    Field("DeviceName")->setText("Yard");
    Field("IPorDomain")->setText("127.0.9.42");
    EXPECT_EQ(Save(), CGlobalLogic::errorText(TESRA_CLIENT_ERROR_NO_RIGHT));
}

TEST_F(DeviceEdit, TheThousandthDeviceIsTheLast)
{
    for (int i = 0; i < 1000; ++i) {
        // Fills the library directly. All devices share one address and differ by port, from 34567
        // to 35566, and by name, from D0 to D999, so none clashes with another.
        ASSERT_GT(Tesra_Client_AddDeviceByIP("127.0.9.1", 34567 + i, "admin", "", 0,
                      QByteArray("D").append(QByteArray::number(i)).constData(), 0, 1, 2, 0),
            0)
            << i;
    }
    Open(-1);
    // Name and address are both new, so the number of devices is what stops this save.
    Field("DeviceName")->setText("One more");
    Field("IPorDomain")->setText("127.0.9.2");
    EXPECT_EQ(Save(), "The number of devices cannot exceed 1000");
}

TEST_F(DeviceEdit, EnterSavesLikeOkEscapeDoesNothing)
{
    Open(-1);
    dlg->hide();
    const int result = Exec([this] {
        Field("DeviceName")->setText("Keys");
        Field("IPorDomain")->setText("127.0.9.50");
        // Escape goes first: had it closed the dialog, the visibility check would fail and Return
        // would have nothing left to save.
        QTest::keyClick(Field("DeviceName"), Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
        QTest::keyClick(Field("DeviceName"), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_GT(DeviceNamed("Keys").DeviceID, 0);

    // A refused save keeps the dialog open; Cancel closes it.
    const int cancelled = Exec([this] {
        Field("DeviceName")->clear();
        // This is the keypad's Enter, where the run above used Return; both must start a save.
        QTest::keyClick(Field("DeviceName"), Qt::Key_Enter);
        EXPECT_EQ(TakeToast(), "Device name is Empty!");
        EXPECT_TRUE(dlg->isVisible());
        // Needed to end the modal loop, since the refused save left it running; without it the
        // timer in Exec would end the run with -1.
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
}

TEST_F(DeviceEdit, EditingSavesWithResultZeroAndKeepsWhatItDoesNotShow)
{
    // The letter outside ASCII shows whether the password comes through loading and saving
    // unchanged.
    const QString password = QStringLiteral("p\u00e4sswort");
    const int door = AddByAddress("Door", "127.0.9.40", 0, password);
    ASSERT_GT(door, 0);
    ASSERT_GT(AddByAddress("Gate", "127.0.9.41"), 0);
    Open(door);
    dlg->hide();
    // Accepted with nothing changed, so the device's own name and address must not count as a
    // clash with itself.
    EXPECT_EQ(Exec([this] { QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton); }), QDialog::Accepted);
    Tesra_DeviceInfo info = Read(door);
    EXPECT_EQ(Text(info.Password, sizeof info.Password), password);
    EXPECT_EQ(Text(info.Name, sizeof info.Name), "Door");
    EXPECT_EQ(info.LoginType, 0);

    // Another device's name is refused and the dialog stays open.
    Open(door);
    Field("DeviceName")->setText("Gate");
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Device is exist!");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Text(Read(door).Name, sizeof info.Name), "Door");

    // A vendor that has no item in the list stays the device's vendor.
    const int other = AddByAddress("Other", "127.0.9.43", 8);
    ASSERT_GT(other, 0);
    Open(other);
    Field("Port")->setText("4000");
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "");
    EXPECT_EQ(Read(other).Vendor, 8);
    EXPECT_EQ(Read(other).Port, 4000);
}

TEST_F(DeviceEdit, HostNameOpensAsDomainAndIsStoredByAddress)
{
    // Three number groups are not a full IPv4 address, so although the record has login type 0 the
    // dialog opens it as a domain, type 6. Saving stores 0 again: the domain type is worked out
    // from the address and is not kept in the record.
    const int host = AddByAddress("Host", "0.1.2");
    ASSERT_GT(host, 0);
    Open(host);
    EXPECT_EQ(Field<QLabel>("labelAddr")->text(), "Domain:");
    EXPECT_EQ(Field<QComboBox>("LoginType")->currentData().toInt(), 6);
    Field("IPorDomain")->setText("0.1.3");
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "");
    const Tesra_DeviceInfo info = Read(host);
    EXPECT_EQ(info.LoginType, 0);
    EXPECT_EQ(Text(info.Address, sizeof info.Address), "0.1.3");
}

TEST_F(DeviceEdit, UidDeviceKeepsItsTypeAndSavesItsUid)
{
    // The second argument is the login type, 4 for a UID device. The UID travels in the cloud
    // identifier's place, which is why it is read back from CloudID below.
    const int uid = facade->addDevice(0, 4, QString(), 0, "UID123", "admin", "", "Uid", 0, 1, 2, 0);
    ASSERT_GT(uid, 0);
    Open(uid);
    EXPECT_EQ(ShownRows(),
        QStringList({ "DeviceName", "Group", "LoginType", "lineEditUUID", "UserName", "Password", "comboBoxVendor" }));
    EXPECT_EQ(Field("lineEditUUID")->text(), "UID123");
    Field("lineEditUUID")->clear();
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Input UUID!");
    Field("lineEditUUID")->setText("UID999");
    QTest::mouseClick(dlg->acceptButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "");
    const Tesra_DeviceInfo info = Read(uid);
    EXPECT_EQ(info.LoginType, 4);
    EXPECT_EQ(Text(info.CloudID, sizeof info.CloudID), "UID999");

    // Adding again afterwards shows the address rows of the chosen type.
    Open(-1, 0);
    EXPECT_TRUE(Shown("IPorDomain"));
    EXPECT_TRUE(Shown("Port"));
    EXPECT_FALSE(Shown("lineEditUUID"));
}

} // namespace
