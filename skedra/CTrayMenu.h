// The tray icon's menu: "Set" shows Skedra's dialog, "Exit" ends the program.
#pragma once

#include <QMenu>

class QAction;

class CTrayMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CTrayMenu(QWidget *parent = nullptr);

    QAction *setAction() const { return m_set; }
    QAction *exitAction() const { return m_exit; }

Q_SIGNALS:
    void appQuit();
    void appShow();
    void appInfo();

private:
    QAction *m_exit = nullptr;
    QAction *m_set = nullptr;
};
