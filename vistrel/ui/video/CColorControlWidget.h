// The colour panel of a window grid: four sliders (brightness, hue,
// contrast, saturation) for the active video window. The sliders run from 1
// to 100; the values emitted and taken run from 0 to 128 (slider x 128 / 100,
// value x 100 / 128, truncated; 64 is neutral). Signals carry (brightness,
// contrast, saturation, hue). setColorValues sets the sliders silently;
// Reset sends one colorChanged(64, 64, 64, 64) and then defaultColor().
#pragma once

#include <QFrame>

class CDialogTitle;
class QLabel;
class QSlider;
class QToolButton;

class CColorControlWidget : public QFrame
{
    Q_OBJECT

public:
    explicit CColorControlWidget(QWidget *parent = nullptr);

    void setColorValues(int brightness, int contrast, int saturation, int hue);

    CDialogTitle *titleBar() const { return m_title; }
    QSlider *brightnessSlider() const { return m_chromaSlider; }
    QSlider *contrastSlider() const { return m_contrastSlider; }
    QSlider *saturationSlider() const { return m_saturationSlider; }
    QSlider *hueSlider() const { return m_hueSlider; }
    QLabel *brightnessValue() const { return m_chromaValue; }
    QLabel *contrastValue() const { return m_contrastValue; }
    QLabel *saturationValue() const { return m_saturationValue; }
    QLabel *hueValue() const { return m_hueValue; }
    QToolButton *resetButton() const { return m_btnDefalut; }

Q_SIGNALS:
    void colorChanged(int brightness, int contrast, int saturation, int hue);
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void defaultColor();

public Q_SLOTS:
    void onBrightnessChanged(int value);
    void onContrastChanged(int value);
    void onSaturationChanged(int value);
    void onHueChanged(int value);
    void onSetDefault();
    void onDefault();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupForm(QWidget *content);
    void emitChanged(int brightness, int contrast, int saturation, int hue);

    CDialogTitle *m_title = nullptr;
    QSlider *m_chromaSlider = nullptr; // brightness
    QSlider *m_hueSlider = nullptr;
    QSlider *m_contrastSlider = nullptr;
    QSlider *m_saturationSlider = nullptr;
    QLabel *m_chromaValue = nullptr;
    QLabel *m_hueValue = nullptr;
    QLabel *m_contrastValue = nullptr;
    QLabel *m_saturationValue = nullptr;
    QToolButton *m_btnDefalut = nullptr; // Reset
    QToolButton *m_btnSetDefalut = nullptr; // SetDefault, hidden
    bool m_emit = true;
};
