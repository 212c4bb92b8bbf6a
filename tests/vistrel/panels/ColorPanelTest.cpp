// The colour panel: two scales (sliders 1-100, values 0-128), silent set-up
// from the window grid, and Reset.
#include "../kit/KitTestSupport.h"
#include "ui/CDialogTitle.h"
#include "ui/video/CColorControlWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

namespace {

// GoogleTest builds a new fixture for each test, so the skin home exists before a panel is created
// in the test body and outlives it.
class ColorPanelTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true, ScaleConfig(0) };
};

// Lists the expected arguments in the order of the signal: brightness, contrast, saturation, hue.
QList<QVariant> values(int b, int c, int s, int h)
{
    return { b, c, s, h };
}

// A slider position becomes position * 128 / 100 with the fraction dropped: 99 gives 126.72 and so
// 126, 10 gives 12.8 and so 12, 75 gives exactly 96. A move of one slider still sends four values,
// the other three as they stand.
TEST_F(ColorPanelTest, SlidersSendAllFourValuesInTheColourScale)
{
    CColorControlWidget panel;
    EXPECT_EQ(panel.objectName(), "ColorControlWidget");
    EXPECT_EQ(panel.size(), QSize(250, 150));
    EXPECT_TRUE(panel.titleBar()->maxButton()->isHidden());
    for (QLabel *label : { panel.brightnessValue(), panel.contrastValue(), panel.saturationValue(), panel.hueValue() })
        EXPECT_EQ(label->text(), "64");
    QSignalSpy spy(&panel, &CColorControlWidget::colorChanged);
    panel.brightnessSlider()->setValue(100);
    panel.brightnessSlider()->setValue(1);
    panel.hueSlider()->setValue(99);
    panel.contrastSlider()->setValue(75);
    panel.saturationSlider()->setValue(10);
    ASSERT_EQ(spy.size(), 5);
    EXPECT_EQ(spy.at(0), values(128, 64, 64, 64));
    EXPECT_EQ(spy.at(1), values(1, 64, 64, 64));
    EXPECT_EQ(spy.at(2), values(1, 64, 64, 126));
    EXPECT_EQ(spy.at(3), values(1, 96, 64, 126));
    EXPECT_EQ(spy.at(4), values(1, 96, 12, 126));
    EXPECT_EQ(panel.brightnessValue()->text(), "1");
}

// Set-up converts back with value * 100 / 128, so 127 gives 99.2 and so 99. It must stay silent,
// or loading a window's colours would send them out again as a change.
TEST_F(ColorPanelTest, SetColorValuesIsSilentAndResetSendsOnce)
{
    CColorControlWidget panel;
    QList<QString> order;
    QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
    QObject::connect(&panel, &CColorControlWidget::colorChanged, [&order]() { order.append("colorChanged"); });
    QObject::connect(&panel, &CColorControlWidget::defaultColor, [&order]() { order.append("defaultColor"); });

    panel.setColorValues(128, 64, 0, 127);
    EXPECT_EQ(panel.brightnessSlider()->value(), 100);
    EXPECT_EQ(panel.contrastSlider()->value(), 50);
    EXPECT_EQ(panel.saturationSlider()->value(), 1); // 0 clamps to the slider's minimum
    EXPECT_EQ(panel.hueSlider()->value(), 99);
    // The label follows the clamped slider, not the 0 that was passed in.
    EXPECT_EQ(panel.saturationValue()->text(), "1");
    EXPECT_TRUE(order.isEmpty());

    panel.resetButton()->click();
    // Four sliders move, but the new colours go out once, and before the notice that the defaults
    // are back.
    EXPECT_EQ(order, (QList<QString> { "colorChanged", "defaultColor" }));
    EXPECT_EQ(changed.at(0), values(64, 64, 64, 64));
    for (QSlider *slider :
        { panel.brightnessSlider(), panel.contrastSlider(), panel.saturationSlider(), panel.hueSlider() })
        EXPECT_EQ(slider->value(), 50);
    // Emitting again afterwards.
    panel.hueSlider()->setValue(100);
    // Reset blocks the signal only for its own duration; the next move is sent again, with 100
    // giving the full 128.
    EXPECT_EQ(changed.last(), values(64, 64, 64, 128));
}

} // namespace
