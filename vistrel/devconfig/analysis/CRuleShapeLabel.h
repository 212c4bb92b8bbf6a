// What the two rule drawing labels of the video analysis dialogs share: a
// captured picture stretched over the label, up to 8 shape points in label
// pixels with their 30 x 30 grab squares, and the mouse handling that drags
// one point or the whole shape inside the 800 x 450 (scaled) picture.
//
// Points keep the normalised value (1/8192 of the picture rectangle) they
// were loaded with; a getter replaces only the points the operator moved, so
// an untouched shape goes back exactly as the device sent it.
//
// The label owns its picture file only when the configuration window's own
// capture wrote it into the capture folder: it removes that file when it
// takes the next picture and when it is destroyed; any other path is left
// alone. A picture that does not load leaves the label as it was. The
// scaled picture is cached, so a paint during a drag only draws it and the
// shape. GUI thread only.
#pragma once

#include "AnalysisRuleLayout.h"

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <array>
#include <cstdint>

class QPainter;

class CRuleShapeLabel : public QLabel
{
public:
    static constexpr int kMaxPoints = analysis_layout::kMaxPoints;

    explicit CRuleShapeLabel(QWidget *parent = nullptr);
    ~CRuleShapeLabel() override;

    int pointCount() const { return m_count; }
    QPointF point(int index) const { return m_points[size_t(index)]; }
    QRectF grabSquare(int index) const { return m_grab[size_t(index)]; }
    int grabbedIndex() const { return m_grabbed; }
    bool movingPoint() const { return m_pointMove; }
    bool movingShape() const { return m_shapeMove; }
    QString picturePath() const { return m_path; }
    QRect pictureRect() const { return m_pictureRect; }
    bool hasPicture() const { return !m_picture.isNull(); }

    // truncate(pixel x 8192 / size); 0 for an empty picture rectangle.
    static int16_t toUnit(double pixel, int size);
    // Whole-pixel distance from p to the segment a-b.
    static int distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b);
    // Both coordinates plus 4 x scale inside the picture rectangle.
    bool isInPictureRect(const QPointF &p) const;
    virtual bool hitShape(const QPointF &p) const = 0;

protected:
    // Steps shared by both labels when they take a picture: false when the
    // label must not take the rule (empty path, or a new picture that does
    // not load).
    bool takePicture(const QString &path, const QRect &pictureRect);
    // Loads point i from its normalised value, on whole pixels.
    void loadAreaPoint(int index, int16_t x, int16_t y);
    void loadPoint(int index, const QPointF &pixel);
    void setCount(int count);
    void clearPoints();
    // Writes the moved points among the first count back as normalised values
    // at data + at (int16 pairs).
    void storeMovedPoints(char *data, int at) const;

    virtual void setPoint(const QPointF &p, int index);
    virtual void paintShape(QPainter &painter) = 0;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    std::array<QPointF, kMaxPoints> m_points {};

private:
    void movePoint(const QPointF &p, int index);

    std::array<QRectF, kMaxPoints> m_grab {};
    std::array<bool, kMaxPoints> m_moved {};
    int m_count = 0;
    int m_grabbed = -1;
    bool m_pointMove = false;
    bool m_shapeMove = false;
    QPointF m_dragOrigin;
    QPointF m_lastMouse;
    QString m_path;
    QRect m_pictureRect;
    QPixmap m_picture;
    QPixmap m_scaled;
};
