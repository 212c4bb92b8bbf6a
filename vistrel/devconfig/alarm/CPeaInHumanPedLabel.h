// The drawing surface of the humanoid rule dialog: over the captured picture
// it shows the cordon line (two end points) or the alert area (up to 8
// points) with yellow arrows for the forbidden direction, and lets the
// operator drag single points or the whole shape. Points are kept in pixels
// of the geometry loadRule was given; the rule itself is in 1/8192 of the
// picture's width and height.
//
// loadRule's rule pointer is the dialog's rule entry from byte 20 on: +4 the
// kind, +8 the 76-byte line block, +84 the 104-byte area block. The label
// copies the blocks; it writes into the entry only a negative line
// direction (as 2). GUI thread only.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <array>

class CPeaInHumanPedLabel : public QLabel
{
public:
    static constexpr int kMaxPoints = 8;
    static constexpr int kLineBlock = 76;
    static constexpr int kAreaBlock = 104;

    struct Arrow
    {
        QPointF base, tip, wing1, wing2;
    };

    explicit CPeaInHumanPedLabel(QWidget *parent = nullptr);

    void loadRule(const QString &path, const QRect &geometry, char *rule);
    // The line block with the current end points (kind 0), else as loaded.
    const char *lineRule();
    // The area block with the current points (kind 1), else as loaded.
    const char *areaRule();

    int kind() const { return m_kind; }
    int pointCount() const { return m_count; }
    QPointF point(int index) const { return m_points[size_t(index)]; }
    const Arrow &arrow(int index) const { return m_arrows[size_t(index)]; }
    QString picturePath() const { return m_path; }

    static Arrow makeArrow(const QPointF &from, const QPointF &to);
    static int distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);
    bool hitShape(const QPointF &p) const;
    bool isInDrawingArea(const QPointF &p) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setPoint(const QPointF &pos, int index);
    int direction() const;
    double areaWidth() const { return m_geometry.width(); }
    double areaHeight() const { return m_geometry.height(); }

    std::array<QPointF, kMaxPoints> m_points {};
    std::array<QRectF, kMaxPoints> m_grab {};
    std::array<Arrow, 2> m_arrows {};
    int m_count = 0;
    int m_kind = -1;
    std::array<char, kLineBlock> m_line {};
    std::array<char, kAreaBlock> m_area {};
    QString m_path;
    QPixmap m_picture;
    QRect m_geometry;
    int m_grabbed = -1;
    bool m_pointGrabbed = false;
    bool m_shapeGrabbed = false;
    QPointF m_dragRef;
    QPointF m_mouse;
};
