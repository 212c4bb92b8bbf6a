// The TV-wall page and its scheme name dialog, offscreen against the
// recording stand-in: schemes created, saved and removed through the
// buttons, the file they land in, the device menu, the decoder screen's
// opening, reuse and return after a close event.
#include "TvWallTestSupport.h"

#include "tvwall/CDecCofingPanel.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"
#include "ui/CMessageBox.h"
#include "ui/CMyFilterTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItem>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// Drives the wall page through its buttons, menus and scene signals, and checks the scheme list,
// the edit state and the XML file it writes. Modal dialogs and menus block the call that opens
// them, so each test arms a WhenShown callback first and then triggers the action. Tests that need
// existing schemes write the file before they build the page. A second fixture below reuses this
// one for the scheme name dialog.
class TvWallPanelTest : public TvWallTest
{
protected:
    // The page must go before the base fixture is torn down. Left to the member's own destructor
    // it would outlive that, because members are destroyed only after TearDown has run.
    void TearDown() override
    {
        panel.reset();
        TvWallTest::TearDown();
    }

    // Builds the page but does not show it; tests that need layout or visible children call show
    // themselves. The fixture keeps ownership, and a second call replaces the earlier page.
    CDecCofingPanel *makePanel()
    {
        panel = std::make_unique<CDecCofingPanel>();
        panel->resize(1000, 700);
        return panel.get();
    }

    // The visible buttons, by text, in bar order.
    QStringList visibleButtons() const
    {
        QStringList shown;
        for (QToolButton *b :
            { panel->newButton(), panel->modifyButton(), panel->deleteButton(), panel->saveButton() }) {
            // isVisible would be false for every button while the page itself is not shown;
            // isHidden reports only the button's own state.
            if (!b->isHidden())
                shown << b->text();
        }
        return shown;
    }

    // Presses New and accepts the proposed name (or `name`); the proposal is noted.
    void newScheme(const QString &name = QString())
    {
        // Armed before the click, because the click returns only once the dialog has been
        // answered. The name is captured by value since the callback runs later.
        WhenShown<CInputDialog>([this, name](CInputDialog *dialog) {
            proposed = dialog->lineEdit()->text();
            // Only a null string keeps the proposal; an empty but non-null name would be typed
            // into the field.
            if (!name.isNull())
                dialog->lineEdit()->setText(name);
            dialog->okButton()->click();
        });
        panel->newButton()->click();
    }

    // A missing or unreadable file gives an empty array, just like an empty one. A check that some
    // text is absent therefore needs another check that something was read.
    QByteArray schemeFile() const
    {
        QFile f(panel->schemeFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes to the user's folder directly, as there is no page yet to ask for the path. The file
    // is flushed and closed when f goes out of scope.
    void writeSchemes(const QByteArray &xml)
    {
        QDir().mkpath(userFolder());
        QFile f(userFolder() + QStringLiteral("/DecoderXml.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }

    std::unique_ptr<CDecCofingPanel> panel;
    QString proposed;
};

// The second scheme is the used one and holds tiles for devices 7 and 8; the first is empty. With
// both numbered names taken, the next proposal has to be "New Scheme 3".
const QByteArray kTwoSchemes = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PPRPROGRAM>"
                               "<PROGRAM id=\"1\" name=\"New Scheme 1\" used=\"0\" />"
                               "<PROGRAM id=\"2\" name=\"New Scheme 2\" used=\"1\">"
                               "<WND devID=\"7\" name=\"Dec7\" left=\"10\" top=\"10\" right=\"109\" bottom=\"89\" />"
                               "<WND devID=\"8\" name=\"Dec8\" left=\"300\" top=\"10\" right=\"399\" bottom=\"89\" />"
                               "</PROGRAM><GLOBAL index=\"3\" /></PPRPROGRAM>";

TEST_F(TvWallPanelTest, FirstUseOffersOnlyNewAndANewSchemeIsAnEmptyEditableWall)
{
    makePanel();
    EXPECT_EQ(panel->objectName(), QStringLiteral("MainWidget_CDecCofingPanel"));
    EXPECT_EQ(panel->schemeFilePath(), userFolder() + QStringLiteral("/DecoderXml.xml"));
    EXPECT_TRUE(QDir(userFolder()).exists()) << "the user's folder is made when missing";
    // No scheme file exists yet, so there is nothing to modify, delete or save.
    EXPECT_EQ(visibleButtons(), QStringList { QStringLiteral("New") });
    EXPECT_EQ(panel->schemeList()->count(), 0);

    newScheme();
    EXPECT_EQ(proposed, QStringLiteral("New Scheme 1"));
    ASSERT_EQ(panel->schemeList()->count(), 1);
    EXPECT_EQ(panel->schemeList()->currentText(), QStringLiteral("New Scheme 1"));
    ASSERT_NE(panel->currentProgram(), nullptr);
    EXPECT_TRUE(panel->currentProgram()->windows.empty());
    EXPECT_TRUE(panel->isEditing());
    EXPECT_TRUE(panel->scene()->editMode());
    // While editing, save replaces the other three buttons, so no other scheme can be started,
    // changed or deleted through the bar.
    EXPECT_EQ(visibleButtons(), QStringList { QStringLiteral("save") });
    EXPECT_FALSE(QFile::exists(panel->schemeFilePath())) << "a new scheme is not written before save";

    panel->saveButton()->click();
    EXPECT_FALSE(panel->isEditing());
    // The extra parentheses keep the commas of the list from being read as separate macro
    // arguments.
    EXPECT_EQ(
        visibleButtons(), (QStringList { QStringLiteral("New"), QStringLiteral("Modify"), QStringLiteral("Delete") }));
    EXPECT_TRUE(schemeFile().contains("name=\"New Scheme 1\""));
}

TEST_F(TvWallPanelTest, LoadsTheUsedSchemeAndProposesTheNextFreeName)
{
    writeSchemes(kTwoSchemes);
    makePanel();
    ASSERT_EQ(panel->schemeList()->count(), 2);
    EXPECT_EQ(panel->schemeList()->currentText(), QStringLiteral("New Scheme 2"));
    ASSERT_NE(panel->currentProgram(), nullptr);
    // The id, not the position in the list, tells which scheme is current; scheme 1 comes first in
    // the file.
    EXPECT_EQ(panel->currentProgram()->id, 2);
    EXPECT_NE(panel->scene()->tile(7), nullptr);
    EXPECT_FALSE(panel->isEditing());

    // A cancelled name dialog changes nothing.
    WhenShown<CInputDialog>([this](CInputDialog *dialog) {
        proposed = dialog->lineEdit()->text();
        dialog->cancelButton()->click();
    });
    panel->newButton()->click();
    EXPECT_EQ(proposed, QStringLiteral("New Scheme 3"));
    EXPECT_EQ(panel->schemeList()->count(), 2);
    EXPECT_FALSE(panel->isEditing());
}

TEST_F(TvWallPanelTest, ASecondUnsavedNewAsksAndOkWritesBoth)
{
    makePanel();
    newScheme();
    QString question;
    WhenShown<CInputDialog>([&](CInputDialog *dialog) {
        // Armed inside the outer callback, because the question appears while OK of the name
        // dialog is being handled. Armed later, nothing would answer it and the test would hang.
        WhenShown<CMessageBox>([&](CMessageBox *box) {
            question = box->text();
            box->buttons().at(0)->click(); // "OK"
        });
        dialog->okButton()->click();
    });
    panel->newButton()->click();
    EXPECT_EQ(question, QStringLiteral("Current Scheme has not been saved, do you want to save it or not?"));
    // The save button is never pressed here; answering the question has to write both schemes.
    const QByteArray file = schemeFile();
    EXPECT_TRUE(file.contains("name=\"New Scheme 1\"")) << file.toStdString();
    EXPECT_TRUE(file.contains("name=\"New Scheme 2\"")) << file.toStdString();
    EXPECT_EQ(panel->schemeList()->currentText(), QStringLiteral("New Scheme 2"));
    // The question cleared the new-scheme flag: the second shows for viewing.
    EXPECT_FALSE(panel->isEditing());
    EXPECT_EQ(
        visibleButtons(), (QStringList { QStringLiteral("New"), QStringLiteral("Modify"), QStringLiteral("Delete") }));
}

TEST_F(TvWallPanelTest, DeletingTheOnlySchemeLeavesOnlyNewAndAnEmptyFile)
{
    makePanel();
    newScheme(QStringLiteral("Hall"));
    panel->saveButton()->click();
    ASSERT_TRUE(schemeFile().contains("Hall"));

    // Deleting writes the file by itself, with no save afterwards.
    panel->deleteButton()->click();
    EXPECT_EQ(panel->schemeList()->count(), 0);
    EXPECT_EQ(panel->currentProgram(), nullptr);
    EXPECT_EQ(visibleButtons(), QStringList { QStringLiteral("New") });
    const QByteArray file = schemeFile();
    // Shows that the file was really read, so that the absence checked next means something.
    EXPECT_TRUE(file.contains("PPRPROGRAM")) << file.toStdString();
    // The opening bracket matters: the root element "<PPRPROGRAM" contains "PROGRAM" but not
    // "<PROGRAM".
    EXPECT_FALSE(file.contains("<PROGRAM")) << file.toStdString();
}

TEST_F(TvWallPanelTest, AFailedSaveShowsAToastAndKeepsEditMode)
{
    makePanel();
    // A folder in the file's place: the scheme file cannot be written.
    ASSERT_TRUE(QDir().mkpath(panel->schemeFilePath()));
    newScheme();
    ASSERT_TRUE(panel->isEditing());
    panel->saveButton()->click();
    // The failure must leave everything as it was, still modified and still in edit mode, so that
    // the operator can try again without losing the scheme.
    EXPECT_EQ(toast(), QStringLiteral("Save scheme failed!"));
    EXPECT_TRUE(panel->isEditing());
    EXPECT_TRUE(panel->isModified());
    EXPECT_TRUE(panel->scene()->editMode());
    EXPECT_EQ(visibleButtons(), QStringList { QStringLiteral("save") });

    // Once the file can be written the same save goes through.
    ASSERT_TRUE(QDir(panel->schemeFilePath()).removeRecursively());
    // No new edit is made between the two attempts: the scheme kept in memory is what gets
    // written.
    panel->saveButton()->click();
    EXPECT_FALSE(panel->isEditing());
    EXPECT_TRUE(schemeFile().contains("New Scheme 1"));
}

TEST_F(TvWallPanelTest, DeviceMenuOffersDeleteOnlyOnATileInEditMode)
{
    writeSchemes(kTwoSchemes);
    makePanel();
    // The caller owns the menu that createDeviceMenu returns, so each call frees it again. Text
    // and action number are joined, as in "Delete=2", so one comparison covers both.
    const auto texts = [this](int withDelete) {
        std::unique_ptr<QMenu> menu(panel->createDeviceMenu(7, withDelete));
        QStringList shown;
        for (QAction *a : menu->actions())
            shown << QStringLiteral("%1=%2").arg(a->text()).arg(a->data().toInt());
        return shown;
    };
    // All four combinations of the two flags: Delete appears only when the page is being edited
    // and the caller asks for it.
    struct Case
    {
        bool editing;
        int withDelete;
        QStringList expected;
    } cases[] = {
        { false, 1, { "Preview=0" } },
        { true, 1, { "Preview=0", "Delete=2" } },
        { false, 0, { "Preview=0" } },
        { true, 0, { "Preview=0" } },
    };
    for (const Case &c : cases) {
        panel->onModify(c.editing);
        EXPECT_EQ(texts(c.withDelete), c.expected) << c.editing << " " << c.withDelete;
    }

    // "Delete" of a tile's menu removes the tile and its entry of the scheme.
    panel->onModify(true);
    // Delete is the last action only in edit mode; otherwise last() would be Preview. The menu is
    // closed by hand because trigger() does not end its loop.
    WhenShown<QMenu>([](QMenu *menu) {
        menu->actions().last()->trigger();
        menu->close();
    });
    panel->onShowDecRightMenu(7);
    EXPECT_EQ(panel->scene()->tile(7), nullptr);
    // Fatal on purpose: front() on an empty list would be undefined.
    ASSERT_EQ(panel->currentProgram()->windows.size(), 1u);
    EXPECT_EQ(panel->currentProgram()->windows.front()->devID, 8);
}

TEST_F(TvWallPanelTest, ARightClickOnADecoderOfTheListOffersOnlyPreview)
{
    QStandardItemModel *decoders = models->model(2);
    auto *decoder = new QStandardItem(QStringLiteral("Hall decoder"));
    decoder->setData(qlonglong(7), CModelManager::RoleId);
    // The type is what tells the two rows apart: 3 gets a menu, 0 does not.
    decoder->setData(3, CModelManager::RoleDeviceType);
    auto *other = new QStandardItem(QStringLiteral("Not a decoder"));
    other->setData(qlonglong(8), CModelManager::RoleId);
    other->setData(0, CModelManager::RoleDeviceType);
    decoders->appendRow(decoder);
    decoders->appendRow(other);
    makePanel();
    panel->show();
    // Edit mode is on, so a missing Delete comes from the list and not from the page's state.
    panel->onModify(true);
    // The rows need a finished layout before visualRect can give usable positions.
    QApplication::processEvents();
    QTreeView *tree = panel->decoderTree();
    const auto rightClick = [tree](int row) {
        // The index is taken from the tree's own model, which need not be the source model the
        // rows were added to.
        const QPoint at = tree->visualRect(tree->model()->index(row, 0)).center();
        // Only the release is sent, so the menu has to open on the release of the right button.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)),
            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    };
    QStringList shown;
    QTimer *watch = WhenShown<QMenu>([&shown](QMenu *menu) {
        for (QAction *a : menu->actions())
            shown << a->text();
        menu->close();
    });
    rightClick(0);
    EXPECT_EQ(shown, QStringList { QStringLiteral("Preview") });
    shown.clear();
    // This callback is expected never to fire, so its timer is kept in order to stop it later.
    watch = WhenShown<QMenu>([&shown](QMenu *menu) {
        shown << menu->actions().first()->text();
        menu->close();
    });
    rightClick(1);
    QApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty()) << "only decoders have a menu";
    // The timer would otherwise keep looking for a menu after this test and write into a local
    // that no longer exists.
    watch->stop();
    watch->deleteLater();
    // The rows belong to the model, and removing them also deletes the items created above.
    decoders->removeRows(0, decoders->rowCount());
}

TEST_F(TvWallPanelTest, DoubleClickOpensOneBoxAtTheWallsCornerThatFollowsThePage)
{
    // Devices 7 and 8 are made known here; 99 is left out on purpose and serves below as the
    // unknown decoder.
    device(7, 3, 2, 14);
    device(8, 3, 4, 0);
    serveRecord(*emptyRecord());
    writeSchemes(kTwoSchemes);
    makePanel();
    panel->show();
    QApplication::processEvents();

    Q_EMIT panel->scene()->doubleClicked(7);
    // QPointer turns null when the box is deleted, which the close step at the end relies on.
    QPointer<CDecoderDisplayBox> box = panel->displayBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->deviceId(), 7);
    EXPECT_EQ(box->size(), QSize(800, 600));
    // The box is a window of its own, so its position is compared in screen coordinates with the
    // view's top left corner.
    EXPECT_EQ(box->pos(), panel->view()->mapToGlobal(QPoint(0, 0)));

    Q_EMIT panel->scene()->doubleClicked(8);
    EXPECT_EQ(panel->displayBox(), box.data()) << "one box for every decoder";
    EXPECT_EQ(box->deviceId(), 8);

    // A decoder the library does not know: the box hides.
    Q_EMIT panel->scene()->doubleClicked(99);
    EXPECT_FALSE(box->isVisible());
    // The same box must recover after the failed opening, and the next steps need it visible.
    Q_EMIT panel->scene()->doubleClicked(7);
    ASSERT_TRUE(box->isVisible());

    // Hiding the page hides the box; showing the page does not bring it back.
    panel->hide();
    EXPECT_FALSE(box->isVisible());
    panel->show();
    EXPECT_FALSE(box->isVisible());

    // A close event deletes the box; the next double click builds a new one.
    Q_EMIT panel->scene()->doubleClicked(7);
    ASSERT_TRUE(box->close());
    // close() only schedules the deletion. No event loop runs here to carry it out, so the pending
    // delete is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    // The page must forget the deleted box as well, or the next double click would use a dangling
    // pointer.
    EXPECT_EQ(panel->displayBox(), nullptr);
    Q_EMIT panel->scene()->doubleClicked(8);
    ASSERT_NE(panel->displayBox(), nullptr);
    EXPECT_TRUE(panel->displayBox()->isVisible());
    EXPECT_EQ(panel->displayBox()->deviceId(), 8);
}

TEST_F(TvWallPanelTest, TheDigitalChannelDialogReturnsWithThePageItWasShownOn)
{
    makePanel();
    panel->show();
    panel->onShowDigiChlCfg(7);
    CDigiChannelCfgPanel *dialog = panel->digitalChannelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), panel.get());
    EXPECT_TRUE(dialog->isVisible());
    panel->hide();
    EXPECT_FALSE(dialog->isVisible());
    panel->show();
    // Unlike the decoder screen, this dialog comes back with the page, provided the page was what
    // hid it.
    EXPECT_TRUE(dialog->isVisible());

    // Closed before the page hid: it stays closed.
    dialog->button(QStringLiteral("m_btnClose"))->click();
    panel->hide();
    panel->show();
    EXPECT_FALSE(dialog->isVisible());
    panel->onShowDigiChlCfg(8);
    // Opening it for another device must give the same object, even after it was closed.
    EXPECT_EQ(panel->digitalChannelDialog(), dialog) << "one dialog, reused";
    EXPECT_TRUE(dialog->isVisible());
}

// ---- The scheme name dialog ----

class SchemeNameDialogTest : public TvWallPanelTest
{
protected:
    // Presses OK with the text and notes the warning it raised (empty: none).
    static QString okWith(CInputDialog *dialog, const QString &text)
    {
        dialog->lineEdit()->setText(text);
        QString warning;
        // Armed for every name, since it is not known beforehand whether a warning will come. It
        // has to be in place before OK, because the warning blocks that click.
        QTimer *watch = WhenShown<CMessageBox>([&warning](CMessageBox *box) {
            warning = box->text();
            box->buttons().at(0)->click();
        });
        dialog->okButton()->click();
        // With no warning the timer is still waiting and holds a reference to the local string, so
        // it must stop before this function returns.
        if (warning.isEmpty()) {
            watch->stop();
            watch->deleteLater();
        }
        return warning;
    }
};

TEST_F(SchemeNameDialogTest, RefusesEmptyAndExistingNamesAndAcceptsTheRest)
{
    writeSchemes(kTwoSchemes);
    makePanel();
    CInputDialog dialog(panel.get());
    // The dialog takes the names already in use from this page, which has loaded both schemes from
    // the file.
    dialog.setPanel(panel.get());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_CInputDialog"));
    dialog.show();
    struct Case
    {
        const char *name;
        const char *warning;
    } cases[] = {
        { "", "Scheme name can't be empty" },
        { "New Scheme 2", "Scheme name has existing" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(okWith(&dialog, QString::fromUtf8(c.name)), QString::fromUtf8(c.warning)) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        // 0 is the result of a dialog that has not been accepted; together with the visible check
        // it shows that the dialog is still waiting for a name.
        EXPECT_EQ(dialog.result(), 0);
    }
    // Another letter case and a name of blanks are names of their own.
    for (const char *name : { "new scheme 2", "   " }) {
        // Accepting hides the dialog, so it is shown again for each name.
        dialog.show();
        EXPECT_EQ(okWith(&dialog, QString::fromUtf8(name)), QString()) << name;
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << name;
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SchemeNameDialogTest, SwallowsTypedFileNameCharactersButNotPastedOnes)
{
    CInputDialog dialog;
    dialog.show();
    // keyClicks sends real key events, so each character passes the dialog's filter: the ten
    // letters stay and the nine punctuation characters go.
    QTest::keyClicks(dialog.lineEdit(), QStringLiteral("A:b?c*d\"e<f>g|h/i\\j"));
    EXPECT_EQ(dialog.lineEdit()->text(), QStringLiteral("Abcdefghij"));
    dialog.lineEdit()->clear();
    // insert() changes the text without key events, so the filter never sees these characters.
    dialog.lineEdit()->insert(QStringLiteral("x:y?"));
    EXPECT_EQ(dialog.lineEdit()->text(), QStringLiteral("x:y?"));
}

TEST_F(SchemeNameDialogTest, GetTextReportsTheAnswerAndTheText)
{
    makePanel();
    // Starts as true, so the false checked below can only have been written by getText.
    bool accepted = true;
    WhenShown<CInputDialog>([](CInputDialog *dialog) {
        dialog->lineEdit()->setText(QStringLiteral("Lobby"));
        dialog->cancelButton()->click();
    });
    QString text = CInputDialog::getText(
        panel.get(), QStringLiteral("New Scheme"), QStringLiteral("Scheme Name:"), QLineEdit::Normal, "x", &accepted);
    EXPECT_FALSE(accepted);
    // The text comes back even after a cancel; a caller must look at the flag and not at whether
    // the text is empty.
    EXPECT_EQ(text, QStringLiteral("Lobby"));

    QString title;
    QString prompt;
    WhenShown<CInputDialog>([&](CInputDialog *dialog) {
        title = dialog->windowTitle();
        prompt = dialog->promptLabel()->text();
        // OK is pressed without typing, so the text returned has to be the initial "Hall".
        dialog->okButton()->click();
    });
    text = CInputDialog::getText(
        panel.get(), QStringLiteral("Title"), QStringLiteral("Prompt:"), QLineEdit::Normal, "Hall", &accepted);
    // The flag was still false from the first call, so this shows that an accepted dialog sets it.
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("Hall"));
    EXPECT_EQ(title, QStringLiteral("Title"));
    EXPECT_EQ(prompt, QStringLiteral("Prompt:"));
}

} // namespace
