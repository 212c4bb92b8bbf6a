/*
 * Tests an address editor made of four octet fields with dots between them. Text set by code is
 * taken as a whole address or not at all, while typing goes octet by octet and moves the focus on
 * when an octet can take no further digit. Arrow keys, the dot and Backspace also move between
 * octets. Much of this shows only in which field has the focus, so the fixture shows the editor in
 * an active window and focuses the first octet before each test.
 */
#include "KitTestSupport.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyIpPartLineEdit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

namespace {

class IpAddrEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.resize(200, 24);
        ASSERT_TRUE(ShowActive(&edit));
        part(0)->setFocus();
    }

    CMyIpPartLineEdit *part(int i) const { return edit.part(i); }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Types into whichever octet has the focus, key by key.
    void Type(const QString &text)
    {
        // The focus widget is looked up again for every key, so the text follows an automatic
        // advance. QTest::keyClicks(part(0), ...) keeps sending to the first octet.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    CSkinTestHome home { true };
    CMyIpAddrEdit edit;
};

TEST_F(IpAddrEditTest, SetIpTextTakesOnlyWholeAddresses)
{
    const struct
    {
        const char *text;
        const char *result;
    } cases[] = {
        { "192.168.1.10", "192.168.1.10" },
        { "0.0.0.0", "0.0.0.0" },
        { "255.255.255.255", "255.255.255.255" },
        { "010.001.000.009", "010.001.000.009" },
        { "192.168.1", "..." },
        { "192.168.1.256", "..." },
        { " 192.168.1.1", "..." },
        { "192.168.1.1 ", "..." },
        { "192.168.1.1.5", "..." },
        { "a.b.c.d", "..." },
        { "", "..." },
    };
    for (const auto &c : cases) {
        // Starting from a valid address shows that refused text clears the editor, rather than
        // leaving the old value in place.
        edit.setIpText("9.9.9.9");
        edit.setIpText(c.text);
        EXPECT_EQ(edit.ipText(), c.result) << '"' << c.text << '"';
    }
    QSignalSpy changed(&edit, &CMyIpAddrEdit::textchanged);
    QSignalSpy edited(&edit, &CMyIpAddrEdit::textedited);
    edit.setIpText("1.2.3.4");
    // There is one signal for each octet filled, and only the last one carries the complete
    // address.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last().at(0).toString(), "1.2.3.4");
    EXPECT_EQ(edited.count(), 0) << "only the operator edits";
}

TEST_F(IpAddrEditTest, TypingAdvancesOnCompleteOctets)
{
    QSignalSpy edited(&edit, &CMyIpAddrEdit::textedited);
    QTest::keyClicks(part(0), "10");
    // "10" could still become 100 to 109, so the focus has to stay.
    EXPECT_EQ(focused(), part(0));
    EXPECT_EQ(edit.ipText(), "10...");
    EXPECT_EQ(edited.last().at(0).toString(), "10...");

    const struct
    {
        const char *typed;
        bool advances;
    } cases[] = { { "19", false }, { "25", false }, { "26", true }, { "30", true }, { "100", true }, { "255", true } };
    for (const auto &c : cases) {
        // Emptying all octets matters here, since a filled second octet would block the advance.
        edit.setIpText(QString());
        part(0)->setFocus();
        QTest::keyClicks(part(0), c.typed);
        EXPECT_EQ(part(0)->text(), c.typed);
        EXPECT_EQ(focused(), c.advances ? part(1) : part(0)) << c.typed;
    }

    // After "30" the next digit lands in the second octet; "300" cannot be typed.
    edit.setIpText(QString());
    part(0)->setFocus();
    Type("305");
    EXPECT_EQ(edit.ipText(), "30.5..");

    // A filled next octet is never entered by itself.
    edit.setIpText("1.2.3.4");
    part(0)->setFocus();
    // Selecting the old "1" makes the typed digits replace it. "99" is complete, as 990 is too
    // large, so only the filled neighbour holds the focus back.
    part(0)->selectAll();
    QTest::keyClicks(part(0), "99");
    EXPECT_EQ(focused(), part(0));
    EXPECT_EQ(edit.ipText(), "99.2.3.4");
}

TEST_F(IpAddrEditTest, ArrowsDotAndBackspaceMoveBetweenOctets)
{
    edit.setIpText("1.22.3.4");
    part(2)->setFocus();
    // Left leaves an octet only from its start and Right only from its end, so the cursor is
    // placed first.
    part(2)->setCursorPosition(0);
    QTest::keyClick(part(2), Qt::Key_Left);
    EXPECT_EQ(focused(), part(1));
    EXPECT_EQ(part(1)->cursorPosition(), 2) << "enters at the end";

    QTest::keyClick(part(1), Qt::Key_Right);
    EXPECT_EQ(focused(), part(2));
    EXPECT_EQ(part(2)->cursorPosition(), 0) << "enters at the start";

    part(0)->setFocus();
    part(0)->setCursorPosition(0);
    QTest::keyClick(part(0), Qt::Key_Left);
    EXPECT_EQ(focused(), part(0)) << "nothing before the first octet";
    part(3)->setFocus();
    part(3)->setCursorPosition(1);
    QTest::keyClick(part(3), Qt::Key_Right);
    EXPECT_EQ(focused(), part(3)) << "nothing after the last octet";

    // The dot moves on from a filled octet only, selecting the next one.
    edit.setIpText(QString());
    part(0)->setFocus();
    QTest::keyClick(part(0), Qt::Key_Period);
    // In an empty octet the dot does nothing, so an address cannot be given a gap this way.
    EXPECT_EQ(focused(), part(0));
    QTest::keyClicks(part(0), "7");
    QTest::keyClick(part(0), Qt::Key_Period);
    EXPECT_EQ(focused(), part(1));
    EXPECT_EQ(edit.ipText(), "7...") << "the dot itself is refused";

    // Backspace in an empty octet goes back and selects; the next one deletes.
    edit.setIpText("1.2.3.4");
    part(1)->setFocus();
    part(1)->clear();
    QTest::keyClick(part(1), Qt::Key_Backspace);
    EXPECT_EQ(focused(), part(0));
    EXPECT_TRUE(part(0)->hasSelectedText());
    QTest::keyClick(part(0), Qt::Key_Backspace);
    // The first Backspace only selected the "1", so it takes this second one to delete it. The
    // second octet was already cleared above, which leaves "..3.4".
    EXPECT_EQ(edit.ipText(), "..3.4");
}

TEST_F(IpAddrEditTest, GeometryAndEnabling)
{
    edit.resize(201, 24);
    EXPECT_EQ(part(0)->geometry(), QRect(0, 0, 50, 24));
    EXPECT_EQ(part(2)->geometry(), QRect(100, 0, 50, 24));
    // 201 / 4 is 50, and the last octet takes the spare pixel. Each dot is centred on a boundary:
    // 50 - 6 / 2 = 47, with one pixel left free above and below.
    EXPECT_EQ(part(3)->geometry(), QRect(150, 0, 51, 24));
    EXPECT_EQ(edit.dot(0)->geometry(), QRect(47, 1, 6, 22));

    edit.setIpEnabled(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(part(i)->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(edit.dot(i)->isEnabled());
}

} // namespace

namespace {

TEST(IpAddrEdit, DotsGrowWithTheInterfaceScale)
{
    CSkinTestHome home(true, ScaleConfig(4)); // scale 2
    CMyIpAddrEdit edit;
    edit.resize(400, 50);
    edit.show();
    // The dot's width doubles from 6 to 12 while the one pixel gap above and below does not scale:
    // 50 - 2 = 48. The octets are 400 / 4 = 100 wide, so the dots are centred on 100, 200 and 300.
    EXPECT_EQ(edit.dot(0)->geometry(), QRect(100 - 6, 1, 12, 48));
    EXPECT_EQ(edit.dot(2)->geometry(), QRect(300 - 6, 1, 12, 48));
}

} // namespace
