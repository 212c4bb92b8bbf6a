#include "CTimePeriodWeekDayWidget.h"

#include "core/SkedraWeekTime.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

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
    m_rowCount = std::clamp(rowCount, 1, int(MaxRows));
    m_sectionLimit = sectionLimit;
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
    m_loaded = *day;
    std::memset(m_grid, 0, sizeof(m_grid));
    for (const Tesra_SkedraPeriod &period : day->Period) {
        const int start = period.StartTime / 60;
        int end = period.EndTime / 60;
        if (end == 1439)
            end = 1440;
        if (start >= end)
            continue;
        for (int r = 0; r < MaxRows; ++r) {
            if (m_rowBits[r] < 0 || m_rowBits[r] > 30 || !(period.RecordType & (1 << m_rowBits[r])))
                continue;
            for (int j = std::max(0, start / 30); j < end / 30 && j < CellCount; ++j)
                m_grid[r][j] = true;
        }
    }
    update();
    return 1;
}

int CTimePeriodWeekDayWidget::collect(const bool grid[MaxRows][CellCount], Section out[MaxSections]) const
{
    int count = 0;
    for (int r = 0; r < MaxRows; ++r) {
        const int bit = (m_rowBits[r] >= 0 && m_rowBits[r] <= 30) ? 1 << m_rowBits[r] : 0;
        int j = 0;
        while (j < CellCount) {
            if (!grid[r][j]) {
                ++j;
                continue;
            }
            const int a = j;
            while (j < CellCount && grid[r][j])
                ++j;
            const int start = a * 30;
            const int end = j * 30; // 1440 when the run reaches the end
            Section *same = nullptr;
            for (int s = 0; s < count; ++s) {
                if (out[s].start == start && out[s].end == end)
                    same = &out[s];
            }
            if (same) {
                same->mask |= bit;
                continue;
            }
            if (count >= m_sectionLimit || count >= MaxSections)
                return -1;
            out[count++] = Section { bit, start, end };
        }
    }
    return count;
}

int CTimePeriodWeekDayWidget::getTimeSections(SkedraDayTime *day) const
{
    if (!day)
        return -1;
    Section sections[MaxSections];
    const int count = collect(m_grid, sections);
    if (count < 0) {
        // Only a loaded day can be over the limit (strokes that would be are
        // refused), so the cells still are what was loaded: keep it whole.
        *day = m_loaded;
        return -1;
    }
    std::memset(day, 0, sizeof(*day));
    day->PeriodNum = count;
    for (int i = 0; i < count; ++i) {
        day->Period[i].RecordType = sections[i].mask;
        day->Period[i].StartTime = sections[i].start * 60;
        day->Period[i].EndTime = sections[i].end == 1440 ? 86399 : sections[i].end * 60;
    }
    return count;
}

int CTimePeriodWeekDayWidget::rowsTop() const
{
    const int free = std::max(0, height() - m_topMargin - m_rowCount * m_rowHeight);
    return m_topMargin + free / 2;
}

int CTimePeriodWeekDayWidget::rowAt(int y) const
{
    return (y - rowsTop()) / m_rowHeight;
}

int CTimePeriodWeekDayWidget::columnAt(int x) const
{
    const int w = width() - m_leftMargin - m_rightMargin;
    if (w <= 0)
        return 0;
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
    m_currentPoint = QPoint(-1, -1);
    m_pressRow = rowAt(p.y());
    m_pressColumn = columnAt(p.x());
    m_fill = !cell(m_pressRow, m_pressColumn);
    m_dragging = true;
    update();
}

void CTimePeriodWeekDayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint p = event->position().toPoint();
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

    std::memcpy(m_work, m_grid, sizeof(m_grid));
    const int rowFrom = std::max(0, std::min(m_pressRow, releaseRow));
    const int rowTo = std::min(m_rowCount - 1, std::max(m_pressRow, releaseRow));
    const int columnFrom = std::max(0, std::min(m_pressColumn, releaseColumn));
    const int columnTo = std::min(int(CellCount) - 1, std::max(m_pressColumn, releaseColumn));
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int j = columnFrom; j <= columnTo; ++j)
            m_work[r][j] = m_fill;
    }
    Section sections[MaxSections];
    if (collect(m_work, sections) < 0)
        showFancyMessage(tr("Section Limit"));
    else
        std::memcpy(m_grid, m_work, sizeof(m_grid));
    m_dragging = false;
    m_currentPoint = QPoint(-1, -1);
    Q_EMIT mouseReleaseWeekDayWidget(m_day);
    update();
}

void CTimePeriodWeekDayWidget::leaveEvent(QEvent *event)
{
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
        const QColor rowColours[MaxRows]
            = { skinColor(SkinRecordRegular), skinColor(SkinRecordMotion), skinColor(SkinRecordIOAlarm) };
        for (int r = 0; r < m_rowCount; ++r)
            painter.fillRect(QRect(m_leftMargin, top + r * m_rowHeight, gridWidth, m_rowHeight), QColor(155, 155, 155));
        for (int r = 0; r < m_rowCount; ++r) {
            for (int j = 0; j < CellCount; ++j) {
                if (!m_grid[r][j])
                    continue;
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
            if (m_currentPoint.x() != m_pressPoint.x() && m_currentPoint.y() != m_pressPoint.y())
                painter.drawRect(QRect(m_pressPoint, m_currentPoint).normalized());
            else
                painter.drawLine(m_pressPoint, m_currentPoint);
            painter.setBrush(Qt::NoBrush);
        }
        const int w = width() - m_leftMargin - m_rightMargin;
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
