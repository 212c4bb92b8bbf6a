// The box dialog frame: title band and separator at the configured height
// and scale, rounded corners of a fixed radius, an empty title, and which
// spots drag the dialog.
#include "../../kit/KitTestSupport.h"
#include "ui/CBoxDialog.h"
#include "ui/CSkinManager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class CSampleBoxDialog : public CBoxDialog
{
public:
    CSampleBoxDialog()
    {
        setFixedSize(400, 200);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 60, 20, 10);
        label = new QLabel(QStringLiteral("Name:"), this);
        edit = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Save"), this);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addStretch();
    }
    QLabel *label = nullptr;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
};

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

// The first row from the top, at column x, that shows the separator line.
int SeparatorRow(const QImage &shot, int x, QColor line)
{
    for (int y = 1; y < shot.height(); ++y) {
        if (Near(shot.pixelColor(x, y), line))
            return y;
    }
    return -1;
}

TEST(BoxDialogFrame, BandAndCornersFollowScaleRadiusStaysFixed)
{
    for (int level : { 0, 4 }) {
        SCOPED_TRACE(level);
        CSkinTestHome home(true, ScaleConfig(level));
        const int band = level == 0 ? 35 : 70;
        ASSERT_EQ(CMainIni::getBoxDialogTitleHeight(), band);
        CSampleBoxDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Add Group"));
        dlg.resize(400, 200);
        const QImage shot = dlg.grab().toImage();
        const QColor back = shot.pixelColor(5, band + 10);
        const QColor part = skinColor(SkinBoxDialogTitlePartBack);
        const QColor line = QColor::fromRgbF(0.6f * part.redF() + 0.4f * back.redF(),
            0.6f * part.greenF() + 0.4f * back.greenF(), 0.6f * part.blueF() + 0.4f * back.blueF());
        // The line's first row lies over the band's last one, its other two
        // over the dialog.
        EXPECT_EQ(SeparatorRow(shot, 5, line), band + 1);
        EXPECT_TRUE(Near(shot.pixelColor(5, band + 2), line));
        EXPECT_FALSE(Near(shot.pixelColor(5, band + 3), line));
        EXPECT_FALSE(Near(shot.pixelColor(5, band - 1), back));
        // The band starts in the gradient's first colour.
        EXPECT_TRUE(Near(shot.pixelColor(5, 1), skinColor(SkinBoxDialogTitleBackBegin)));

        const QRegion mask = dlg.mask();
        EXPECT_FALSE(mask.contains(QPoint(1, 1)));
        EXPECT_FALSE(mask.contains(QPoint(398, 198)));
        // A radius of 20 would cut this point off as well.
        EXPECT_TRUE(mask.contains(QPoint(5, 5)));
        EXPECT_TRUE(mask.contains(QPoint(200, 0)));
        EXPECT_TRUE(mask.contains(QPoint(0, 100)));
    }
}

TEST(BoxDialogFrame, TitleTextOnlyWhenTheTitleIsSet)
{
    CSkinTestHome home(true);
    CSampleBoxDialog dlg;
    const int mid = CMainIni::getBoxDialogTitleHeight() / 2;
    auto textPixels = [&dlg, mid](const QString &title) {
        dlg.setWindowTitle(title);
        const QImage shot = dlg.grab().toImage();
        int differing = 0;
        for (int x = 2; x < shot.width() - 2; ++x)
            differing += shot.pixelColor(x, mid) != shot.pixelColor(2, mid);
        return differing;
    };
    EXPECT_GT(textPixels(QStringLiteral("Add Group")), 0);
    EXPECT_EQ(textPixels(QString()), 0);
}

TEST(BoxDialogFrame, SquareWindowHasNoMask)
{
    CSkinTestHome home(true);
    CSampleBoxDialog dlg;
    dlg.show();
    ASSERT_FALSE(dlg.mask().isEmpty());
    dlg.setRoundedCorners(false);
    EXPECT_TRUE(dlg.mask().isEmpty());
    dlg.setFixedSize(420, 220);
    EXPECT_TRUE(dlg.mask().isEmpty());
}

// Presses the widget under the point, as the window system delivers it, and
// drags by (15, 25); returns how far the dialog moved.
QPoint DragAt(QWidget *dlg, QPoint at)
{
    QWidget *target = dlg->childAt(at);
    if (!target)
        target = dlg;
    const QPoint local = target->mapFrom(dlg, at);
    const QPoint before = dlg->pos();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseMove(target, local + QPoint(15, 25));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local + QPoint(15, 25));
    return dlg->pos() - before;
}

TEST(BoxDialogFrame, DragsByFreeSpotsAndLabelsNotByControls)
{
    CSkinTestHome home(true);
    CSampleBoxDialog dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.move(50, 60);
    const QPoint free(5, 100);
    ASSERT_EQ(dlg.childAt(free), nullptr);
    EXPECT_EQ(DragAt(&dlg, free), QPoint(15, 25));
    EXPECT_EQ(DragAt(&dlg, dlg.label->geometry().center()), QPoint(15, 25));
    EXPECT_EQ(DragAt(&dlg, dlg.edit->geometry().center()), QPoint(0, 0));
    EXPECT_EQ(DragAt(&dlg, dlg.button->geometry().center()), QPoint(0, 0));
    // A label whose text can be selected keeps the press.
    dlg.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    EXPECT_FALSE(dlg.isDragSpot(dlg.label->geometry().center()));
}

} // namespace
