// A horizontal slider with its value shown beside it. It has no signal of
// its own: users read value().
#pragma once

#include <QWidget>

class QLabel;
class QSlider;

class CSliderWithLabel : public QWidget
{
    Q_OBJECT

public:
    explicit CSliderWithLabel(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setSingleStep(int step);
    int value() const;
    void setValue(int value);
    QSlider *slider() const { return m_slider; }
    QLabel *label() const { return m_label; }

public Q_SLOTS:
    void onSliderValueChanged(int value);

private:
    QSlider *m_slider = nullptr;
    QLabel *m_label = nullptr;
};
