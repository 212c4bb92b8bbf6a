/*
 * Drives the add-map dialog through its own widgets: text goes into the line edits, buttons are
 * clicked, and the outcome is read from the addMap signal, the message box text, and whether the
 * dialog is still visible and with what result. The dialog emits addMap with the picture path and
 * the name, and a listener may answer during that emission with onSetAddMapResult to turn the map
 * down. Two fixtures build the dialog, one at the default size and one with a scale setting. The
 * last two tests need no fixture and cover the mime data and list widget used for dragging
 * cameras.
 */
#include "../ui/WhenShown.h"
#include "EmapTestSupport.h"
#include "alarms/CEditMapSources.h"
#include "alarms/CListWidgetWithDrag.h"
#include "alarms/CMyListWidgetItem.h"
#include "alarms/MyMimeData.h"
#include "ui/FancyMessageBox.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class EditMapSourcesTest : public EmapTest
{
protected:
    void SetUp() override
    {
        // The message box is one shared instance, so text left by an earlier test could satisfy a
        // Toast() check here.
        FancyMessageBox::destroyInstance();
        dialog.show();
    }
    void TearDown() override { FancyMessageBox::destroyInstance(); }

    // Finds a line edit by object name and gives null when there is none, which is why
    // FormAndSizes asserts "filepath" before using it.
    QLineEdit *Edit(const char *name) { return dialog.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *Button(const QString &text)
    {
        for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    QString Toast() { return FancyMessageBox::instance()->text(); }

    // A member is built after the EmapTest base and destroyed before it, so the dialog lives only
    // while the test home and the CGlobalLogic instance exist.
    CEditMapSources dialog;
};

TEST_F(EditMapSourcesTest, FormAndSizes)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_CEditMapSources"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Map"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.size(), QSize(450, 180));
    ASSERT_NE(Edit("filepath"), nullptr);
    EXPECT_TRUE(Edit("filepath")->isReadOnly());
    for (const QString &text : { QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Browse") }) {
        ASSERT_NE(Button(text), nullptr);
        EXPECT_EQ(Button(text)->objectName(), QStringLiteral("CommonToolButton"));
    }
    EXPECT_TRUE(Button("OK")->isDefault());
}

TEST_F(EditMapSourcesTest, EmptyFieldsAreRefused)
{
    QSignalSpy added(&dialog, &CEditMapSources::addMap);
    Edit("mapName")->setText("Floor");
    Button("OK")->click();
    EXPECT_EQ(Toast(), QStringLiteral("The path of picture is empty!"));
    dialog.setPicturePath("/pictures/plan.png");
    Edit("mapName")->clear();
    Button("OK")->click();
    EXPECT_EQ(Toast(), QStringLiteral("The name of picture is empty!"));
    EXPECT_EQ(added.size(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EditMapSourcesTest, FourteenCharactersAreRefused)
{
    QSignalSpy added(&dialog, &CEditMapSources::addMap);
    dialog.setPicturePath("/pictures/plan.png");
    // Each character is placed inside an otherwise good name, as in "Fl<or", so it alone causes
    // the refusal.
    for (QChar c : QStringLiteral("<>.[]%\"\\/|:*'?")) {
        SCOPED_TRACE(QString(c).toStdString());
        // Every round expects the same message, so the box is dropped first; otherwise the text of
        // the round before would pass for this one.
        FancyMessageBox::destroyInstance();
        Edit("mapName")->setText(QStringLiteral("Fl") + c + QStringLiteral("or"));
        Button("OK")->click();
        EXPECT_EQ(Toast(), QStringLiteral("The name can not contain <>.[]%\"\\/|:*'?!"));
    }
    EXPECT_EQ(added.size(), 0);

    // The "!" that ends the message is punctuation, not one of the refused characters, so this
    // name goes through and the spy gets its first signal.
    Edit("mapName")->setText("Floor!");
    Button("OK")->click();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("/pictures/plan.png"));
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("Floor!"));
}

TEST_F(EditMapSourcesTest, NameTakesSixteenCharacters)
{
    Edit("mapName")->setFocus();
    // Seventeen letters are typed and the last, "q", is dropped.
    QTest::keyClicks(Edit("mapName"), "abcdefghijklmnopq");
    EXPECT_EQ(Edit("mapName")->text(), QStringLiteral("abcdefghijklmnop"));
}

TEST_F(EditMapSourcesTest, RefusalKeepsTheDialogOpenOnce)
{
    dialog.setPicturePath("/pictures/plan.png");
    Edit("mapName")->setText("Floor1");
    int answers = 0;
    QObject::connect(&dialog, &CEditMapSources::addMap, [&] {
        // The slot runs inside the click, so the refusal reaches the dialog before it decides
        // whether to close. Only the first signal is answered; the second click goes unanswered
        // and closes the dialog as accepted, which shows that a refusal does not outlast its own
        // click.
        if (answers++ == 0)
            dialog.onSetAddMapResult(0);
    });
    Button("OK")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.onSetAddMapResult(1); // any other value changes nothing
    Button("OK")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(answers, 2);
}

TEST_F(EditMapSourcesTest, CancelledBrowseEmptiesThePath)
{
    dialog.setPicturePath("/pictures/plan.png");
    // The expectations in the handler count only if it ran, so the flag is checked after the
    // click.
    bool seen = false;
    WhenShown<QFileDialog>([&seen](QFileDialog *files) {
        seen = true;
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Browse"));
        files->reject();
    });
    Button("Browse")->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Edit("filepath")->text().isEmpty());
    Edit("mapName")->setText("Floor");
    Button("OK")->click();
    EXPECT_EQ(Toast(), QStringLiteral("The path of picture is empty!"));
}

TEST_F(EditMapSourcesTest, CancelRejects)
{
    Button("Cancel")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

class EditMapSourcesScaledTest : public EmapTest
{
protected:
    // The scale has to go through the base constructor because the home is built from that
    // configuration. With this one the dialog doubles from 450x180 to 900x360.
    EditMapSourcesScaledTest()
        : EmapTest(ScaleConfig(4))
    { }
};

TEST_F(EditMapSourcesScaledTest, SizesFollowTheScale)
{
    CEditMapSources dialog;
    EXPECT_EQ(dialog.size(), QSize(900, 360));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("filepath")->size(), QSize(500, 50));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("mapName")->size(), QSize(300, 50));
}

TEST(MyMimeData, ClaimsItsTwoFormats)
{
    MyMimeData data;
    EXPECT_TRUE(data.hasFormat("mydata"));
    EXPECT_TRUE(data.hasFormat("id"));
    EXPECT_FALSE(data.hasFormat("ID"));
    EXPECT_FALSE(data.hasFormat("text/plain"));
    // Both formats are claimed before any data is set, so hasFormat() cannot be used to tell
    // whether data is there, and formats() does not list them.
    EXPECT_TRUE(data.formats().isEmpty());
    data.setData("id", "12_3");
    data.setText("x");
    EXPECT_TRUE(data.hasFormat("text/plain"));
    EXPECT_EQ(data.data("id"), QByteArray("12_3"));
    EXPECT_EQ(data.listItem(), nullptr);
}

TEST(ListWidgetWithDrag, RightPressReportsTheCurrentItem)
{
    EnsureTestApplication();
    CListWidgetWithDrag list;
    auto *item = new CMyListWidgetItem(QStringLiteral("Camera 1"), &list);
    // The list needs a size and has to be shown so that visualItemRect() below gives a real place
    // to press.
    list.resize(200, 100);
    list.show();
    list.setCurrentItem(item);
    QSignalSpy reported(&list, &CListWidgetWithDrag::itemRclicked);
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, list.visualItemRect(item).center());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<CMyListWidgetItem *>(), item);
}

} // namespace
