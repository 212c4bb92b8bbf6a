// The device tables' delegates against the real library: the group combo,
// the name editor and the IP editor with its validator, placement and
// refusals. The IP change that succeeds is driven on the simulator
// (ModifyIPDevsimTest).
#include "core/FacadeTestSupport.h"
#include "devices/manager/CIpv4Validator.h"
#include "devices/manager/CItemCBGroupDelegate.h"
#include "devices/manager/CItemModifyIPDelegate.h"
#include "devices/manager/CModifyIPWidget.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CItemDeviceNameDelegate.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The base fixture supplies the running facade and the temporary home. This class adds an admin
// login and a page holding one table over an 8 by 6 model. Most tests call the delegate's methods
// in the order a view would: createEditor, setEditorData, then setModelData or
// updateEditorGeometry.
class DelegatesTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // The file is written and closed before FacadeTest::SetUp() runs, so whatever the base
        // set-up starts finds the complete settings.
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[GUI]\nCustomZoom=true\nZoomMultiple=0\n[Local]\nlanguage=English\n"
            + home.Silent().ConfigText().toUtf8());
        config.close();
        FacadeTest::SetUp();
        // The message box is a single shared instance. Dropping it here and again in TearDown
        // keeps a text left by one test from being read by Toast() in another.
        FancyMessageBox::destroyInstance();
        logInAdmin();
        page = std::make_unique<QWidget>();
        page->resize(900, 500);
        view = new QTableView(page.get());
        // The table is offset by 20 and 40 within the page, so viewport and page coordinates
        // differ and a position given in the wrong system shows up as a mismatch.
        view->setGeometry(20, 40, 860, 400);
        view->setModel(&model);
        model.setColumnCount(6);
        model.setRowCount(8);
    }
    void TearDown() override
    {
        // Deleting the page also deletes the table, its child, so view dangles from here on. The
        // model is a member and outlives both.
        page.reset();
        FancyMessageBox::destroyInstance();
        FacadeTest::TearDown();
    }

    static QString Toast() { return FancyMessageBox::instance()->text(); }

    QStyleOptionViewItem Option(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        // visualRect() answers in viewport coordinates, which is also what a view puts into the
        // option it hands to a delegate.
        option.rect = view->visualRect(index);
        return option;
    }

    // A searched-devices row as the models fill it: roles on the address cell.
    QModelIndex SearchedRow(int row)
    {
        auto *cell = new QStandardItem(QStringLiteral("192.168.1.10:34567"));
        cell->setData(QStringLiteral("192.168.1.10"), CItemModifyIPDelegate::AddressRole);
        cell->setData(34567, CItemModifyIPDelegate::PortRole);
        cell->setData(QStringLiteral("SN1"), CItemModifyIPDelegate::SerialRole);
        cell->setData(QStringLiteral("00:11:22:33:44:55"), CItemModifyIPDelegate::MacRole);
        cell->setData(QStringLiteral("255.255.255.0"), CItemModifyIPDelegate::MaskRole);
        cell->setData(QStringLiteral("192.168.1.1"), CItemModifyIPDelegate::GatewayRole);
        // The model takes ownership of the cell and deletes any item it replaces. The index is
        // read only afterwards, because an item outside a model has no valid index.
        model.setItem(row, 3, cell);
        return cell->index();
    }

    QStandardItemModel model;
    std::unique_ptr<QWidget> page;
    QTableView *view = nullptr;
};

TEST_F(DelegatesTest, GroupComboListsTheGroupsAndWritesTheChoice)
{
    CItemCBGroupDelegate delegate(page.get());
    const QModelIndex cell = model.index(2, 4);
    {
        // The editor has two owners, the viewport as parent and the unique_ptr. That works because
        // a widget deleted first removes itself from its parent. The scope ends this editor before
        // the group list changes.
        std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->parent(), view->viewport());
        ASSERT_EQ(combo->count(), 1) << "a client with only the default group";
        EXPECT_EQ(combo->itemText(0), "Default Group");
        EXPECT_EQ(combo->itemData(0).toInt(), 0);
    }

    // The group is added between two editors: the second one, freshly created, lists it beside the
    // default group, so its count rises from 1 to 2.
    const int yard = facade->addGroup(QStringLiteral("Yard"));
    ASSERT_GT(yard, 0);
    std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
    auto *combo = static_cast<QComboBox *>(editor.get());
    ASSERT_EQ(combo->count(), 2);

    model.setData(cell, QStringLiteral("Yard"));
    delegate.setEditorData(combo, cell);
    EXPECT_EQ(combo->currentText(), "Yard");
    model.setData(cell, QStringLiteral("yard"));
    delegate.setEditorData(combo, cell);
    EXPECT_EQ(combo->currentIndex(), -1) << "names match case-sensitively";
    // Committing with nothing selected replaces the unmatched name by an empty text, and the id
    // role then reads 0, the number the default group carries.
    delegate.setModelData(combo, &model, cell);
    EXPECT_EQ(cell.data().toString(), "");
    EXPECT_EQ(cell.data(CItemCBGroupDelegate::GroupIdRole).toInt(), 0);

    // The entry is found by the group id stored as its item data, so the check does not depend on
    // where the combo places the group.
    combo->setCurrentIndex(combo->findData(yard));
    delegate.setModelData(combo, &model, cell);
    EXPECT_EQ(cell.data().toString(), "Yard");
    EXPECT_EQ(cell.data(CItemCBGroupDelegate::GroupIdRole).toInt(), yard);

    delegate.updateEditorGeometry(combo, Option(cell), cell);
    // The combo is a child of the viewport, so the cell's rectangle can be used as its geometry
    // without any mapping.
    EXPECT_EQ(combo->geometry(), view->visualRect(cell));
}

TEST_F(DelegatesTest, NameEditorShowsItsRowAsPlaceholderAndWritesTheText)
{
    CItemDeviceNameDelegate delegate(page.get());
    const QModelIndex cell = model.index(5, 1);
    model.setData(cell, QStringLiteral("Gate"));
    std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(edit, nullptr);
    // The placeholder is the row number counted from zero: the cell is at row 5, column 1, and the
    // text is 5, not 6.
    EXPECT_EQ(edit->placeholderText(), "5");
    delegate.setEditorData(edit, cell);
    EXPECT_EQ(edit->text(), "Gate");
    edit->setText(QStringLiteral("Yard gate"));
    delegate.setModelData(edit, &model, cell);
    EXPECT_EQ(cell.data().toString(), "Yard gate");
}

TEST_F(DelegatesTest, IpEditorIsFilledFromTheRowOverThePage)
{
    CItemModifyIPDelegate delegate(page.get());
    const QModelIndex cell = SearchedRow(4);
    std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
    auto *widget = qobject_cast<CModifyIPWidget *>(editor.get());
    ASSERT_NE(widget, nullptr);
    // The viewport was passed as parent, yet the editor belongs to the page given to the
    // delegate's constructor. Its position must therefore be in page coordinates.
    EXPECT_EQ(widget->parent(), page.get()) << "not clipped by the table";
    EXPECT_EQ(widget->objectName(), "ItemDelegateWidget");
    EXPECT_EQ(widget->size(), QSize(170, 160));
    EXPECT_EQ(widget->toolButtonOK()->objectName(), "CommonToolButton");

    // The fields come from the roles of the cell, not from its display text, which joins address
    // and port. The id text is the serial, an underscore and the MAC. The row carries no user or
    // password, so the editor shows admin and an empty password.
    delegate.setEditorData(widget, cell);
    EXPECT_EQ(widget->ip(), "192.168.1.10");
    EXPECT_EQ(widget->lineEditPort()->text(), "34567");
    EXPECT_EQ(widget->subMask(), "255.255.255.0");
    EXPECT_EQ(widget->gateway(), "192.168.1.1");
    EXPECT_EQ(widget->deviceIdText(), "SN1_00:11:22:33:44:55");
    EXPECT_EQ(widget->row(), 4);
    EXPECT_EQ(widget->userName(), "admin");
    EXPECT_EQ(widget->password(), "");
    EXPECT_EQ(widget->lineEditPassword()->echoMode(), QLineEdit::Password);
    widget->lineEditPassword()->eyeButton()->click();
    EXPECT_EQ(widget->lineEditPassword()->echoMode(), QLineEdit::Normal);

    // setModelData leaves the row alone: results come through ipSaved.
    widget->setIP(QStringLiteral("10.0.0.9"));
    delegate.setModelData(widget, &model, cell);
    EXPECT_EQ(cell.data(CItemModifyIPDelegate::AddressRole).toString(), "192.168.1.10");
}

TEST_F(DelegatesTest, IpEditorIsCentredOverCellsOfAnyWidth)
{
    CItemModifyIPDelegate delegate(page.get());
    const QModelIndex cell = SearchedRow(1);
    std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
    // Half the width difference is taken off the left edge, with integer division truncating
    // toward zero. A cell 90 wide gives 300 - 40 = 260 and one 260 wide gives 300 + 45 = 345.
    // Widths 169 and 171 both leave 300, since 1 / 2 and -1 / 2 are 0.
    for (int width : { 90, 169, 170, 171, 260 }) {
        QStyleOptionViewItem option;
        option.rect = QRect(300, 60, width, 30);
        // This option is made by hand and names no widget, so its rectangle is expected to be used
        // as it is. The next test covers an option filled in by the view, where the position has
        // to be mapped.
        delegate.updateEditorGeometry(editor.get(), option, cell);
        EXPECT_EQ(editor->pos(), QPoint(300 - (170 - width) / 2, 60)) << width;
        EXPECT_EQ(editor->size(), QSize(170, 160)) << "its fixed size prevails";
    }
}

TEST_F(DelegatesTest, IpEditorOpenedByTheViewLiesOverItsCellInThePage)
{
    CItemModifyIPDelegate delegate(page.get());
    // The view does not take ownership of the delegate. It is a local that ends with the test,
    // before TearDown deletes the table.
    view->setItemDelegateForColumn(3, &delegate);
    view->setColumnWidth(3, 120);
    const QModelIndex cell = SearchedRow(3);
    page->show();
    view->edit(cell);
    // The editor is looked up below the page because the view returns no pointer to it.
    auto *editor = page->findChild<CModifyIPWidget *>();
    ASSERT_NE(editor, nullptr);
    // The cell's corner is mapped from the viewport to the page, which adds the table's offset,
    // frame and headers. With a column 120 wide the editor then starts 25 pixels left of the cell.
    const QRect inPage(
        view->viewport()->mapTo(page.get(), view->visualRect(cell).topLeft()), view->visualRect(cell).size());
    EXPECT_EQ(editor->y(), inPage.top());
    EXPECT_EQ(editor->x(), inPage.left() - (170 - 120) / 2);
}

TEST_F(DelegatesTest, RefusedIpChangeShowsTheErrorAloneAndKeepsTheFields)
{
    CItemModifyIPDelegate delegate(page.get());
    const QModelIndex cell = SearchedRow(2);
    std::unique_ptr<QWidget> editor(delegate.createEditor(view->viewport(), Option(cell), cell));
    auto *widget = static_cast<CModifyIPWidget *>(editor.get());
    delegate.setEditorData(widget, cell);
    // A spy records only signals emitted after it is made, so it must exist before the button is
    // clicked.
    QSignalSpy saved(&delegate, &CItemModifyIPDelegate::ipSaved);
    widget->setIP(QStringLiteral("192.168.1.77"));

    // No search found SN1 here: the library refuses.
    widget->toolButtonOK()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_NE(Toast(), "Success!");
    // The comparison is exact, so a prefix or any extra words around the library's error text
    // would fail here. The typed address stays in the editor and can be corrected and sent again.
    EXPECT_EQ(Toast(), CGlobalLogic::errorText(0));
    EXPECT_EQ(widget->ip(), "192.168.1.77");
}

TEST_F(DelegatesTest, AddressFieldsTakeOnlyCompleteAddressesOfDecimalParts)
{
    CIpv4Validator validator;
    const struct
    {
        const char *text;
        QValidator::State state;
    } cases[] = {
        { "192.168.1.10", QValidator::Acceptable },
        { "010.001.000.255", QValidator::Acceptable },
        { "192.168.  1. 10", QValidator::Acceptable },
        { "192.168.1", QValidator::Intermediate },
        { "192.168..10", QValidator::Intermediate },
        { "   .   .   .   ", QValidator::Intermediate },
        { "256.1.1.1", QValidator::Invalid },
        { "1.2.3.4.5", QValidator::Invalid },
        { "1.2.x.4", QValidator::Invalid },
        { "1.2.3.1000", QValidator::Invalid },
    };
    for (const auto &c : cases) {
        // validate() takes the text and the cursor position by non-const reference, so each case
        // needs variables of its own.
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
    }

    CModifyIPWidget widget(page.get());
    QLineEdit *edit = widget.lineEditGateway();
    EXPECT_EQ(edit->inputMask(), "000.000.000.000");
    edit->setText(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(edit->text(), "10.1.2.3");
    EXPECT_TRUE(edit->hasAcceptableInput());
    // The mask still supplies the third dot, but the fourth part stays blank. The validator rates
    // that Intermediate, which a line edit does not count as acceptable input.
    edit->setText(QStringLiteral("10.1.2"));
    EXPECT_FALSE(edit->hasAcceptableInput());
    edit->clear();
    edit->setFocus();
    // The digits 3 and 30 pass, but the next 0 would make 300, so that key is dropped. The three
    // dots in the result come from the input mask.
    QTest::keyClicks(edit, QStringLiteral("300"));
    EXPECT_EQ(edit->text(), "30...") << "a part above 255 is refused as it is typed";
}

} // namespace
