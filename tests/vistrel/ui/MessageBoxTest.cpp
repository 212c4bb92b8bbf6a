/*
 * Drives message boxes from inside their own modal loop and checks their results, captions,
 * placement and dimming. The static question, warning and information calls block until the box
 * closes, so an action is queued with WhenShown first and the box is opened after it; the timer
 * then fires inside the modal loop and the action ends it. Placement and painting are checked on
 * boxes built directly, where show() returns at once and processEvents lets them settle. A
 * CSkinTestHome is set up first in each test, before a widget is made.
 */
#include "SkinTestHome.h"
#include "ui/CMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

// Gives null until a box is visible, which makes the polling timer try again on its next tick. A
// box that exists but is hidden is passed over.
CMessageBox *OpenBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<CMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs the action on the box once it is shown (inside its modal loop).
void WhenShown(const std::function<void(CMessageBox *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        if (CMessageBox *box = OpenBox()) {
            // The timer stops before the action runs, so events handled during the action cannot
            // start it a second time. deleteLater, unlike delete, keeps the timer and the lambda
            // it owns alive while this tick still uses them.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

// Has to come before the blocking call that opens the box. The index is a position in buttons(),
// and a button must exist there, as at() accepts no index out of range.
void Click(int index)
{
    WhenShown([index](CMessageBox *box) { box->buttons().at(index)->click(); });
}

} // namespace

TEST(MessageBox, ResultIsTheClickedButtonAndNeverYesOnEscape)
{
    CSkinTestHome home(true);
    // The result is the position of the clicked button: 0 for "Yes", 1 for "No".
    for (int index : { 0, 1 }) {
        Click(index);
        EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Remove?", "Yes", "No"), index);
    }

    // sendEvent hands the key straight to the dialog, so the result does not depend on which
    // window has the focus.
    WhenShown([](CMessageBox *box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Remove?", "Yes", "No"), CMessageBox::Rejected);

    // The panel is a window of its own, and Qt does not pass an unhandled key press on from a
    // window to its parent, so Escape here is a separate case from Escape on the dialog.
    WhenShown([](CMessageBox *box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box->panel(), &escape);
    });
    EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Remove?", "Yes", "No"), CMessageBox::Rejected)
        << "Escape on the panel";

    WhenShown([](CMessageBox *box) { box->panel()->close(); });
    EXPECT_EQ(CMessageBox::warning(nullptr, "Prompt", "Remove?", "Yes", "No"), CMessageBox::Rejected)
        << "closing the panel window";
}

TEST(MessageBox, ButtonsFromTheGivenTexts)
{
    CSkinTestHome home(true);
    QStringList texts;
    // The captions are collected while the box is up, because the static call gives back only an
    // index.
    WhenShown([&texts](CMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        box->buttons().at(0)->click();
    });
    // A single empty text still gives one button, captioned "OK", so the box can be answered.
    EXPECT_EQ(CMessageBox::information(nullptr, "Prompt", "Saved", QString()), 0);
    EXPECT_EQ(texts, QStringList { "OK" });

    // An empty second text adds no button: the third one is index 1.
    texts.clear();
    WhenShown([&texts](CMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            texts << b->text();
            EXPECT_EQ(b->objectName(), "CommonToolButton");
        }
        box->buttons().at(1)->click();
    });
    EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Save?", "Save", QString(), "Cancel"), 1);
    EXPECT_EQ(texts, (QStringList { "Save", "Cancel" }));
}

TEST(MessageBox, IconsTextAndPlacement)
{
    CSkinTestHome home(true);
    QWidget parent;
    parent.setGeometry(100, 80, 600, 400);
    parent.show();

    // Icon values 1, 2 and 4 carry an image, 0 and 3 do not. The label must exist in both cases;
    // only its pixmap differs.
    const struct
    {
        int icon;
        bool shown;
    } icons[] = { { 1, true }, { 2, true }, { 4, true }, { 0, false }, { 3, false } };
    for (const auto &c : icons) {
        // With false as the last argument the dialog already has its parent's rectangle when
        // constructed. The box built with true at the end of this test is centred on the parent
        // instead.
        CMessageBox box(c.icon, "Prompt", "Text", QDialogButtonBox::NoButton, &parent, false);
        auto *label = box.panel()->findChild<QLabel *>("msgboxex_icon_label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(!label->pixmap().isNull(), c.shown) << c.icon;
        EXPECT_EQ(box.geometry(), QRect(parent.mapToGlobal(QPoint(0, 0)), parent.size()))
            << "the dimming dialog covers its parent";
    }

    // Texts from devices and operators show as plain text and do not wrap:
    // the panel grows to the text.
    const QString longText = QStringLiteral("<b>Camera</b> ") + QString(60, QLatin1Char('x'));
    CMessageBox box(4, "Prompt", longText, QDialogButtonBox::NoButton, &parent, false);
    box.addButton("Yes");
    auto *label = box.panel()->findChild<QLabel *>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->wordWrap());
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(box.panel()->isVisible());
    // The tags count as text: the panel must be wider than all 74 characters, "<b>" included.
    EXPECT_GT(box.panel()->width(), label->fontMetrics().horizontalAdvance(longText));
    const QRect screen = box.screen()->geometry();
    // The tolerance of 1 absorbs the rounding of QRect::center() between odd and even sizes.
    EXPECT_NEAR(box.panel()->geometry().center().x(), screen.center().x(), 1) << "panel centred on the screen";
    EXPECT_NEAR(box.panel()->geometry().center().y(), screen.center().y(), 1);
    box.hide();
    EXPECT_FALSE(box.panel()->isVisible());

    // A text wider than the screen wraps rather than run off it.
    CMessageBox huge(4, "Prompt",
        QString(100, QLatin1Char('x')) + " " + QString(100, QLatin1Char('y')) + " " + QString(100, QLatin1Char('z')),
        QDialogButtonBox::NoButton, &parent, false);
    huge.show();
    QApplication::processEvents();
    EXPECT_LE(huge.panel()->width(), huge.screen()->availableGeometry().width());
    // The spaces between the three runs of 100 letters give word wrap its places to break.
    EXPECT_TRUE(huge.panel()->findChild<QLabel *>("qt_msgbox_label")->wordWrap());
    huge.hide();

    CMessageBox empty(1, QString(), QString(), QDialogButtonBox::NoButton, &parent, true);
    EXPECT_EQ(empty.windowTitle(), QString());
    EXPECT_EQ(empty.text(), QString());
    EXPECT_NEAR(empty.geometry().center().x(), parent.geometry().center().x(), 1) << "centred on its parent";
    EXPECT_NEAR(empty.geometry().center().y(), parent.geometry().center().y(), 1);
}

// The dim must leave the window behind visible: window opacity alone does
// nothing without a compositing window manager, and the box then blanked the
// whole window with its colour.
TEST(MessageBox, DimsTheWindowBehindInsteadOfBlankingIt)
{
    CSkinTestHome home(true);
    QWidget parent;
    parent.setGeometry(100, 80, 400, 300);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::black);
    parent.setPalette(palette);
    // The white child covers x 0 to 199 and leaves the parent's black at 200 to 399, so one shot
    // can compare both.
    auto *white = new QWidget(&parent);
    white->setGeometry(0, 0, 200, 300);
    white->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::white);
    white->setPalette(palette);
    parent.show();
    QApplication::processEvents();

    CMessageBox box(4, "Prompt", "Are you sure?", QDialogButtonBox::NoButton, &parent, false);
    box.addButton("Yes");
    box.show();
    QApplication::processEvents();
    EXPECT_NEAR(box.windowOpacity(), 1.0, 0.01) << "the dim is painted, not left to the window manager";
    // grab() renders the widget itself, without the window manager, so the dim shows up here only
    // if the box paints it.
    const QImage shot = box.grab().toImage();
    // The dialog covers its parent, so x 50 lies over the white half and x 350 over the black one.
    const QColor overWhite = shot.pixelColor(50, 150);
    const QColor overBlack = shot.pixelColor(350, 150);
    EXPECT_GT(overWhite.lightness(), overBlack.lightness() + 60)
        << "the window behind shows through: " << overWhite.name().toStdString() << " over white, "
        << overBlack.name().toStdString() << " over black";
    // A box that painted nothing over the window would pass the lightness comparison; this check
    // catches it.
    EXPECT_NE(overWhite, QColor(Qt::white)) << "and it is dimmed";
    box.hide();
}
