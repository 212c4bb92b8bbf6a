// One row of the time bar: coloured spans and highlights on the axis of its
// panel, and a red marker at the row's current time. Adding and clearing do
// not repaint; the panel repaints when it adds a span.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QVector>

class CTimeAxle;

class CTimePanelItem : public QFrame
{
    Q_OBJECT

public:
    struct Segment
    {
        QDateTime begin;
        QDateTime end;
        QColor color;
        // The span as drawn, in seconds since 1970: an end at exactly
        // 00:00:00 stands for 23:59:59 of its date.
        qint64 drawBegin = 0;
        qint64 drawEnd = 0;
    };

    explicit CTimePanelItem(QWidget *parent = nullptr);

    void addTime(const QDateTime &begin, const QDateTime &end, const QColor &color);
    void addHighlight(const QDateTime &begin, const QDateTime &end);
    void setCurrentTime(const QDateTime &t);
    void clear();
    void clearHighlight();

    void setAxis(CTimeAxle *axis) { m_axis = axis; }
    CTimeAxle *axis() const { return m_axis; }
    void setRowIndex(int index) { m_rowIndex = index; }
    int rowIndex() const { return m_rowIndex; }

    const QVector<Segment> &segments() const { return m_segments; }
    const QVector<Segment> &highlights() const { return m_highlights; }
    QDateTime currentTime() const { return m_currentTime; }
    // Where the marker is drawn: the current time, or 00:00:01 of the axis's
    // date while the row has none.
    QDateTime markerTime() const;
    QColor markerColor() const { return m_markerColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static Segment makeSegment(const QDateTime &begin, const QDateTime &end, const QColor &color);

    QVector<Segment> m_segments;
    QVector<Segment> m_highlights;
    QDateTime m_currentTime;
    CTimeAxle *m_axis = nullptr;
    int m_rowIndex = 0;
    QColor m_markerColor = Qt::red;
};
