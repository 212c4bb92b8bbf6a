// A dimming backdrop: a frameless, half-transparent dark dialog over which a
// rounded frame window (CWindow, radius 15) stays centred. Content goes into
// window().
#pragma once

#include <QDialog>

class CWindow;

class CFancyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CFancyDialog(QWidget *parent = nullptr);

    CWindow *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void centreWindow();

    CWindow *m_window = nullptr;
};
