// The small picture of a tour project's window layout on its tile: a filled
// rectangle with the grid lines of the layout (square grids of 4 to 64
// windows, one large window with five or seven small ones). Any other count
// shows the background only.
#pragma once

#include <QLine>
#include <QVector>
#include <QWidget>

class CTourNodeWnd : public QWidget
{
    Q_OBJECT

public:
    explicit CTourNodeWnd(QWidget *parent = nullptr);

    // Does not repaint by itself.
    void setWndNum(int count) { m_wndNum = count; }
    int wndNum() const { return m_wndNum; }

    // The lines drawn for a layout of count windows on a width x height picture.
    static QVector<QLine> layoutLines(int count, int width, int height);

Q_SIGNALS:
    // A left-button press and release inside the picture.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_wndNum = 4;
    bool m_pressed = false;
};
