/*
 * Paints one day of its own copy of a week, layer by layer: cell backgrounds, then the recorded
 * periods, then the grid lines. setWeekTime replaces the copy and asks for a repaint, and
 * paintEvent works everything out from the current size, so no geometry is kept between paints.
 */
#include "CSkedraTimWeekDayWidget.h"

#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

CSkedraTimWeekDayWidget::CSkedraTimWeekDayWidget(int weekDay, QWidget *parent)
    : QWidget(parent)
    , m_weekDay(weekDay)
    , m_laneHeight(scaledPixels(14))
{
    // An all-zero week has only unset periods, so the lanes stay empty until setWeekTime is
    // called.
    std::memset(&m_week, 0, sizeof(m_week));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSkedraTimWeekDayWidget"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("CSkedraTimWeekDayWidget"));
}

// A null week keeps the previous one; the repaint and the result 1 are the same.
int CSkedraTimWeekDayWidget::setWeekTime(const SkedraWeekTime *week)
{
    if (week)
        std::memcpy(&m_week, week, sizeof(m_week));
    update();
    return 1;
}

void CSkedraTimWeekDayWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        const int usable = width() - 2 * m_margin;
        const int offset = (height() - 3 * m_laneHeight) / 2;
        const QColor background = skinColor(SkinRecordPanWeekDaytTimeBack);
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 24; ++j) {
                // Each cell leaves a pixel free for the grid line. At width 400, usable is 388 and
                // the first cell fills x 7 to 21, between the lines at 6 and 22.
                const int left = m_margin + j * usable / 24 + 1;
                const int right = m_margin + (j + 1) * usable / 24;
                const int top = offset + k * m_laneHeight + 1;
                const int bottom = offset + (k + 1) * m_laneHeight;
                painter.fillRect(QRect(left, top, right - left, bottom - top), background);
            }
        }

        const int laneBits[3] = { 4, 2, 1 };
        const QColor laneColours[3]
            = { skinColor(SkinRecordRegular), skinColor(SkinRecordMotion), skinColor(SkinRecordIOAlarm) };
        const SkedraDayTime &day = m_week.Day[std::clamp(m_weekDay, 0, 6)];
        for (const Tesra_SkedraPeriod &period : day.Period) {
            if (period.StartTime == 0 && period.EndTime == 0)
                continue;
            // Maps seconds to pixels: with usable 388, 12:00 (43200) lands at 6 + 194 = 200. The
            // product is taken in 64 bits because 86400 times a very large width would not fit in
            // 32.
            const int left = m_margin + static_cast<int>(qint64(period.StartTime) * usable / 86400);
            const int right = m_margin + static_cast<int>(qint64(period.EndTime) * usable / 86400);
            for (int k = 0; k < 3; ++k) {
                // One period can fill several lanes: type 5 paints the normal and the alarm lane.
                if (!(period.RecordType & laneBits[k]))
                    continue;
                const int top = offset + k * m_laneHeight + 1;
                const int bottom = offset + (k + 1) * m_laneHeight;
                painter.fillRect(QRect(left, top, right - left, bottom - top), laneColours[k]);
            }
        }

        const int gridTop = std::max(0, height() - 3 * m_laneHeight) / 2;
        // Drawn last, since the period bars cover the pixels of the hour lines.
        painter.setPen(QColor(240, 240, 240));
        for (int k = 0; k <= 3; ++k)
            painter.drawLine(m_margin, gridTop + k * m_laneHeight, width() - m_margin, gridTop + k * m_laneHeight);
        for (int h = 0; h <= 24; ++h) {
            const int x = m_margin + h * usable / 24;
            painter.drawLine(x, gridTop, x, gridTop + 3 * m_laneHeight);
        }
    }
    // Unlike a paint pass that asks for the next one, the lanes follow
    // setWeekTime through its own update(): an idle widget costs nothing.
    QWidget::paintEvent(event);
}
