// The small clear button inside the filter box's edge. It paints only its
// icon, at the opacity of its "fader" property, and fades in and out with
// fadeTo.
#pragma once

#include <QToolButton>

class IconButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    explicit IconButton(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    // A 160 ms linear animation of the fader from its current value to 1
    // (visible) or 0.
    void fadeTo(bool visible);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_fader = 0;
};
