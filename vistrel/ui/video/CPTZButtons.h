// The round PTZ direction pad: eight sector buttons around a disabled centre
// disc. All nine are CCommandButtons of the pad's full size, each masked to
// its own polygon, so a press reaches only the sector under the pointer; a
// press outside the ring or on the disc sends nothing.
//
// The pad size follows the scale level (GUI/ZoomMultiple) while the ring radii
// follow the scale factor; where the two disagree the pad clips the ring (at
// level 0, scale 1 the ring reaches y = 92 in a pad 91 pixels high).
#pragma once

#include <QFrame>
#include <QVector>

class CCommandButton;
class QPoint;
class QPolygon;

class CPTZButtons : public QFrame
{
    Q_OBJECT

public:
    explicit CPTZButtons(QWidget *parent = nullptr);

    // 16 points at 22.5 degree steps clockwise from straight up, at the radius
    // from (centre, centre), rounded; the four axis points exact.
    static QVector<QPoint> ringPoints(int centre, int radius);
    // The pad size of a scale level (0 to 4; others are clamped).
    static QSize padSize(int level);

    int outerRadius() const { return m_outer; }
    int innerRadius() const { return m_inner; }
    // The sector button of a direction code (0 to 7), or the centre disc (-1).
    CCommandButton *button(int code) const;

Q_SIGNALS:
    void clicked(int command, int value);

private:
    CCommandButton *createSectorButton(const QPolygon &region, int code);

    int m_outer = 0;
    int m_inner = 0;
    CCommandButton *m_sectors[8] = {};
    CCommandButton *m_centre = nullptr;
};
