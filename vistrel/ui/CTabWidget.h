// A tab widget whose tab bar is public, so the page that holds it can style
// and steer the bar (the playback page's search tabs, the alarm set page).
#pragma once

#include <QTabWidget>

class CTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CTabWidget(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return QTabWidget::tabBar(); }
};
