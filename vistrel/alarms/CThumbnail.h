// The map view's overview in its lower-right corner: the map picture reduced
// to w x h (w 200, h following the view's aspect ratio), a green rectangle
// over the part the view shows and a red dot per symbol. A left click or drag
// asks the view to centre on that point (translateto, scene pixels). A 15 x 15
// toggle in the top-left corner collapses it to the toggle or expands it.
#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

class CThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit CThumbnail(QWidget *parent = nullptr);

    // A null picture resets (and collapses) the overview.
    void setPixmap(const QPixmap &pixmap);
    // h = w x ratio, truncated.
    void setHeightRatio(double ratio);
    void resetOverview();

    int areaWidth() const { return m_w; }
    int areaHeight() const { return m_h; }
    const QPixmap &picture() const { return m_picture; }
    double ratio() const { return m_ratio; }
    double xFactor() const { return m_xFactor; }
    double yFactor() const { return m_yFactor; }
    // The shown part: top-left is the offset, size from the corners.
    QRect viewRect() const;
    QList<QPoint> dots() const { return m_dots; }
    QToolButton *toggleButton() const { return m_toggleButton; }

public Q_SLOTS:
    void scaled(double zoom);
    void translate(int x, int y);
    void translate(QPoint pos);
    void showHide(bool show);
    void updateItems(QMap<QString, QGraphicsWidget *> &items);

Q_SIGNALS:
    void translateto(QPoint pos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setCorners(int rw, int rh);
    void emitAt(const QPoint &pos);

    int m_w = 200;
    int m_h = 150;
    QPixmap m_picture;
    double m_ratio = 1;
    double m_xFactor = 1;
    double m_yFactor = 1;
    QPoint m_offset;
    QPoint m_corners[4];
    QList<QPoint> m_dots;
    QToolButton *m_toggleButton = nullptr;
};
