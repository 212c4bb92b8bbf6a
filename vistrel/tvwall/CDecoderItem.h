// A decoder on the TV wall: a coloured tile with the decoder's name, blue
// while the decoder is online and grey while it is offline. In edit mode the
// selected tile shows eight square handles; dragging the body moves a dotted
// outline, dragging a handle resizes it, and the release moves the tile to
// the outline and writes the new rectangle into the tile's DecoderWndInfo.
// Outlines that would leave the 2000 by 1000 wall or make the body smaller
// than 20 units (times the interface scale) are not taken.
//
// GUI thread only. The tile does not own its DecoderWndInfo (the scheme does).
#pragma once

#include <QGraphicsRectItem>
#include <QGraphicsWidget>
#include <QList>
#include <QStringList>

struct DecoderWndInfo;

// One resize handle of a tile, placed by its position 0 to 7 (top middle,
// then clockwise to top left).
class EResizeFocus : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 1 };

    EResizeFocus(double size, int position, QGraphicsItem *parent = nullptr);
    EResizeFocus(int position, QGraphicsItem *parent = nullptr);

    int type() const override { return Type; }
    int position() const { return m_position; }
    // Places the handle on its parent's bounding rectangle.
    void updatePos();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    int m_position;
    double m_size;
};

class CDecoderItem : public QGraphicsWidget
{
    Q_OBJECT

public:
    enum { Type = UserType + 100 };

    explicit CDecoderItem(QGraphicsItem *parent = nullptr);
    CDecoderItem(const QString &name, QGraphicsItem *parent = nullptr);

    // Attaches the entry: its name, the online colour, its size and place.
    void setWnd(DecoderWndInfo *wnd);
    DecoderWndInfo *wnd() const { return m_wnd; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setColor(QRgb rgb);
    QRgb color() const { return m_color; }
    QString name() const { return m_name; }
    double itemWidth() const { return m_width; }
    double itemHeight() const { return m_height; }
    double handleSize() const { return m_handleSize; }
    const QList<EResizeFocus *> &handles() const { return m_handles; }
    // The dotted outline of a drag in progress, or null.
    QGraphicsRectItem *outline() const { return m_outline; }

    void showHandles(bool show);
    // Whether a corner of the item's scene rectangle lies outside the wall.
    static bool isOutsideWall(const QGraphicsItem *item);
    virtual QStringList mimeTypes() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;
    int type() const override { return Type; }

    static constexpr QRgb kOnlineColor = 0xFF3187C2; // 49, 135, 194
    static constexpr QRgb kOfflineColor = 0xFF7F7F7F; // 127, 127, 127

Q_SIGNALS:
    void doubleClicked(long devID);
    void rightClicked(long devID);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void init();

    double m_width;
    double m_height;
    double m_handleSize;
    int m_resizing = 0;
    QList<EResizeFocus *> m_handles;
    EResizeFocus *m_pressedHandle = nullptr;
    QPointF m_pressPoint;
    QGraphicsRectItem *m_outline = nullptr;
    QString m_name;
    bool m_editable = false;
    DecoderWndInfo *m_wnd = nullptr;
    QRgb m_color = 0;
};
