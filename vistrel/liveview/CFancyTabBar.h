// A frameless strip docked at the right edge of a host widget: a dark band
// while the pointer is over it, fading to a 12-pixel handle with an arrow
// when it leaves (80 x 200 expanded, 12 x 200 collapsed). A pinned bar stays
// expanded.
#pragma once

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

class CFancyTabBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    explicit CFancyTabBar(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);

    void setHostWidget(QWidget *host);
    void setCollapsed(bool collapse, bool animate);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    bool isCollapsed() const;
    QPropertyAnimation *fadeAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void mouseEnter();

public Q_SLOTS:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    float m_fader = 1.0f;
    QPointer<QWidget> m_host;
    bool m_pinned = false;
    bool m_collapsed = true;
    QPropertyAnimation *m_animation = nullptr;
};
