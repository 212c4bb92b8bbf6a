// A translucent vertical bar of checkable items docked at the right edge of a
// host widget, centred vertically. It fades out and collapses to a 12-pixel
// handle when the pointer leaves it and expands when the pointer moves over
// it; a pinned bar stays expanded. Its two items, "PTZ" and "VideoColor",
// show the PTZ and colour panels left of the bar; hiding a panel unchecks its
// item. All side bars share one PTZ panel and one colour panel, made by the
// first bar as its children.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

class CColorControlWidget;
class CPtzCtrlPanel;
class QAction;
class QIcon;
class QPropertyAnimation;

class SideBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    static constexpr int kItemHeight = 60;

    explicit SideBar(QWidget *parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);

    QAction *addAction(const QString &text, const QIcon &icon);
    void addAction(QAction *action);
    QList<QAction *> actions() const { return m_actions; }
    void setHostWidget(QWidget *host);
    void setCollapsed(bool collapse, bool animate);
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    bool isCollapsed() const;
    void setBarVisible(bool visible);
    bool isBarVisible() const { return m_shown; }
    QAction *actionAt(const QPoint &pos) const;
    void reposition();
    QPropertyAnimation *fadeAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The panels all side bars share (null until the first bar exists).
    static CPtzCtrlPanel *ptzPanel();
    static CColorControlWidget *colorPanel();

Q_SIGNALS:
    void mouseEnter();
    void itemPressed(QAction *action);
    void itemClicked(QAction *action);

public Q_SLOTS:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished();
    void onPTZContral(bool bShow);
    void onColorContral(bool bShow);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect itemRect(int index, const QRect &area) const;
    void showPanelBeside(QWidget *panel, int dy, bool show);

    float m_fader = 1.0f;
    QList<QAction *> m_actions;
    QAction *m_pressed = nullptr;
    QPointer<QWidget> m_host;
    bool m_pinned = false;
    bool m_collapsed = true;
    bool m_shown = true;
    QPropertyAnimation *m_animation = nullptr;
};
