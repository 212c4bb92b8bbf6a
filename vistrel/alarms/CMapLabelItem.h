// A camera symbol on a map: an icon and a label on a dark rounded plate,
// bound to its element of map.xml, so moving or removing the symbol edits the
// document in place. It keeps its size at every zoom (it ignores the view's
// transformation and is cached in device coordinates).
//
// In edit mode a symbol can be dragged (its "pos" is rewritten on release)
// and shows a remove button under the mouse; a press on that button asks the
// scene to remove the symbol (itemRmoved), after which the symbol is only
// waiting for its deferred deletion and its element is gone.
//
// Blinking on an alarm: start() alternates the label between green and red
// every 400 ms; stop() ends it 3 s later, and a start() in between does not
// cancel that end.
#pragma once

#include <QGraphicsWidget>
#include <QTimer>

#include <memory>

class QFontMetrics;
class TiXmlElement;

class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT

public:
    CMapLabelItem(TiXmlElement *element, bool editable, QGraphicsItem *parent = nullptr);
    ~CMapLabelItem() override;

    virtual TiXmlElement *element() const { return m_element; }
    virtual void updateText();
    virtual QPoint iconPos() const;
    virtual QRect textRect() const;
    virtual QRect closeRect() const;
    virtual void drawIcon(QPainter *painter);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Forwards the symbol's signals to its CMapScene (nothing for another scene).
    void connectToScene();
    // Unlinks the element from its parent, which deletes it with its children.
    void removeElement();

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString text() const { return m_text; }
    int showCamera() const { return m_showCamera; }
    // The Qt global colour number of the label: 3 white at rest, 8 and 7
    // while blinking.
    int textColor() const { return m_textColor; }
    bool isBlinking() const { return m_blinkTimerId != 0; }

public Q_SLOTS:
    void start(int loopCount);
    void start();
    void stop(int loopCount);
    void stop();
    void onTimeOut();

Q_SIGNALS:
    void Clicked();
    void RClicked();
    void DoubleClicked();
    void Clicked(QString index);
    void RClicked(QString index);
    void DoubleClicked(QString index);
    void Clicked(void *item);
    void RClicked(void *item);
    void DoubleClicked(void *item);
    void itemRmoved(QString index);
    void itemMoved();
    void itemMoveDeviceInfo(QString id, QPoint point);
    void emitMouseDoubleEvent(QString id, QPoint point);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    // Sets the label, announcing the geometry change it brings.
    void setText(const QString &text);
    // A skin picture ("/map/map.png"), loaded once per path.
    static QPixmap skinPicture(const QString &relative);
    QString elementId() const;

    QString m_id;
    int m_showCamera = 1;
    TiXmlElement *m_element = nullptr;
    std::unique_ptr<QFontMetrics> m_fontMetrics;
    QString m_text;
    // The label's width in the font metrics, kept with the text (the
    // geometry is asked for far more often than the text changes).
    int m_textWidth = 0;
    bool m_dragging = false;
    bool m_editable = false;
    QPointF m_pressItemPos;
    QPointF m_pressScenePos;
    int m_textColor = Qt::white;
    int m_blinkTimerId = 0;
    QTimer m_stopTimer;
    qreal m_scale = 1;
};
