// Up to four lines of OSD text over the captured picture of the "Overlay"
// page, dragged like COverplayOSDWidget inside the area that setOsdLines
// sets. The widget keeps its own copy of one 796-byte OSD block (lines of 64
// bytes at 28, 92, 156 and 220, each read only up to its slot's end); the
// label holds the longest line, by which the owner sizes the widget.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <array>

class QLabel;

class COsdInfoWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBlockSize = 796;

    explicit COsdInfoWidget(QWidget *parent);

    void setOsdLines(int x, int y, int width, int height, int count, const char *block);

    QPoint anchor() const { return m_anchor; }
    bool isDragging() const { return m_dragging; }
    QLabel *label() const { return m_label; }
    // Line i of the widget's copy (0 to 3).
    QString line(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPoint m_anchor;
    QRect m_pressGeometry;
    QLabel *m_label = nullptr;
    int m_count = 0;
    std::array<char, kBlockSize> m_block {};
    bool m_dragging = false;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
};
