/*
 * Keeps one day as 48 half-hour flags and converts between them, the device's time sections and
 * mouse strokes. setSections marks the flags and keeps a raw copy in m_loaded, which getSections
 * falls back on when the flags form too many runs. A stroke lives in the press, move and release
 * handlers: press fixes its start and its value, move only shifts the marker, and release tries
 * the result in m_work before m_row takes it.
 */
#include "CAlarmPeriodWeekDayWidget.h"

#include "core/CMainIni.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A section not in use: disarmed, the whole day.
const Tesra_TimeSection kUnused = { 0, 0, 0, 0, 24, 0, 0 };

} // namespace

// The scaled height is cut to whole pixels: a ratio of 1.5 gives 21, and 1.25 gives 17. It is
// worked out once, so a later change of ratio does not reach an existing bar.
CAlarmPeriodWeekDayWidget::CAlarmPeriodWeekDayWidget(int day, QWidget *parent)
    : QWidget(parent)
    , m_rowHeight(static_cast<int>(14 * CMainIni::getScreenWidthRatio()))
{
    Q_UNUSED(day);
}

void CAlarmPeriodWeekDayWidget::setTopMargin(int margin)
{
    m_topMargin = margin;
    update();
}

bool CAlarmPeriodWeekDayWidget::cell(int column) const
{
    return column >= 0 && column < CellCount && m_row[0][column];
}

// The cells are cleared first, so nothing painted earlier survives a load. A non-null pointer must
// lead to NET_N_TSECT entries, as all of them are copied whether enabled or not. Null leaves an
// empty day and an all-zero m_loaded.
int CAlarmPeriodWeekDayWidget::setSections(const Tesra_TimeSection *sections)
{
    std::memset(m_row, 0, sizeof(m_row));
    if (!sections) {
        std::memset(m_loaded, 0, sizeof(m_loaded));
        update();
        return 1;
    }
    std::memcpy(m_loaded, sections, sizeof(m_loaded));
    for (int i = 0; i < NET_N_TSECT; ++i) {
        const Tesra_TimeSection &s = sections[i];
        if (s.enable != 0)
            markTimeRun(m_row[0], sectionMinute(s.startHour, s.startMinute), sectionMinute(s.endHour, s.endMinute));
    }
    update();
    return 1;
}

int CAlarmPeriodWeekDayWidget::getSections(Tesra_TimeSection *sections) const
{
    if (!sections)
        return -1;
    const int armed[1] = { 1 };
    TimeRun runs[SectionLimit];
    const int count = collectTimeRuns(m_row, 1, armed, SectionLimit, runs, SectionLimit);
    if (count < 0) {
        // Only a handed-in day can be over the limit (strokes that would be
        // are refused), so the cells still are that day: keep it whole.
        std::memcpy(sections, m_loaded, sizeof(m_loaded));
        return -1;
    }
    for (int i = 0; i < NET_N_TSECT; ++i) {
        if (i < count) {
            const TimeRun &run = runs[i];
            // Run bounds are minutes of the day: 510 to 600 becomes 08:30:00 to 10:00:00, and an
            // end of 1440 becomes 24:00:00.
            sections[i] = Tesra_TimeSection { 1, run.start / 60, run.start % 60, 0, run.end / 60, run.end % 60, 0 };
        } else {
            sections[i] = kUnused;
        }
    }
    return count;
}

// Centres the row in the height left below the top margin. With height 41, no margin and a row of
// 21, the 20 spare pixels put it at 10; with too little height it starts at the margin.
int CAlarmPeriodWeekDayWidget::rowTop() const
{
    const int free = std::max(0, height() - m_topMargin - m_rowHeight);
    return m_topMargin + free / 2;
}

// With 480 usable pixels a cell is 10 wide, so x = 26 gives (26 - 6) * 48 / 480 = column 2. The
// right edge would give 48, one past the last cell, hence the clamp.
int CAlarmPeriodWeekDayWidget::columnAt(int x) const
{
    const int w = width() - m_leftMargin - m_rightMargin;
    if (w <= 0)
        return 0;
    return std::clamp((x - m_leftMargin) * CellCount / w, 0, CellCount - 1);
}

void CAlarmPeriodWeekDayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int top = rowTop();
    if (p.x() <= m_leftMargin || p.x() >= width() - m_leftMargin || p.y() <= top || p.y() >= top + m_rowHeight)
        return;
    m_pressPoint = p;
    // A negative x means the mouse has not moved yet, and paintEvent draws no marker until it has.
    m_currentPoint = QPoint(-1, -1);
    m_pressColumn = columnAt(p.x());
    // The value is settled once, from the pressed cell, so a stroke over mixed cells sets them all
    // alike instead of flipping each one.
    m_fill = !cell(m_pressColumn);
    m_dragging = true;
    update();
}

void CAlarmPeriodWeekDayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint p = event->position().toPoint();
    // The inner max keeps the upper bound from falling below the lower one on a very narrow
    // widget, which std::clamp does not allow.
    p.setX(std::clamp(p.x(), m_leftMargin, std::max(m_leftMargin, width() - m_leftMargin)));
    m_currentPoint = p;
    update();
}

void CAlarmPeriodWeekDayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    const int x
        = std::clamp(event->position().toPoint().x(), m_leftMargin, std::max(m_leftMargin, width() - m_leftMargin));
    const int releaseColumn = columnAt(x);
    // The stroke goes into a copy, so a refused one leaves m_row as it was. Both end cells are
    // included and either direction works: press at 20 and release at 12 changes cells 12 to 20.
    std::memcpy(m_work, m_row, sizeof(m_row));
    for (int j = std::min(m_pressColumn, releaseColumn); j <= std::max(m_pressColumn, releaseColumn); ++j)
        m_work[0][j] = m_fill;
    const int armed[1] = { 1 };
    TimeRun runs[SectionLimit];
    if (collectTimeRuns(m_work, 1, armed, SectionLimit, runs, SectionLimit) < 0)
        showFancyMessage(tr("Section Limit"));
    else
        std::memcpy(m_row, m_work, sizeof(m_row));
    m_dragging = false;
    m_currentPoint = QPoint(-1, -1);
    update();
}

void CAlarmPeriodWeekDayWidget::paintEvent(QPaintEvent *event)
{
    {
        // The enclosing block ends this painter before the base class handler runs.
        QPainter painter(this);
        const int top = rowTop();
        const int gridWidth = width() - 2 * m_leftMargin;
        painter.fillRect(QRect(m_leftMargin, top, gridWidth, m_rowHeight), QColor(155, 155, 155));
        const QColor armed = skinColor(SkinRecordRegular);
        for (int j = 0; j < CellCount; ++j) {
            if (!m_row[0][j])
                continue;
            // Cell j covers the 1800 seconds from j * 1800 of the day's 86400. Both edges use the
            // same rounding, so neighbours meet without a gap: at a grid width of 500, cell 0
            // spans offsets 0 to 10 and cell 1 spans 10 to 20.
            const int left = m_leftMargin + static_cast<int>(qint64(j) * 1800 * gridWidth / 86400);
            const int right = m_leftMargin + static_cast<int>(qint64(j + 1) * 1800 * gridWidth / 86400);
            painter.fillRect(QRect(left, top + 1, right - left, m_rowHeight - 1), armed);
        }
        if (m_dragging && m_currentPoint.x() >= 0) {
            const QColor marker(110, 110, 110, 100);
            painter.setPen(marker);
            painter.setBrush(marker);
            // A move along one axis only has no area to show, so a line stands in for the
            // rectangle.
            if (m_currentPoint.x() != m_pressPoint.x() && m_currentPoint.y() != m_pressPoint.y())
                painter.drawRect(QRect(m_pressPoint, m_currentPoint).normalized());
            else
                painter.drawLine(m_pressPoint, m_currentPoint);
            painter.setBrush(Qt::NoBrush);
        }
        const int w = width() - m_leftMargin - m_rightMargin;
        painter.setPen(QColor(240, 240, 240));
        painter.drawLine(m_leftMargin, top, m_leftMargin + w, top);
        painter.drawLine(m_leftMargin, top + m_rowHeight, m_leftMargin + w, top + m_rowHeight);
        // The loop runs to CellCount inclusive because 48 cells need 49 lines. They are drawn last
        // and so stay visible over armed cells.
        for (int j = 0; j <= CellCount; ++j) {
            const int x = m_leftMargin + j * w / CellCount;
            painter.drawLine(x, top, x, top + m_rowHeight);
        }
    }
    QWidget::paintEvent(event);
}
