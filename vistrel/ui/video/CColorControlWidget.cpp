/*
 * Builds a small frameless panel of four sliders and turns their positions into colour values for
 * whoever listens. Each slider drives its own label and its own slot; the slots gather all four
 * positions and hand them to emitChanged, which converts and sends them. The flag m_emit gates
 * that path: setColorValues and the two button slots lower it while they work, so that sliders
 * moved by code are not taken for the operator's hand. setupForm has to run before the constructor
 * sizes and connects the controls, because it creates them.
 */
#include "CColorControlWidget.h"

#include "PanelPlacement.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Integer division truncates: 50 gives 64, 100 gives 128, and the slider's lowest position 1 gives
// 1, so the panel's sliders cannot produce 0.
int toColor(int slider)
{
    return slider * 128 / 100;
}

// This truncates as well, so a round trip can lose a step: 63 gives 49, and toColor turns 49 into
// 62. A colour of 0 gives 0, which the slider's range then raises to 1.
int toSlider(int color)
{
    return color * 100 / 128;
}

// The form's texts are translated under its own name.
QString formText(const char *text)
{
    return QCoreApplication::translate("CColorControl", text);
}

} // namespace

CColorControlWidget::CColorControlWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ColorControlWidget"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    m_title = new CDialogTitle(this);
    m_title->setTitle(tr("VideoColor"));
    // The skin's title colour: black would vanish on the dark title band.
    m_title->setTitleColor(skinColor(SkinTitleTextColor));
    m_title->setMinButtonHidden(true);
    m_title->hideMaxButton();
    m_title->setSkinPath(skinPath());
    m_title->setFixedHeight(scaledPixels(20));

    auto *content = new QWidget(this);
    // The slider, label and button members are null until this call has made them; everything
    // below relies on them.
    setupForm(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(m_title);
    layout->addWidget(content);

    m_chromaValue->setFixedWidth(scaledPixels(25));
    // Replaces the unscaled minimum size from setupForm with one that follows the display scale.
    m_btnDefalut->setFixedSize(scaledPixels(70), scaledPixels(21));
    for (QSlider *slider : { m_chromaSlider, m_hueSlider, m_contrastSlider, m_saturationSlider })
        slider->setFixedHeight(scaledPixels(25));
    m_btnDefalut->setObjectName(QStringLiteral("ColorToolButton"));
    m_btnSetDefalut->setObjectName(QStringLiteral("ColorToolButton"));
    m_btnSetDefalut->hide();

    const struct
    {
        QSlider *slider;
        QLabel *value;
        void (CColorControlWidget::*slot)(int);
    } rows[] = { { m_chromaSlider, m_chromaValue, &CColorControlWidget::onBrightnessChanged },
        { m_hueSlider, m_hueValue, &CColorControlWidget::onHueChanged },
        { m_contrastSlider, m_contrastValue, &CColorControlWidget::onContrastChanged },
        { m_saturationSlider, m_saturationValue, &CColorControlWidget::onSaturationChanged } };
    // Connected only after setupForm has put the sliders at 50, so construction emits nothing. The
    // label's connection does not pass through m_emit: it shows the slider position, not the
    // colour value, and follows silent changes too.
    for (const auto &row : rows) {
        connect(row.slider, &QSlider::valueChanged, row.value, qOverload<int>(&QLabel::setNum));
        connect(row.slider, &QSlider::valueChanged, this, row.slot);
    }
    connect(m_btnDefalut, &QToolButton::clicked, this, &CColorControlWidget::onDefault);
    connect(m_btnSetDefalut, &QToolButton::clicked, this, &CColorControlWidget::onSetDefault);

    resize(scaledPixels(250), scaledPixels(150));
}

void CColorControlWidget::setupForm(QWidget *content)
{
    content->setObjectName(QStringLiteral("CColorControl"));
    content->resize(247, 162);
    auto *grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(10, 6, 6, 6);
    // Each row holds the addresses of the members that the loop below fills. The rows stand in
    // display order, with hue second, while the signals carry hue last.
    const struct
    {
        const char *name;
        const char *text;
        QSlider **slider;
        QLabel **value;
    } rows[] = {
        { "m_brightness", QT_TRANSLATE_NOOP("CColorControl", "Brightness"), &m_chromaSlider, &m_chromaValue },
        { "m_hue", QT_TRANSLATE_NOOP("CColorControl", "Hue"), &m_hueSlider, &m_hueValue },
        { "m_contrast", QT_TRANSLATE_NOOP("CColorControl", "Contrast"), &m_contrastSlider, &m_contrastValue },
        { "m_saturation", QT_TRANSLATE_NOOP("CColorControl", "Saturation"), &m_saturationSlider, &m_saturationValue },
    };
    for (int r = 0; r < 4; ++r) {
        auto *label = new QLabel(formText(rows[r].text), content);
        label->setObjectName(QLatin1String(rows[r].name));
        // 64 at scale 1, but never narrower than the translated name.
        label->setMaximumWidth(std::max(scaledPixels(64), label->sizeHint().width()));
        auto *slider = new QSlider(Qt::Horizontal, content);
        slider->setRange(1, 100);
        // Neutral until the grid hands over the active window's values; the
        // label reads the neutral colour value until the slider moves.
        slider->setValue(50);
        slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *value = new QLabel(QStringLiteral("64"), content);
        grid->addWidget(label, r, 0);
        grid->addWidget(slider, r, 1, 1, 2);
        grid->addWidget(value, r, 3);
        *rows[r].slider = slider;
        *rows[r].value = value;
    }
    m_chromaSlider->setObjectName(QStringLiteral("m_chromaSlider"));
    m_hueSlider->setObjectName(QStringLiteral("m_hueSlider"));
    m_contrastSlider->setObjectName(QStringLiteral("m_contrastSlider"));
    m_saturationSlider->setObjectName(QStringLiteral("m_saturationSlider"));

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnDefalut = new QToolButton(content);
    m_btnDefalut->setText(formText(QT_TRANSLATE_NOOP("CColorControl", "Reset")));
    m_btnDefalut->setMinimumSize(70, 21);
    m_btnSetDefalut = new QToolButton(content);
    m_btnSetDefalut->setText(formText(QT_TRANSLATE_NOOP("CColorControl", "SetDefault")));
    m_btnSetDefalut->setMinimumSize(85, 21);
    buttons->addWidget(m_btnDefalut);
    buttons->addWidget(m_btnSetDefalut);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 4, 0, 1, 4);
}

// Takes slider positions in the signal's order and converts them here, so the slots never handle
// colour values. With m_emit down the change is dropped, not kept for later.
void CColorControlWidget::emitChanged(int brightness, int contrast, int saturation, int hue)
{
    if (m_emit)
        Q_EMIT colorChanged(toColor(brightness), toColor(contrast), toColor(saturation), toColor(hue));
}

// Like the three slots after it, this passes its argument for its own slider and reads the other
// three from the controls. Called directly, it reports the given value without moving the slider.
void CColorControlWidget::onBrightnessChanged(int value)
{
    emitChanged(value, m_contrastSlider->value(), m_saturationSlider->value(), m_hueSlider->value());
}

void CColorControlWidget::onContrastChanged(int value)
{
    emitChanged(m_chromaSlider->value(), value, m_saturationSlider->value(), m_hueSlider->value());
}

void CColorControlWidget::onSaturationChanged(int value)
{
    emitChanged(m_chromaSlider->value(), m_contrastSlider->value(), value, m_hueSlider->value());
}

void CColorControlWidget::onHueChanged(int value)
{
    emitChanged(m_chromaSlider->value(), m_contrastSlider->value(), m_saturationSlider->value(), value);
}

void CColorControlWidget::setColorValues(int brightness, int contrast, int saturation, int hue)
{
    // Each setValue that changes a position calls its slot at once. Without the flag, up to four
    // signals would go out, the first ones mixing new values with the old ones of sliders not yet
    // set.
    m_emit = false;
    m_chromaSlider->setValue(toSlider(brightness));
    m_contrastSlider->setValue(toSlider(contrast));
    m_saturationSlider->setValue(toSlider(saturation));
    m_hueSlider->setValue(toSlider(hue));
    m_emit = true;
}

void CColorControlWidget::onDefault()
{
    // Keeps the sliders' own slots quiet while they return to 50; the neutral values are then sent
    // directly, past emitChanged, even when no slider moved.
    m_emit = false;
    for (QSlider *slider : { m_chromaSlider, m_hueSlider, m_contrastSlider, m_saturationSlider })
        slider->setValue(50);
    Q_EMIT colorChanged(64, 64, 64, 64);
    Q_EMIT defaultColor();
    m_emit = true;
}

// Sends the current positions as colour values and leaves the sliders where they are.
void CColorControlWidget::onSetDefault()
{
    m_emit = false;
    Q_EMIT colorDefault(toColor(m_chromaSlider->value()), toColor(m_contrastSlider->value()),
        toColor(m_saturationSlider->value()), toColor(m_hueSlider->value()));
    m_emit = true;
}

void CColorControlWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The centred position depends on the panel's size, so it is worked out again after each
    // resize. A resize made while hidden, such as the constructor's, is delivered before the panel
    // first shows.
    centreOnOwnScreen(this);
}
