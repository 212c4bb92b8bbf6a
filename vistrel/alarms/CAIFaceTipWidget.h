// A small frameless pop-up showing one face (its picture or its attribute
// icon) with the age. In mode 0 it fades: held at 0.7 opacity while hovered,
// and from 50 ticks after the pointer left it loses 0.005 per 10 ms tick
// until it is invisible. The fade runs on a GUI-thread timer. Closing the
// window deletes the tip.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;

class CAIFaceTipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAIFaceTipWidget(int mode, QWidget *parent = nullptr);
    ~CAIFaceTipWidget() override;

    void setFaceInfo(bool glasses, bool male, bool smiling, bool hat, int age, const QImage *picture = nullptr);
    double opacity() const { return m_opacitySteps / 200.0; }
    bool isFading() const;
    // One fade step, as the 10 ms timer runs it.
    void fadeTick();
    QLabel *ageLabel() const { return m_age; }
    QLabel *pictureLabel() const { return m_picture; }

public Q_SLOTS:
    void onBtnClose();
    void changeSkin();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void applyBackground(const QPixmap &background);

    int m_mode = 0;
    // Opacity in steps of 0.005 (200 = opaque), so the fade reaches 0 exactly.
    int m_opacitySteps = 200;
    bool m_hovered = false;
    int m_ticks = 0;
    int m_fadeTimer = 0;
    QPoint m_dragOffset;
    QPixmap m_background;
    QLabel *m_age = nullptr;
    QLabel *m_ageCaption = nullptr;
    QLabel *m_picture = nullptr;
    QImage m_face;
};
