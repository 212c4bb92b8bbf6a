// A tool button that carries a command code and reports its press and its
// release as clicked(command, value): (code, 1) on a left press, (code, 0) on
// the left release (the checked state for a checkable button), so a held
// button starts a continuous movement and its release stops it. Other mouse
// buttons send nothing, so no start is ever left without its stop.
#pragma once

#include <QToolButton>

class CCommandButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CCommandButton(QWidget *parent = nullptr);

    void setCommand(int command) { m_command = command; }
    int command() const { return m_command; }
    // Paints "ON" (checked, green) or "OFF" (red) over the button.
    void setShowState(bool show);
    bool showState() const { return m_showState; }

Q_SIGNALS:
    void clicked(int command, int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_command = 0;
    bool m_showState = false;
};
