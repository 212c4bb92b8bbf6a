// Where the program's own top-level windows appear: over the window they
// belong to (their parent's window, else the main window), never at the
// screen's corner, which is where a window lands without a window manager.
#include "KitTestSupport.h"
#include "core/CAppVersionInfo.h"
#include "liveview/dialogs/CCaptureDialog.h"
#include "ui/CAboutDialog.h"
#include "ui/CBoxDialog.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A box dialog whose own show handling skips the base's, as several of the
// program's dialogs do.
class CSilentShowDialog : public CBoxDialog
{
public:
    explicit CSilentShowDialog(QWidget *parent)
        : CBoxDialog(parent)
    {
        auto *box = new QVBoxLayout(this);
        box->addWidget(new QLabel(QStringLiteral("Some content of the dialog"), this));
        resize(260, 140);
    }

protected:
    void showEvent(QShowEvent *) override { }
};

class DialogPlacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FancyMessageBox::destroyInstance();
        m_main.setObjectName(QStringLiteral("MainWindow"));
        m_main.setGeometry(310, 170, 420, 300);
        m_main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_main));
    }
    void TearDown() override { FancyMessageBox::destroyInstance(); }

    // The window's centre, within a pixel of the main window's.
    void ExpectCentredOnMain(QWidget *window, const char *kind)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << kind;
        const QPoint centre = window->geometry().center();
        const QPoint expected = m_main.geometry().center();
        EXPECT_LE((centre - expected).manhattanLength(), 2) << kind << " centred at " << centre.x() << "," << centre.y()
                                                            << " instead of " << expected.x() << "," << expected.y();
    }

    CSkinTestHome m_home { true };
    QWidget m_main;
};

TEST_F(DialogPlacement, DialogsAndToastOpenOverTheirWindow)
{
    const struct
    {
        const char *kind;
        std::function<QWidget *(QWidget *main)> show;
    } cases[] = {
        { "box dialog with parent",
            [](QWidget *main) {
                auto *dialog = new CBoxDialog(main);
                dialog->resize(300, 200);
                dialog->show();
                return dialog;
            } },
        { "box dialog whose show skips the base",
            [](QWidget *main) {
                auto *dialog = new CSilentShowDialog(main);
                dialog->show();
                return dialog;
            } },
        { "box dialog without parent",
            [](QWidget *) {
                auto *dialog = new CBoxDialog(nullptr);
                dialog->resize(200, 120);
                dialog->show();
                return dialog;
            } },
        { "capture dialog",
            [](QWidget *main) {
                auto *dialog = new CCaptureDialog(main);
                dialog->show();
                return dialog;
            } },
        { "about dialog",
            [](QWidget *) {
                AppVersionRecord info;
                info.appName = "Vistrel";
                info.versionText = "V1.0";
                auto *dialog = new CAboutDialog(info);
                dialog->show();
                return dialog;
            } },
        { "toast",
            [](QWidget *) {
                showFancyMessage(QStringLiteral("Save Success"));
                return FancyMessageBox::instance();
            } },
    };
    for (const auto &c : cases) {
        QWidget *window = c.show(&m_main);
        ExpectCentredOnMain(window, c.kind);
        if (window != FancyMessageBox::instance())
            delete window;
    }
}

TEST_F(DialogPlacement, OperatorsPlaceIsKeptAndAnUnmovedDialogFollowsItsParent)
{
    CBoxDialog dialog(&m_main);
    dialog.resize(200, 100);
    dialog.show();
    ExpectCentredOnMain(&dialog, "first show");
    dialog.hide();

    // Unmoved since it was placed: the next show follows the parent.
    m_main.move(250, 120);
    dialog.show();
    ExpectCentredOnMain(&dialog, "after the parent moved");
    dialog.hide();

    // A place chosen by the operator or the caller stays.
    dialog.move(20, 30);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pos(), QPoint(20, 30));
}

TEST_F(DialogPlacement, ToastKeepsItsPlaceBetweenTexts)
{
    showFancyMessage(QStringLiteral("Save Success"));
    FancyMessageBox *toast = FancyMessageBox::instance();
    ExpectCentredOnMain(toast, "first toast");
    const QPoint first = toast->pos();
    m_main.move(200, 100);
    showFancyMessage(QStringLiteral("Saved again"));
    EXPECT_EQ(toast->pos(), first);
    // A text that would take it over the window's edge there moves it in
    // just so far: it is read whole within the window.
    showFancyMessage(QStringLiteral("A longer text for the second toast"));
    EXPECT_TRUE(m_main.frameGeometry().contains(toast->frameGeometry()));
    EXPECT_LT(toast->x(), first.x());
    EXPECT_EQ(toast->y(), first.y());
}

} // namespace
