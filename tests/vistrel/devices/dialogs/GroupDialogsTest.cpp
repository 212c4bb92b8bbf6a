// The add-group and choice-group dialogs: the name editor's trimming and
// byte limit, every refusal, saving with and without continuing, and the
// chosen group.
#include "DialogTestSupport.h"
#include "devices/dialogs/CAddGroupDlg.h"
#include "devices/dialogs/CChoiceGroupdlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

namespace {

using GroupDialogs = DeviceDialogTest;

// Presses the dialogs' own buttons and judges each outcome by the toast, the dialog's visibility
// and the group list read back through the facade. TakeToast clears the text it returns, so a
// check sees only a toast raised since the previous one, and an empty result means that nothing
// was reported. The add-group tests share the facade's list: a name added there directly must be
// refused by the dialog just like one the dialog added itself.
const QString kLimit = QStringLiteral("Group name Maximum character limit is 64");

TEST_F(GroupDialogs, NameLosesBlanksAtItsEndsAndStopsBeforeTheSixtyFourthByte)
{
    CAddGroupDlg dlg;
    QLineEdit *edit = dlg.nameEdit();
    // The keys arrive one at a time: the first blank is dropped while the editor is still empty,
    // the last one once five letters stand before it.
    QTest::keyClicks(edit, QStringLiteral(" North "));
    EXPECT_EQ(edit->text(), "North");
    // Between "No" and "rth" a blank is inside the name and stays. The cursor must end at 3, just
    // after it, so the trimming may not throw the cursor to the end.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), "No rth");
    EXPECT_EQ(edit->cursorPosition(), 3);

    // 63 bytes pass; the 64th byte, also as half of a two-byte character, does not.
    edit->setText(QString(63, QLatin1Char('x')));
    EXPECT_EQ(TakeToast(), QString());
    QTest::keyClicks(edit, QStringLiteral("y"));
    EXPECT_EQ(TakeToast(), kLimit);
    EXPECT_EQ(edit->text(), QString(63, QLatin1Char('x')));
    // U+00E9 takes two bytes in UTF-8, so 31 of them make 62 bytes. One more would make 64 and is
    // refused whole, although the name would have only 32 characters.
    const QString twoByte = QString(31, QChar(0xe9));
    edit->setText(twoByte);
    // Typed as the input method delivers it (key clicks carry Latin-1 only).
    edit->insert(QString(QChar(0xe9)));
    EXPECT_EQ(TakeToast(), kLimit);
    EXPECT_EQ(edit->text(), twoByte);
}

TEST_F(GroupDialogs, RefusalsKeepTheDialogOpenAndAddNothing)
{
    CAddGroupDlg dlg;
    dlg.show();
    // Compared after all four clicks (two names, two buttons), so a group added by any of them
    // would show.
    const QStringList before = GroupNames();
    const struct
    {
        QString name;
        const char *toast;
    } cases[] = {
        { QString(), "Input group name!" },
        { QStringLiteral("O'Brien"), "Group name can't contains American single quotes!" },
    };
    for (const auto &c : cases) {
        // Both buttons must refuse these names alike. Save stays open here, whereas a name that
        // already exists closes it, as SaveClosesAfterItsAttemptWhateverTheOutcome shows.
        for (QToolButton *button : { dlg.saveAndContinueButton(), dlg.saveButton() }) {
            SCOPED_TRACE(c.name.toStdString() + " " + button->text().toStdString());
            dlg.nameEdit()->setText(c.name);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(TakeToast(), c.toast);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.nameEdit()->text(), c.name);
        }
    }
    EXPECT_EQ(GroupNames(), before);
}

TEST_F(GroupDialogs, SaveAndContinueAddsClearsAndThenRefusesTheSameName)
{
    CAddGroupDlg dlg;
    dlg.show();
    // Created before the first click, so that the one emission counted below belongs to that save.
    QSignalSpy added(facade, &CGlobalLogic::groupAdded);
    dlg.nameEdit()->setText(QStringLiteral("Gate"));
    QTest::mouseClick(dlg.saveAndContinueButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Added Success!");
    EXPECT_TRUE(dlg.nameEdit()->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(GroupNames().contains("Gate"));
    EXPECT_EQ(added.size(), 1);

    // The editor was emptied by the successful save, so the name is entered again. After the
    // refusal it stays in the editor for correction.
    dlg.nameEdit()->setText(QStringLiteral("Gate"));
    QTest::mouseClick(dlg.saveAndContinueButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Group name exist!");
    EXPECT_EQ(dlg.nameEdit()->text(), "Gate");
    EXPECT_TRUE(dlg.isVisible());
    // The default group is compared by its stored name.
    dlg.nameEdit()->setText(QStringLiteral("Default Group"));
    QTest::mouseClick(dlg.saveAndContinueButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Group name exist!");
    EXPECT_EQ(GroupNames().count("Gate"), 1);
}

TEST_F(GroupDialogs, SaveClosesAfterItsAttemptWhateverTheOutcome)
{
    ASSERT_GT(facade->addGroup(QStringLiteral("Yard")), 0);
    {
        // The inner scope destroys this dialog before the next one is built, so the two attempts
        // share nothing but the facade's groups.
        CAddGroupDlg dlg;
        dlg.show();
        dlg.nameEdit()->setText(QStringLiteral("Yard"));
        QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
        EXPECT_EQ(TakeToast(), "Group name exist!");
        EXPECT_FALSE(dlg.isVisible());
    }
    CAddGroupDlg dlg;
    dlg.show();
    dlg.nameEdit()->setText(QStringLiteral("Dock"));
    QTest::mouseClick(dlg.saveButton(), Qt::LeftButton);
    EXPECT_EQ(TakeToast(), "Added Success!");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(GroupNames().contains("Dock"));
}

TEST_F(GroupDialogs, AddGroupLayout)
{
    CAddGroupDlg dlg;
    EXPECT_EQ(dlg.objectName(), "BoxDialog_CAddGroupDlg");
    EXPECT_EQ(dlg.windowTitle(), "Add Group");
    EXPECT_EQ(dlg.size(), QSize(400, 200));
    EXPECT_EQ(dlg.nameEdit()->placeholderText(), "Input group name please");
    for (QToolButton *button : { dlg.saveButton(), dlg.saveAndContinueButton(), dlg.cancelButton() })
        EXPECT_EQ(button->objectName(), "CommonToolButton");
    dlg.show();
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
}

// Stands in for a loaded language file and translates a single text, so the test can tell the
// default group's shown name from its stored one.
class CGroupTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Context and source must both match; the same words looked up for another class stay
        // untouched.
        if (QByteArray(context) == "CChoiceGroupdlg" && QByteArray(source) == "Default Group")
            return QStringLiteral("Standardgruppe");
        // A null string tells Qt that this translator has no entry, and the source text is used.
        // That is why the window title below is still "Choice Group".
        return QString();
    }
    // The base class calls itself empty while no translation file is loaded, and installTranslator
    // looks at that. A translator answering from code has to say otherwise.
    bool isEmpty() const override { return false; }
};

TEST_F(GroupDialogs, ChoiceListsTheGroupsAndEmitsTheChosenOne)
{
    const int yard = facade->addGroup(QStringLiteral("Yard"));
    ASSERT_GT(yard, 0);
    // Declared before the dialog and therefore destroyed after it. It is needed only while
    // initGroupList fills the combo box; the items keep the translated text once it is removed.
    CGroupTranslator translator;
    QCoreApplication::installTranslator(&translator);
    CChoiceGroupdlg dlg;
    EXPECT_EQ(dlg.objectName(), "BoxDialog_CChoiceGroupDlg");
    EXPECT_EQ(dlg.windowTitle(), "Choice Group");
    EXPECT_EQ(dlg.initGroupList(), 2);
    QCoreApplication::removeTranslator(&translator);
    QComboBox *combo = dlg.groupCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Standardgruppe");
    // The item data holds the group's id, 0 for the default group, so the choice does not depend
    // on the shown text.
    EXPECT_EQ(combo->itemData(0).toInt(), 0);
    EXPECT_EQ(combo->itemText(1), "Yard");

    QSignalSpy chosen(&dlg, &CChoiceGroupdlg::choiceGroupInfo);
    combo->setCurrentIndex(1);
    // exec() blocks in its own event loop, so the click is queued beforehand and runs as soon as
    // that loop turns.
    QTimer::singleShot(0, &dlg, [&dlg] { QTest::mouseClick(dlg.saveButton(), Qt::LeftButton); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<long>(), long(yard));

    // Refilled before each run; Cancel rejects and emits nothing.
    EXPECT_EQ(dlg.initGroupList(), 2);
    QTimer::singleShot(0, &dlg, [&dlg] { QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(chosen.size(), 1);
}

} // namespace
