/*
 * Holds one day as a grid of half-hour cells, one row per record type bit. Loading turns periods
 * or sections into cells, a mouse stroke edits a copy of the grid, and the getters merge cells
 * back into time runs. The day is also kept as loaded, because it may hold more runs than the
 * limit allows and must then be returned unchanged. initTimeConfig has to come before loading,
 * since the row bits decide which cells a mask fills.
 */
#include "CTimePeriodWeekDayWidget.h"

#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "core/SkedraWeekTime.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A day written as sections, from periods in seconds (an end of 86399 is the
// day's end, 24:00:00).
void periodsToSections(const SkedraDayTime &day, Tesra_TimeSection *sections, uint *masks)
{
    for (int i = 0; i < NET_N_TSECT; ++i) {
        const Tesra_SkedraPeriod &p = day.Period[i];
        // Both 86399 and 86400 are written as 24:00:00, so the last second is not lost.
        const int end = p.EndTime >= 86399 ? 86400 : p.EndTime;
        const bool used = p.RecordType != 0 && p.StartTime < p.EndTime;
        // 5400 seconds become 1:30:00, as 5400 / 3600 is 1 and 5400 / 60 % 60 is 30. Times are
        // written for unused periods too.
        sections[i] = Tesra_TimeSection { used ? 1 : 0, p.StartTime / 3600, p.StartTime / 60 % 60, p.StartTime % 60,
            end / 3600, end / 60 % 60, end % 60 };
        masks[i] = static_cast<uint>(p.RecordType);
    }
}

// A day written as periods in seconds, from sections (24:00 is 86399).
void sectionsToPeriods(const Tesra_TimeSection *sections, const uint *masks, SkedraDayTime *day)
{
    // Also zeroes PeriodNum, which the loop counts up.
    std::memset(day, 0, sizeof(*day));
    for (int i = 0; i < NET_N_TSECT; ++i) {
        const Tesra_TimeSection &s = sections[i];
        const int start = s.startHour * 3600 + s.startMinute * 60 + s.startSecond;
        const int end = s.endHour * 3600 + s.endMinute * 60 + s.endSecond;
        day->Period[i].RecordType = static_cast<int32_t>(masks[i]);
        day->Period[i].StartTime = start;
        day->Period[i].EndTime = end >= 86400 ? 86399 : end;
        // Counts the periods in use, but each keeps its own index, so unused ones may lie between
        // them.
        if (masks[i] != 0 && start < end)
            ++day->PeriodNum;
    }
}

} // namespace

void markTimeRun(bool row[TimeRunCells], int start, int end)
{
    if (start >= end)
        return;
    // Both ends round down to a cell and the end is exclusive: 45 to 100 marks cells 1 and 2, that
    // is 30 to 90, and 10 to 20 marks none.
    for (int j = std::max(0, start / 30); j < end / 30 && j < TimeRunCells; ++j)
        row[j] = true;
}

int collectTimeRuns(
    const bool (*grid)[TimeRunCells], int rowCount, const int rowMasks[], int limit, TimeRun *out, int capacity)
{
    // Walks each row for unbroken runs of set cells. Runs with the same start and end in several
    // rows share one entry with their masks joined; runs that merely overlap stay separate. Cells
    // 2 to 5 set in two rows give one entry from 60 to 180.
    int count = 0;
    for (int r = 0; r < rowCount; ++r) {
        int j = 0;
        while (j < TimeRunCells) {
            if (!grid[r][j]) {
                ++j;
                continue;
            }
            const int a = j;
            while (j < TimeRunCells && grid[r][j])
                ++j;
            const int start = a * 30;
            const int end = j * 30; // 1440 when the run reaches the end
            TimeRun *same = nullptr;
            for (int s = 0; s < count && !same; ++s) {
                if (out[s].start == start && out[s].end == end)
                    same = &out[s];
            }
            // Tested before the limit, so joining an existing entry still works when the list is
            // full.
            if (same) {
                same->mask |= rowMasks[r];
                continue;
            }
            // By now out may hold earlier runs, so a caller that gets -1 must not take it as a
            // result.
            if (count >= limit || count >= capacity)
                return -1;
            out[count++] = TimeRun { rowMasks[r], start, end };
        }
    }
    return count;
}

CTimePeriodWeekDayWidget::CTimePeriodWeekDayWidget(int day, QWidget *parent)
    : QWidget(parent)
    , m_day(day)
{
    std::memset(&m_loaded, 0, sizeof(m_loaded));
}

void CTimePeriodWeekDayWidget::setTopMargin(int margin)
{
    m_topMargin = margin;
    update();
}

void CTimePeriodWeekDayWidget::initTimeConfig(int rowCount, int sectionLimit, const int rowBits[3])
{
    // At least one row and at most MaxRows are drawn. The section limit is taken as given, though
    // collect also stops at MaxSections.
    m_rowCount = std::clamp(rowCount, 1, int(MaxRows));
    m_sectionLimit = sectionLimit;
    // Null keeps the present bits. New bits do not move cells already set, they change the mask
    // those cells are read out with.
    if (rowBits) {
        for (int r = 0; r < MaxRows; ++r)
            m_rowBits[r] = rowBits[r];
    }
}

bool CTimePeriodWeekDayWidget::cell(int row, int column) const
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= CellCount)
        return false;
    return m_grid[row][column];
}

int CTimePeriodWeekDayWidget::setTimeSections(const SkedraDayTime *day)
{
    if (!day)
        return 1;
    m_loadedFormat = LoadedSeconds;
    // Copied whole, seconds included, as the cells cannot reproduce times off the half hour.
    m_loaded = *day;
    std::memset(m_grid, 0, sizeof(m_grid));
    // Goes through the whole array without regard to PeriodNum; a zeroed period marks nothing.
    for (const Tesra_SkedraPeriod &period : day->Period) {
        int end = period.EndTime / 60;
        // The day's end arrives as 86399 seconds, which is minute 1439. Left so, it would round
        // down to cell 47 and, being exclusive, lose the last half hour.
        if (end == 1439)
            end = 1440;
        loadRange(period.RecordType, period.StartTime / 60, end);
    }
    update();
    return 1;
}

int CTimePeriodWeekDayWidget::setSections(const Tesra_TimeSection *sections, const uint *masks)
{
    if (!sections || !masks)
        return 1;
    m_loadedFormat = LoadedSections;
    // Reads full arrays, so the caller must supply NET_N_TSECT sections and as many masks.
    std::memcpy(m_loadedSections, sections, sizeof(m_loadedSections));
    std::memcpy(m_loadedMasks, masks, sizeof(m_loadedMasks));
    std::memset(m_grid, 0, sizeof(m_grid));
    for (int i = 0; i < NET_N_TSECT; ++i) {
        const Tesra_TimeSection &s = sections[i];
        loadRange(static_cast<int>(masks[i]), sectionMinute(s.startHour, s.startMinute),
            sectionMinute(s.endHour, s.endMinute));
    }
    update();
    return 1;
}

void CTimePeriodWeekDayWidget::loadRange(int mask, int start, int end)
{
    for (int r = 0; r < MaxRows; ++r) {
        // One period can fill several rows, one for each bit in its mask. The check to 30 keeps
        // the shift within a positive int; a row with a bit outside that range is not loaded.
        if (m_rowBits[r] >= 0 && m_rowBits[r] <= 30 && (mask & (1 << m_rowBits[r])))
            markTimeRun(m_grid[r], start, end);
    }
}

int CTimePeriodWeekDayWidget::collect(const bool grid[MaxRows][CellCount], TimeRun out[MaxSections]) const
{
    int masks[MaxRows];
    for (int r = 0; r < MaxRows; ++r)
        masks[r] = (m_rowBits[r] >= 0 && m_rowBits[r] <= 30) ? 1 << m_rowBits[r] : 0;
    // Every row counts, drawn or not.
    return collectTimeRuns(grid, MaxRows, masks, m_sectionLimit, out, MaxSections);
}

// Returns -1 for null arguments and for a day over the limit; in the second case the buffers are
// still filled, with the day as loaded.
int CTimePeriodWeekDayWidget::getSections(Tesra_TimeSection *sections, uint *masks) const
{
    if (!sections || !masks)
        return -1;
    TimeRun runs[MaxSections];
    const int count = collect(m_grid, runs);
    if (count < 0) {
        // Only a loaded day can be over the limit (strokes that would be are
        // refused), so the cells still are what was loaded: keep it whole.
        if (m_loadedFormat == LoadedSeconds) {
            periodsToSections(m_loaded, sections, masks);
        } else {
            std::memcpy(sections, m_loadedSections, sizeof(m_loadedSections));
            std::memcpy(masks, m_loadedMasks, sizeof(m_loadedMasks));
        }
        return -1;
    }
    // Clears the entries after the last run, so nothing old stays in the caller's arrays.
    std::memset(sections, 0, sizeof(Tesra_TimeSection) * NET_N_TSECT);
    std::memset(masks, 0, sizeof(uint) * NET_N_TSECT);
    for (int i = 0; i < count; ++i) {
        const TimeRun &run = runs[i];
        sections[i] = Tesra_TimeSection { 1, run.start / 60, run.start % 60, 0, run.end / 60, run.end % 60, 0 };
        masks[i] = static_cast<uint>(run.mask);
    }
    return count;
}

int CTimePeriodWeekDayWidget::getTimeSections(SkedraDayTime *day) const
{
    if (!day)
        return -1;
    TimeRun sections[MaxSections];
    const int count = collect(m_grid, sections);
    if (count < 0) {
        // As getSections: the day as it was loaded.
        if (m_loadedFormat == LoadedSections)
            sectionsToPeriods(m_loadedSections, m_loadedMasks, day);
        else
            *day = m_loaded;
        return -1;
    }
    std::memset(day, 0, sizeof(*day));
    day->PeriodNum = count;
    for (int i = 0; i < count; ++i) {
        day->Period[i].RecordType = sections[i].mask;
        day->Period[i].StartTime = sections[i].start * 60;
        // Writes the day's end in the form setTimeSections expects, so a full day survives saving
        // and loading.
        day->Period[i].EndTime = sections[i].end == 1440 ? 86399 : sections[i].end * 60;
    }
    return count;
}

int CTimePeriodWeekDayWidget::rowsTop() const
{
    // Centres the rows in the space below the top margin: height 100, margin 10 and three rows of
    // 20 leave 30 free, so the rows start at 25.
    const int free = std::max(0, height() - m_topMargin - m_rowCount * m_rowHeight);
    return m_topMargin + free / 2;
}

int CTimePeriodWeekDayWidget::rowAt(int y) const
{
    // Can give a row outside the grid, so the release handler limits the result.
    return (y - rowsTop()) / m_rowHeight;
}

int CTimePeriodWeekDayWidget::columnAt(int x) const
{
    const int w = width() - m_leftMargin - m_rightMargin;
    if (w <= 0)
        return 0;
    // With 480 usable pixels, 95 pixels from the margin is 95 * 48 / 480 = 9, the cell from 4:30
    // to 5:00. The right edge itself would give 48 and is held to the last cell.
    return std::min((x - m_leftMargin) * CellCount / w, CellCount - 1);
}

void CTimePeriodWeekDayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int top = rowsTop();
    if (p.x() <= m_leftMargin || p.x() >= width() - m_leftMargin || p.y() <= top
        || p.y() >= top + m_rowCount * m_rowHeight)
        return;
    m_pressPoint = p;
    // A negative x means the mouse has not moved yet, and paintEvent then draws no marker.
    m_currentPoint = QPoint(-1, -1);
    m_pressRow = rowAt(p.y());
    m_pressColumn = columnAt(p.x());
    // The pressed cell sets the whole stroke: starting on an empty cell fills, starting on a set
    // one clears. No cell changes before the release, so a plain click toggles one cell.
    m_fill = !cell(m_pressRow, m_pressColumn);
    m_dragging = true;
    update();
}

void CTimePeriodWeekDayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint p = event->position().toPoint();
    // std::clamp requires its upper bound not to be below the lower one; the inner max ensures
    // that in a very narrow widget.
    p.setX(std::clamp(p.x(), m_leftMargin, std::max(m_leftMargin, width() - m_leftMargin)));
    m_currentPoint = p;
    update();
}

void CTimePeriodWeekDayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    QPoint p = event->position().toPoint();
    p.setX(std::clamp(p.x(), m_leftMargin, std::max(m_leftMargin, width() - m_leftMargin)));
    p.setY(std::clamp(p.y(), 0, height()));
    const int releaseRow = rowAt(p.y());
    const int releaseColumn = columnAt(p.x());

    // The stroke is tried on a copy, so a refused one leaves the grid as it was.
    std::memcpy(m_work, m_grid, sizeof(m_grid));
    // Takes the rectangle between both cells whichever way the mouse went: from row 0, column 10
    // to row 1, column 4 covers rows 0 to 1 and columns 4 to 10.
    const int rowFrom = std::max(0, std::min(m_pressRow, releaseRow));
    const int rowTo = std::min(m_rowCount - 1, std::max(m_pressRow, releaseRow));
    const int columnFrom = std::max(0, std::min(m_pressColumn, releaseColumn));
    const int columnTo = std::min(int(CellCount) - 1, std::max(m_pressColumn, releaseColumn));
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int j = columnFrom; j <= columnTo; ++j)
            m_work[r][j] = m_fill;
    }
    TimeRun sections[MaxSections];
    // Clearing can exceed the limit as well, since a hole in the middle splits one run into two.
    if (collect(m_work, sections) < 0)
        showFancyMessage(tr("Section Limit"));
    else
        std::memcpy(m_grid, m_work, sizeof(m_grid));
    m_dragging = false;
    m_currentPoint = QPoint(-1, -1);
    // Sent for a refused stroke too, so it does not mean that the day changed.
    Q_EMIT mouseReleaseWeekDayWidget(m_day);
    update();
}

void CTimePeriodWeekDayWidget::leaveEvent(QEvent *event)
{
    // Abandons the stroke: with m_dragging false the later release is ignored and the grid stays
    // unchanged.
    if (m_dragging) {
        m_dragging = false;
        m_currentPoint = QPoint(-1, -1);
        update();
    }
    QWidget::leaveEvent(event);
}

void CTimePeriodWeekDayWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        const int top = rowsTop();
        const int gridWidth = width() - 2 * m_leftMargin;
        // Colours belong to the row position, whatever bits initTimeConfig assigned.
        const QColor rowColours[MaxRows]
            = { skinColor(SkinRecordRegular), skinColor(SkinRecordMotion), skinColor(SkinRecordIOAlarm) };
        for (int r = 0; r < m_rowCount; ++r)
            painter.fillRect(QRect(m_leftMargin, top + r * m_rowHeight, gridWidth, m_rowHeight), QColor(155, 155, 155));
        for (int r = 0; r < m_rowCount; ++r) {
            for (int j = 0; j < CellCount; ++j) {
                if (!m_grid[r][j])
                    continue;
                // One cell is 1800 of 86400 seconds: at a width of 480, cell 3 spans 30 to 40. Its
                // right edge is computed like the next cell's left, so neighbours meet without
                // gaps.
                const int left = m_leftMargin + static_cast<int>(qint64(j) * 1800 * gridWidth / 86400);
                const int right = m_leftMargin + static_cast<int>(qint64(j + 1) * 1800 * gridWidth / 86400);
                const int rowTop = top + r * m_rowHeight;
                painter.fillRect(QRect(left, rowTop + 1, right - left, m_rowHeight - 1), rowColours[r]);
            }
        }
        if (m_dragging && m_currentPoint.x() >= 0) {
            const QColor marker(110, 110, 110, 100);
            painter.setPen(marker);
            painter.setBrush(marker);
            // Without movement on both axes there is no area to show, so a line is drawn instead.
            if (m_currentPoint.x() != m_pressPoint.x() && m_currentPoint.y() != m_pressPoint.y())
                painter.drawRect(QRect(m_pressPoint, m_currentPoint).normalized());
            else
                painter.drawLine(m_pressPoint, m_currentPoint);
            painter.setBrush(Qt::NoBrush);
        }
        const int w = width() - m_leftMargin - m_rightMargin;
        // Drawn last so the grid lines stay visible over cells and marker.
        painter.setPen(QColor(240, 240, 240));
        for (int r = 0; r <= m_rowCount; ++r)
            painter.drawLine(m_leftMargin, top + r * m_rowHeight, m_leftMargin + w, top + r * m_rowHeight);
        for (int j = 0; j <= CellCount; ++j) {
            const int x = m_leftMargin + j * w / CellCount;
            painter.drawLine(x, top, x, top + m_rowCount * m_rowHeight);
        }
    }
    QWidget::paintEvent(event);
}
