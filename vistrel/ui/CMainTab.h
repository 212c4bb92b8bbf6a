// One tab of the main tab bar: a checkable picture button with the
// function's caption and, for closable tabs, a small close button shown while
// the pointer is on the tab. A closable current tab can be dragged out of the
// window (its page then moves to a new window) or onto another window's bar.
#pragma once

#include "sTabInfo.h"

#include <QPoint>
#include <QWidget>

class QToolButton;

class CMainTab : public QWidget
{
    Q_OBJECT

public:
    explicit CMainTab(QWidget *parentBar);

    void setTabInfo(const sTabInfo &info, bool twoLines);
    sTabInfo tabInfo() const { return m_info; }
    QToolButton *tabButton() const { return m_button; }
    QToolButton *closeButton() const { return m_closeButton; }
    void setChecked(bool checked);

public Q_SLOTS:
    void onClosed();
    void onToggled(bool checked);

Q_SIGNALS:
    void clicked(bool checked);
    void closed(QToolButton *button);
    void dropWidget(sTabInfo info, int mode);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tab button's press and move, seen through the event filter.
    void pressed(const QPoint &position);
    bool moved(QMouseEvent *event);

    QToolButton *m_button = nullptr;
    QToolButton *m_closeButton = nullptr;
    QPoint m_pressPosition;
    sTabInfo m_info;
};
