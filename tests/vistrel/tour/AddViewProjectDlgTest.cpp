// The add-view dialog: which names pass, what the refusals say, and that a
// good name leaves by exactly one viewSaved.
#include "CTestHost.h"
#include "core/CMainIni.h"
#include "liveview/tour/CAddViewProjectDlg.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the add-view dialog on two levels: the static name check on a table of names, and the
// dialog itself through mouse clicks on its buttons. A refused name has to leave the dialog open
// with its text and a toast, while an accepted one is emitted once and closes it. Each test gets a
// temporary home, and the settings are loaded before a dialog is built.
class AddViewProjectDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        CMainIni::loadData();
    }
    CTempHome home;
};

const QString kLimit = QStringLiteral("View name Maximum character limit is 63");
const QString kQuote = QStringLiteral("View name can't contains American single quotes!");

TEST_F(AddViewProjectDlgTest, NamesAreCheckedByTheirLocalBytes)
{
    const QString e = QString::fromUtf8("\xC3\xA9"); // two bytes
    struct Case
    {
        QString name;
        // Empty when the name passes.
        QString refusal;
    } cases[] = {
        { QString(), QStringLiteral("Input view name!") },
        { QString(63, QLatin1Char('a')), QString() },
        { e.repeated(31) + QLatin1Char('a'), QString() },
        // The library's field holds 63 bytes and its terminator.
        { QString(64, QLatin1Char('a')), kLimit },
        { e.repeated(32), kLimit },
        { QString(65, QLatin1Char('a')), kLimit },
        { QStringLiteral("Gate's view"), kQuote },
        { QStringLiteral("'"), kQuote },
        { QStringLiteral("'") + QString(70, QLatin1Char('a')), kLimit },
        { QStringLiteral("   "), QString() },
    };
    // Bytes count, not characters: 31 two-byte letters and an "a" make 63 and pass, 32 such
    // letters make 64 and do not. A quote followed by 70 letters gets the length message, so
    // length is checked before quotes. Blanks alone pass, as nothing is trimmed.
    for (const Case &c : cases)
        EXPECT_EQ(CAddViewProjectDlg::checkName(c.name), c.refusal) << c.name.toStdString();
}

TEST_F(AddViewProjectDlgTest, SaveEmitsTheNameAsTypedOnceAndCloses)
{
    CAddViewProjectDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("BoxDialog_CAddViewProjectDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add View"));
    dialog.show();
    QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);

    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Input view name!"));

    dialog.nameEdit()->setText(QStringLiteral("Lobby's"));
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 0);
    // The refused text stays in the field to be corrected.
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Lobby's"));
    EXPECT_EQ(FancyMessageBox::instance()->text(), kQuote);

    dialog.nameEdit()->setText(QStringLiteral("  Lobby  "));
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    // One emission over all three clicks, so the two refusals sent nothing.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("  Lobby  "));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AddViewProjectDlgTest, CancelEmitsNothingAndFreeSpotsDrag)
{
    CAddViewProjectDlg dialog;
    dialog.show();
    QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);
    // The left edge at half height is free of controls; points on the edit or a button must not
    // start a drag, or they would lose their clicks.
    EXPECT_TRUE(dialog.isDragSpot(QPoint(5, dialog.height() / 2)));
    EXPECT_FALSE(dialog.isDragSpot(dialog.nameEdit()->geometry().center()));
    EXPECT_FALSE(dialog.isDragSpot(dialog.saveButton()->geometry().center()));
    dialog.nameEdit()->setText(QStringLiteral("Lobby"));
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
