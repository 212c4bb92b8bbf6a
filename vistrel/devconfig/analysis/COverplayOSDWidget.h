// One line of overlay text (the channel title or the date/time text) over the
// captured picture of the "Overlay" page. The operator drags it with any mouse
// button; it stays inside the drag area set by setBoundsAndText, whose limits
// are computed from the widget's size at that call, so the owner calls it
// again after each resize. After a release anchor() is the widget's top-left
// corner in the owner's coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;

class COverplayOSDWidget : public QWidget
{
    Q_OBJECT

public:
    COverplayOSDWidget(QWidget *parent, int kind);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setBoundsAndText(int x, int y, int width, int height, const QString &text);
    QFont labelFont() const;

    int kind() const { return m_kind; }
    QPoint anchor() const { return m_anchor; }
    bool isDragging() const { return m_dragging; }
    // The hidden label that holds the text and the font it is measured in.
    QLabel *label() const { return m_label; }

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
    QString m_text;
    int m_kind = 0;
    bool m_dragging = false;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
};
