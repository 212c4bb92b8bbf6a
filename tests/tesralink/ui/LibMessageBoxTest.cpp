// The library's message box: its buttons, their numbers, its size and plain text.
#include "CTestHost.h"
#include "util/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using tesralink::CMessageBox;

namespace {

// Filled while the box is up, because the static calls return just a number and leave no box to
// inspect. The defaults for format and opensLinks are the opposite of what the link test expects,
// so that test cannot pass if nothing was recorded.
struct Seen
{
    QStringList buttons;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool opensLinks = true;
    int contentWidth = 0;
};

// Once the box is up, notes what it shows and clicks the button at `press`.
void PressWhenShown(int press, Seen *seen)
{
    // Must be queued before the box is opened: the static calls block in an event loop of their
    // own, and that loop runs this timer. If no box is up yet, it queues itself again.
    QTimer::singleShot(0, [press, seen] {
        auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            PressWhenShown(press, seen);
            return;
        }
        // The parts are found by object name, so renaming them in the box breaks these tests.
        auto *buttons = box->contentWindow()->findChild<QDialogButtonBox *>(QStringLiteral("msgbox_buttonbox"));
        auto *label = box->contentWindow()->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QList<QAbstractButton *> list = buttons->buttons();
        for (QAbstractButton *b : list)
            seen->buttons << b->text();
        seen->text = label->text();
        seen->format = label->textFormat();
        seen->opensLinks = label->openExternalLinks();
        seen->contentWidth = box->contentWindow()->minimumWidth();
        // Comes last, since the click ends the box and the values must be copied out before that.
        list.at(press)->click();
    });
}

} // namespace

TEST(LibMessageBox, ButtonsAreNumberedInTheOrderShown)
{
    EnsureTestApplication();
    auto parent = MakeTestWindow(640, 480);
    parent->show();

    Seen plain;
    PressWhenShown(0, &plain);
    EXPECT_EQ(CMessageBox::information(parent.get(), QString(), QString()), 0);
    EXPECT_EQ(plain.buttons, QStringList { QStringLiteral("OK") });
    EXPECT_GE(plain.contentWidth, 250);

    // An empty second text leaves no gap: the third text becomes button 1.
    Seen two;
    PressWhenShown(1, &two);
    EXPECT_EQ(CMessageBox::question(parent.get(), QStringLiteral("Title"), QStringLiteral("Sure?"),
                  QStringLiteral("Yes"), QString(), QStringLiteral("No"), 0, 1),
        1);
    EXPECT_EQ(two.buttons, (QStringList { QStringLiteral("Yes"), QStringLiteral("No") }));
}

TEST(LibMessageBox, ShowsLinksAsPlainText)
{
    EnsureTestApplication();
    auto parent = MakeTestWindow(640, 480);
    parent->show();
    // Qt would take this text for rich text under AutoText, so the box has to set the plain format
    // itself.
    const QString text = QStringLiteral("<a href=\"file:///etc/passwd\">open</a>");
    Seen seen;
    PressWhenShown(0, &seen);
    EXPECT_EQ(CMessageBox::warning(parent.get(), QStringLiteral("Warn"), text), 0);
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_FALSE(seen.opensLinks);
}

TEST(LibMessageBox, CustomButtonsAndStandardOnes)
{
    EnsureTestApplication();
    auto parent = MakeTestWindow(640, 480);
    // Never shown: execReturnCode works out the number for a given button without running the box.
    CMessageBox box(3, QStringLiteral("T"), QStringLiteral("x"), QDialogButtonBox::Cancel, parent.get());
    QPushButton *first = box.addButton(QStringLiteral("A"), QDialogButtonBox::ActionRole);
    QPushButton *second = box.addButton(QStringLiteral("B"), QDialogButtonBox::ActionRole);
    box.addButton(first, QDialogButtonBox::ActionRole); // added again: moves to the end, once
    // The order was A, B and becomes B, A once A is added again, so B is 0 and A is 1.
    EXPECT_EQ(box.execReturnCode(second), 0);
    EXPECT_EQ(box.execReturnCode(first), 1);
    auto *buttons = box.contentWindow()->findChild<QDialogButtonBox *>(QStringLiteral("msgbox_buttonbox"));
    // A standard button returns its own enum value, not a position.
    EXPECT_EQ(box.execReturnCode(buttons->button(QDialogButtonBox::Cancel)), QDialogButtonBox::Cancel);
    box.removeButton(second);
    EXPECT_EQ(box.execReturnCode(second), -1);
    // Once removed, the button has no number and belongs to the caller, who has to delete it.
    delete second;
    // A null button is accepted and ignored; the cast picks the overload.
    box.addButton(static_cast<QAbstractButton *>(nullptr), 0);
    EXPECT_EQ(box.clickedButton(), nullptr);
}
