// A large tool button for a dark panel: its default action's icon with a soft
// drop shadow, an optional heading above and subtitle below (action
// properties "titledAction", "heading", "subtitle"), a hover glow that fades
// in and out (the "fader" property, 0 to 1) and a darker band while pressed
// or checked.
#pragma once

#include <QToolButton>

class FancyToolButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    explicit FancyToolButton(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    // Shows or hides the button for good: the action's visibility no longer
    // decides.
    void pinVisibility(bool visible);

    bool event(QEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void actionChanged();

private:
    float m_fader = 0;
    bool m_pinned = false;
};
