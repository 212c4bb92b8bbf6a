#include "CPTZButtons.h"

#include "CCommandButton.h"
#include "core/CMainIni.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

CPTZButtons::CPTZButtons(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PtzButtons"));
    const float s = CMainIni::getScale();
    setFixedSize(padSize(CMainIni::getZoomMultiple()));
    m_outer = static_cast<int>(46 * s);
    m_inner = static_cast<int>(20 * s);

    const QVector<QPoint> outer = ringPoints(m_outer, m_outer);
    const QVector<QPoint> inner = ringPoints(m_outer, m_inner);
    // Sector centre point k (every second ring point) and its direction code.
    const struct
    {
        int point;
        int code;
    } sectors[] = { { 0, 0 }, { 2, 6 }, { 4, 3 }, { 6, 7 }, { 8, 1 }, { 10, 5 }, { 12, 2 }, { 14, 4 } };
    for (const auto &sector : sectors) {
        const int k = sector.point;
        QPolygon polygon;
        polygon << outer[(k + 15) % 16] << outer[k] << outer[(k + 1) % 16] << inner[(k + 1) % 16] << inner[k]
                << inner[(k + 15) % 16];
        m_sectors[sector.code] = createSectorButton(polygon, sector.code);
    }
    m_centre = createSectorButton(QPolygon(inner), 0);
    m_centre->setEnabled(false);
}

QSize CPTZButtons::padSize(int level)
{
    static const QSize sizes[] = { QSize(94, 91), QSize(116, 116), QSize(140, 140), QSize(164, 164), QSize(188, 188) };
    return sizes[std::clamp(level, 0, 4)];
}

QVector<QPoint> CPTZButtons::ringPoints(int centre, int radius)
{
    const double step = 3.1415927 / 8;
    QVector<QPoint> points(16);
    for (int k = 0; k < 16; ++k) {
        const double angle = k * step;
        points[k] = QPoint(static_cast<int>(std::lround(centre + radius * std::sin(angle))),
            static_cast<int>(std::lround(centre - radius * std::cos(angle))));
    }
    points[0] = QPoint(centre, centre - radius);
    points[4] = QPoint(centre + radius, centre);
    points[8] = QPoint(centre, centre + radius);
    points[12] = QPoint(centre - radius, centre);
    return points;
}

CCommandButton *CPTZButtons::button(int code) const
{
    if (code == -1)
        return m_centre;
    return code >= 0 && code < 8 ? m_sectors[code] : nullptr;
}

CCommandButton *CPTZButtons::createSectorButton(const QPolygon &region, int code)
{
    auto *button = new CCommandButton(this);
    button->setObjectName(QStringLiteral("PtzButtons"));
    button->setFixedSize(size());
    button->setMask(QRegion(region));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCommand(code);
    connect(button, &CCommandButton::clicked, this, &CPTZButtons::clicked);
    return button;
}
