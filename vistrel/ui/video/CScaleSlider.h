// The digital-zoom slider a video surface shows over a two-lens camera's
// window: 71 positions (0 to 70) with a dotted track and a floating label
// that reads the zoom factor "1.0" to "8.0". Its background is left
// unpainted, so it lies see-through over the video.
//
// The slider is a child of the surface (the surface positions it in its own
// coordinates), so it composes over the picture like every other overlay.
// sendValue is declared for the surface but never emitted: the surface
// follows the slider through an event filter (see QSubWidget).
#pragma once

#include <QSlider>

class QLabel;

class CScaleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit CScaleSlider(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    // Set by the surface while the left button holds the slider.
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }

public Q_SLOTS:
    // Moves the label over the value and writes the factor into it.
    void onValueChanged(int value);

Q_SIGNALS:
    void sendValue(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label = nullptr;
    bool m_pressed = false;
};
