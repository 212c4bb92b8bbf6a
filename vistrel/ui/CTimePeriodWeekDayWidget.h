// One day of a week plan as up to three rows of 48 half-hour cells, one row
// per record type, painted with the left mouse button: a stroke from press to
// release fills (press on a clear cell) or clears (press on a set cell) the
// rectangle of rows and cells between the two points. Each row's runs of set
// cells are the day's sections; runs with the same start and end in several
// rows are one section carrying all their type bits.
//
// A stroke after which the day would need more sections than the limit is
// refused with the toast "Section Limit"; mouseReleaseWeekDayWidget is sent
// at the end of every stroke, kept or refused.
//
// Seconds format: a day block (SkedraDayTime) of PeriodNum and six periods
// {type mask, start, end} in seconds since midnight; an end of 86340 s or
// later reaches the end of the day, which is written back as 86399.
#pragma once

#include "core/SkedraWeekTime.h"

#include <QPoint>
#include <QWidget>

class CTimePeriodWeekDayWidget : public QWidget
{
    Q_OBJECT

public:
    enum { CellCount = 48, MaxRows = 3, MaxSections = 6 };

    CTimePeriodWeekDayWidget(int day, QWidget *parent = nullptr);

    void setTopMargin(int margin);
    // Rows drawn and edited (1 to 3), most sections a day may need, and the
    // bit number of each row's record type (a row shows the sections whose
    // mask has 1 << bit). Changes later strokes and conversions only.
    void initTimeConfig(int rowCount, int sectionLimit, const int rowBits[3]);

    // Replaces the cells by the day's periods (PeriodNum is not read); 1.
    int setTimeSections(const SkedraDayTime *day);
    // Writes the cells as periods: their number (0 for an empty day). When
    // the cells need more sections than the limit (only a loaded day can),
    // -1, and the day is written as it was last loaded.
    int getTimeSections(SkedraDayTime *day) const;

    int day() const { return m_day; }
    bool cell(int row, int column) const;
    int rowCount() const { return m_rowCount; }
    int sectionLimit() const { return m_sectionLimit; }
    int leftMargin() const { return m_leftMargin; }
    int topMargin() const { return m_topMargin; }
    int rowHeight() const { return m_rowHeight; }
    // Top of row 0 at the current height.
    int rowsTop() const;

Q_SIGNALS:
    void mouseReleaseWeekDayWidget(int day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Section
    {
        int mask;
        int start; // minutes
        int end;
    };
    // Sections of the grid, row 0's runs first; -1 over the limit.
    int collect(const bool grid[MaxRows][CellCount], Section out[MaxSections]) const;
    int rowAt(int y) const;
    int columnAt(int x) const;

    int m_day = 0;
    int m_leftMargin = 6;
    int m_rightMargin = 6;
    int m_topMargin = 0;
    int m_rowHeight = 14;
    int m_rowCount = 3;
    int m_sectionLimit = 4;
    int m_rowBits[MaxRows] = { 0, 2, 1 };
    bool m_grid[MaxRows][CellCount] = {};
    bool m_work[MaxRows][CellCount] = {};
    // The periods last loaded, written back when the cells cannot be.
    SkedraDayTime m_loaded {};

    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_currentPoint { -1, -1 };
    int m_pressRow = 0;
    int m_pressColumn = 0;
    bool m_fill = true;
};
