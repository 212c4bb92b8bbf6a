// One day of an alarm week as one row of 48 half-hour cells, armed or not,
// painted with the left mouse button like the week plan's day bar: a stroke
// fills (press on a clear cell) or clears (press on a set cell) the cells
// between press and release. The runs of set cells are the day's sections,
// at most four; a stroke that would need a fifth is refused with the toast
// "Section Limit".
//
// Loading reads only the enabled sections and applies no limit, so a handed-in
// day can hold more runs than four. Such a day is written back exactly as it
// was handed in, with the result -1, never emptied.
#pragma once

#include "ui/CTimePeriodWeekDayWidget.h"

#include <QPoint>
#include <QWidget>

class CAlarmPeriodWeekDayWidget : public QWidget
{
    Q_OBJECT

public:
    enum { CellCount = 48, SectionLimit = 4 };

    // The day index is not used.
    explicit CAlarmPeriodWeekDayWidget(int day, QWidget *parent = nullptr);

    void setTopMargin(int margin);
    // Replaces the cells by the day's enabled NET_N_TSECT sections; 1.
    int setSections(const Tesra_TimeSection *sections);
    // Writes the cells as NET_N_TSECT sections in time order, the ones not in
    // use as enable 0, 00:00:00-24:00:00: the number in use (0 for an empty
    // day), or -1 when the cells need more than four (the day is then
    // written as it was handed in).
    int getSections(Tesra_TimeSection *sections) const;

    bool cell(int column) const;
    int topMargin() const { return m_topMargin; }
    int rowHeight() const { return m_rowHeight; }
    // Top of the row at the current height.
    int rowTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int columnAt(int x) const;

    int m_leftMargin = 6;
    int m_rightMargin = 6;
    int m_topMargin = 0;
    int m_rowHeight = 14;
    bool m_row[1][CellCount] = {};
    bool m_work[1][CellCount] = {};
    // The day last handed in, written back when the cells cannot be.
    Tesra_TimeSection m_loaded[NET_N_TSECT] {};

    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_currentPoint { -1, -1 };
    int m_pressColumn = 0;
    bool m_fill = true;
};
