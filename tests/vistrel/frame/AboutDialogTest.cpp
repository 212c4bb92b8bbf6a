// The about dialog: rows by the version information, the logo, closing and
// dragging.
#include "../kit/KitTestSupport.h"
#include "../ui/TextFits.h"
#include "core/CAppVersionInfo.h"
#include "ui/CAboutDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// Leaves the value behind labelTech unset, so that row stays hidden even with this record.
AppVersionRecord FullRecord()
{
    AppVersionRecord info;
    info.appName = "Vistrel";
    info.versionText = "V2.1.0.3";
    info.releaseDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    info.email = "support@example.com";
    info.homepage = "http://127.0.0.1/home";
    return info;
}

// A tag and its value must appear or vanish together; a mismatch is reported here, and the tag's
// state is returned. isVisibleTo() answers as if the dialog were open, so it need not be shown.
bool RowShown(const CAboutDialog &dlg, const char *tag, const char *value)
{
    const bool tagShown = dlg.findChild<QLabel *>(tag)->isVisibleTo(&dlg);
    EXPECT_EQ(tagShown, dlg.valueLabel(value)->isVisibleTo(&dlg)) << tag;
    return tagShown;
}

TEST(AboutDialog, EmptyValuesHideTheirRows)
{
    CSkinTestHome home(true);
    AppVersionRecord info = FullRecord();
    {
        CAboutDialog dlg(info);
        EXPECT_EQ(dlg.objectName(), "BoxDialog_CAboutDialog");
        EXPECT_EQ(dlg.size(), QSize(316, 299));
        EXPECT_EQ(dlg.valueLabel("labelReleaseDate")->text(), "20260304");
        EXPECT_EQ(
            dlg.valueLabel("labelHomePage")->text(), "<a href=\"http://127.0.0.1/home\">http://127.0.0.1/home</a>");
        EXPECT_TRUE(RowShown(dlg, "labelEmailTag", "labelEmail"));
        EXPECT_TRUE(RowShown(dlg, "labelHomePageTag", "labelHomePage"));
        EXPECT_FALSE(RowShown(dlg, "labelTechTag", "labelTech"));
        EXPECT_FALSE(dlg.findChild<QLabel *>("labelLogo")->pixmap().isNull());
    }
    info.email.clear();
    info.homepage.clear();
    // An invalid date counts as empty, just like the cleared strings.
    info.releaseDate = QDateTime();
    CAboutDialog dlg(info);
    EXPECT_TRUE(RowShown(dlg, "label", "labelName"));
    EXPECT_TRUE(RowShown(dlg, "labelVersionTag", "labelVersion"));
    EXPECT_FALSE(RowShown(dlg, "labelReleaseDateTag", "labelReleaseDate"));
    EXPECT_FALSE(RowShown(dlg, "labelEmailTag", "labelEmail"));
    EXPECT_FALSE(RowShown(dlg, "labelHomePageTag", "labelHomePage"));
}

TEST(AboutDialog, MissingLogoLeavesTheAreaEmpty)
{
    CSkinTestHome home(false, ScaleConfig(4));
    CAboutDialog dlg(FullRecord());
    EXPECT_TRUE(dlg.findChild<QLabel *>("labelLogo")->pixmap().isNull());
    // Zoom level 4 doubles the layout: 2 * 316 = 632 and 2 * 299 = 598. A missing logo does not
    // shrink the box.
    EXPECT_EQ(dlg.size(), QSize(632, 598));
    // The distance of 25 from the right edge doubles as well.
    EXPECT_EQ(dlg.closeButton()->geometry().topLeft().x(), 632 - 50);
}

TEST(AboutDialog, CloseButtonEndsTheModalRun)
{
    CSkinTestHome home(true);
    CAboutDialog dlg(FullRecord());
    // Queued before exec(), which blocks; the click is delivered once the modal loop runs. If the
    // button did not close the dialog, exec() would not return.
    QTimer::singleShot(0, &dlg, [&dlg] { QTest::mouseClick(dlg.closeButton(), Qt::LeftButton); });
    dlg.exec();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(AboutDialog, DragsByEmptyAreasOnly)
{
    CSkinTestHome home(true);
    CAboutDialog dlg(FullRecord());
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.move(50, 60);
    const QPoint empty(5, dlg.height() / 2);
    // Makes sure that the chosen point hits no child, or the drag below would test something else.
    ASSERT_EQ(dlg.childAt(empty), nullptr);
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(&dlg, empty + QPoint(15, 25));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, empty + QPoint(15, 25));
    // Moved by exactly the mouse distance: 50 + 15 and 60 + 25.
    EXPECT_EQ(dlg.pos(), QPoint(65, 85));
    QLabel *name = dlg.valueLabel("labelName");
    const QPoint onLabel = name->mapTo(&dlg, name->rect().center());
    // Sent to the dialog itself at a point over the label, so the dialog has to tell from the
    // position that this is no empty area. Its place must stay as the first drag left it.
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel);
    QTest::mouseMove(&dlg, onLabel + QPoint(15, 25));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel + QPoint(15, 25));
    EXPECT_EQ(dlg.pos(), QPoint(65, 85));
}

} // namespace

TEST(AboutDialog, ALongAddressWidensTheBoxInsteadOfBeingCut)
{
    CSkinTestHome home(true);
    CProgramFont font;
    AppVersionRecord info = FullRecord();
    info.email = "technical.support@tesra.invalid";
    CAboutDialog dlg(info);
    // The layout settles while the dialog is shown, so widths are measured only after pending
    // events have run.
    dlg.show();
    QApplication::processEvents();
    const QLabel *email = dlg.valueLabel("labelEmail");
    // The text area must hold the full address on one line, measured in the label's own font.
    EXPECT_GE(email->contentsRect().width(), email->fontMetrics().horizontalAdvance(info.email));
    EXPECT_GE(dlg.width(), 316) << "the given width stays the floor";
    EXPECT_EQ(dlg.height(), 299);
    const auto *close = dlg.findChild<QToolButton *>("SysClose");
    EXPECT_EQ(close->x(), dlg.width() - 25) << "the close button follows the wider box";
}
