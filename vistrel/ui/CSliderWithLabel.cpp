/*
 * Couples a slider and a label through valueChanged, so the label follows changes made by the user
 * and by setValue alike.
 */
#include "CSliderWithLabel.h"

#include "ScaledPixels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

CSliderWithLabel::CSliderWithLabel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledPixels(15));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setFixedHeight(scaledPixels(22));
    // Matches the slider's initial value; valueChanged fires only on a change, so nothing else
    // would fill the label at the start.
    m_label = new QLabel(QStringLiteral("0"), this);
    m_label->setFixedWidth(scaledPixels(30));
    layout->addWidget(m_slider);
    layout->addWidget(m_label);
    connect(m_slider, &QSlider::valueChanged, this, &CSliderWithLabel::onSliderValueChanged);
}

void CSliderWithLabel::setRange(int minimum, int maximum)
{
    // If the current value falls outside the new range, the slider moves it inside and the label
    // follows.
    m_slider->setRange(minimum, maximum);
}

void CSliderWithLabel::setSingleStep(int step)
{
    m_slider->setSingleStep(step);
}

int CSliderWithLabel::value() const
{
    return m_slider->value();
}

void CSliderWithLabel::setValue(int value)
{
    m_slider->setValue(value);
}

void CSliderWithLabel::onSliderValueChanged(int value)
{
    m_label->setText(QString::number(value));
}
