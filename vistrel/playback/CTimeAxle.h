// The axis strip of the time bar: the date and the hour labels, and the
// mapping between time and pixels that the bar's rows share.
//
// The usable width W is the widget width less a margin on each side (half
// the width of "00:00"); at rest the first label (the anchor time, today
// 12:00 at start) sits in the middle and W covers the span, one day at start.
// Dragging shifts the labels by whole pixels; zooming halves or doubles the
// span between 5400 and 86400 seconds and keeps the anchor and the centre
// time. Row positions come from timeToX, in a row's coordinates.
#pragma once

#include <QDateTime>
#include <QFrame>

class CTimeAxle : public QFrame
{
    Q_OBJECT

public:
    static constexpr double kWidestSpan = 86400;
    static constexpr double kNarrowestSpan = 5400;

    explicit CTimeAxle(QWidget *parent = nullptr);

    int timeToX(const QDateTime &t) const;
    // The same for seconds since 1970 (a valid local time); the rows keep
    // their spans as seconds so a repaint converts no dates.
    int timeToX(qint64 secsSinceEpoch) const;
    QDateTime xToTime(int x) const;

    void drag(double dx);
    void zoomOut();
    void zoomIn();
    void setDate(const QDate &d);
    void updateScale(bool repaint);

    double usableWidth() const { return m_width; }
    double margin() const { return m_margin; }
    int dragOffset() const { return m_dragOffset; }
    double centre() const { return m_centre; }
    int tickSpacing() const { return m_tickSpacing; }
    double secondsPerPixel() const { return m_secsPerPixel; }
    QDateTime anchorTime() const { return m_anchor; }
    QDateTime centreTime() const { return m_centreTime; }
    double span() const { return m_span; }
    double tickStep() const { return m_tickStep; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Seconds that make label positions, rounded to whole pixels, map to
    // their labelled times over a distance of p pixels.
    double correction(double p) const;
    // p * seconds per pixel + correction(p).
    double pixelsToSeconds(double p) const;
    void setCentreTime(const QDateTime &t);

    double m_width = 0;
    double m_margin = 0;
    int m_dragOffset = 0;
    double m_centre = 0;
    int m_tickSpacing = 0;
    double m_secsPerPixel = 0;
    QDateTime m_anchor;
    QDateTime m_centreTime;
    double m_span = kWidestSpan;
    double m_tickStep = kWidestSpan / 12;
    double m_dragCorrection = 0;
    // m_centreTime as seconds since 1970, for timeToX.
    qint64 m_centreSecs = 0;
};
