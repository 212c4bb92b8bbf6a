// The default skin read as an operator reads it: button captions whole at
// the interface scales, indicators and tool icons that stand out from their
// faces, and status colours that read on the skin's dark backgrounds.
#include "SkinTestHome.h"
#include "ui/CMainTab.h"
#include "ui/ScaledPixels.h"
#include "ui/sTabInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// How wide the button's caption is drawn: the columns in which a shot of the
// button differs from a shot of it without its text. A caption cut at the
// button's edges or elided is narrower than the caption itself.
int DrawnCaptionWidth(QAbstractButton *button)
{
    const QString text = button->text();
    const QImage with = button->grab().toImage();
    button->setText(QString());
    const QImage without = button->grab().toImage();
    button->setText(text);
    int left = with.width();
    int right = -1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < left ? 0 : right - left + 1;
}

// The width the caption takes when drawn whole: its widest line.
int WholeCaptionWidth(const QAbstractButton *button)
{
    int widest = 0;
    for (const QString &line : button->text().split(QLatin1Char('\n')))
        widest = std::max(widest, button->fontMetrics().tightBoundingRect(line.trimmed()).width());
    return widest;
}

// Relative luminance and contrast ratio as the web's accessibility rules
// define them.
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of the image has with the colour.
double StrongestContrast(const QImage &image, const QColor &against)
{
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255)
                best = std::max(best, Contrast(pixel, against));
        }
    }
    return best;
}

// How well the button's caption stands out: the strongest contrast of a
// pixel the caption changes with what lies there without the caption.
double CaptionContrast(QAbstractButton *button)
{
    const QString text = button->text();
    const QImage with = button->grab().toImage();
    button->setText(QString());
    const QImage without = button->grab().toImage();
    button->setText(text);
    double best = 1;
    for (int y = 0; y < with.height() && y < without.height(); ++y) {
        for (int x = 0; x < with.width() && x < without.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                best = std::max(best, Contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
        }
    }
    return best;
}

// The skin at a zoom level with its style sheet and font on the application,
// as the program starts; the plain look comes back afterwards.
class CStyledSkin
{
public:
    explicit CStyledSkin(int zoomLevel)
        : m_home(true, QByteArray("[GUI]\nCustomZoom=true\nZoomMultiple=") + QByteArray::number(zoomLevel) + "\n")
        , m_font(QApplication::font())
    {
        qApp->setStyleSheet(skinStyleSheet());
        QFont font = m_font;
        font.setPointSize(CMainIni::getFontSize());
        font.setFamily(CMainIni::getFont());
        QApplication::setFont(font);
    }
    ~CStyledSkin()
    {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
    }

private:
    CSkinTestHome m_home;
    QFont m_font;
};

} // namespace

TEST(SkinReadability, CaptionsFitTheirButtonsAtEveryScale)
{
    for (int level : { 0, 4 }) {
        CStyledSkin skin(level);
        SCOPED_TRACE(testing::Message() << "zoom level " << level);

        // Main tab bar captions: 14 characters stay on one line in a tab of
        // the configured width.
        for (const char *caption : { "Device Manager", "Record\n Settings", "Monitor(1)", "System\n Config" }) {
            QWidget bar;
            CMainTab tab(&bar);
            tab.setFixedWidth(CMainIni::getMainTabBarFunctionButtonSize());
            const sTabInfo info { 1, QString::fromLatin1(caption), QIcon(skinPath() + "/buttons/Home.png"), false,
                nullptr };
            tab.setTabInfo(info, QString::fromLatin1(caption).contains('\n'));
            tab.adjustSize();
            EXPECT_GE(DrawnCaptionWidth(tab.tabButton()), WholeCaptionWidth(tab.tabButton()) - 2) << caption;
        }

        // The pages' common buttons at the sizes the pages give them.
        const struct
        {
            const char *text;
            int width;
            int height;
        } buttons[] = {
            { "Clear List", 70, 25 },
            { "Previous Page", 100, 30 },
            { "Next Page", 100, 30 },
            { "Search", 100, 30 },
        };
        for (const auto &b : buttons) {
            QToolButton button;
            button.setObjectName(QStringLiteral("CommonToolButton"));
            button.setText(QString::fromLatin1(b.text));
            button.setFixedSize(scaledPixels(b.width), scaledPixels(b.height));
            EXPECT_GE(DrawnCaptionWidth(&button), WholeCaptionWidth(&button) - 2) << b.text;
        }
    }
}

TEST(SkinReadability, RadioIndicatorsAndFileDialogToolsStandOut)
{
    CStyledSkin skin(0);
    const QColor face = skinColor(SkinBoxDialogBack);

    QWidget page;
    page.setStyleSheet(QStringLiteral("background-color: %1;").arg(face.name()));
    auto *box = new QVBoxLayout(&page);
    auto *off = new QRadioButton(QString(), &page);
    auto *on = new QRadioButton(QString(), &page);
    on->setChecked(true);
    box->addWidget(off);
    box->addWidget(on);
    page.adjustSize();
    for (QRadioButton *radio : { off, on }) {
        const QImage shot = radio->grab().toImage();
        EXPECT_GE(StrongestContrast(shot, face), 1.5) << "radio indicator, checked " << radio->isChecked();
    }

    // The file dialog's own tool buttons carry the toolkit's dark icons.
    QFileDialog dialog(nullptr, QStringLiteral("Browse"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(600, 400);
    dialog.ensurePolished();
    const QList<QToolButton *> tools = dialog.findChildren<QToolButton *>();
    ASSERT_FALSE(tools.isEmpty());
    for (QToolButton *tool : tools) {
        if (tool->icon().isNull())
            continue;
        tool->resize(tool->sizeHint());
        const QImage shot = tool->grab().toImage();
        const QColor background = shot.pixelColor(1, shot.height() / 2);
        EXPECT_GE(StrongestContrast(shot, background), 3.0) << qPrintable(tool->objectName());
    }

    // Its own push buttons ("Choose", "Open", "Cancel") carry the skin's
    // light text, so their faces must be dark.
    dialog.setFileMode(QFileDialog::Directory);
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    ASSERT_GE(buttons.size(), 2);
    for (QPushButton *button : buttons) {
        if (button->text().isEmpty())
            continue;
        button->resize(button->sizeHint());
        EXPECT_GE(CaptionContrast(button), 3.0) << qPrintable(button->text());
        EXPECT_GE(DrawnCaptionWidth(button), WholeCaptionWidth(button) - 2) << qPrintable(button->text());
    }
}

TEST(SkinReadability, StatusColoursReadOnTheDarkBackgrounds)
{
    CSkinTestHome home(true);
    for (const char *status : { "#StatusConnected", "#StatusFailed" }) {
        const QColor colour = skinNamedColor(QString::fromLatin1(status), QColor());
        ASSERT_TRUE(colour.isValid()) << status << " is named by the skin";
        for (int background : { SkinBoxDialogBack, SkinMainBack, SkinMessageBoxBack }) {
            EXPECT_GE(Contrast(colour, skinColor(background)), 4.5) << status << " on skin colour " << background;
        }
        for (const char *background : { "#InputBack", "#PanelBack", "#ControlBack" }) {
            EXPECT_GE(Contrast(colour, skinNamedColor(QString::fromLatin1(background), QColor())), 4.5)
                << status << " on " << background;
        }
    }
}

TEST(SkinReadability, StatusColoursFallBackToThePlainOnes)
{
    CSkinTestHome home(false);
    EXPECT_EQ(skinNamedColor(QStringLiteral("#StatusConnected"), QColor(0, 0, 255)), QColor(0, 0, 255));
}
