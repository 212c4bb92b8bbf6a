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
//
// Section format: one day of a device record's week, NET_N_TSECT
// Tesra_TimeSection with a parallel array of type masks; hours and minutes
// are read (an end of 23:59 stays short of the day's end), 24:00 is the end
// of the day, and every section written gets enable 1 and seconds 0.
//
// Loading reads every section whatever its enable field or its count and
// applies no limit, so a loaded day can need more sections than the limit.
// Such a day is written back exactly as it was loaded, with the result -1,
// never emptied.
#pragma once

#include "core/SkedraWeekTime.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>

// Time sections per day in every week array of the device records.
#ifndef NET_N_TSECT
#define NET_N_TSECT 6
#endif

// One time section of a day as the device records carry it: a week is
// Tesra_TimeSection[7][NET_N_TSECT], Sunday first, with a parallel
// uint[7][NET_N_TSECT] of record-type masks. An end of 24:00 is the end of
// the day; the seconds are written as 0 and not read.
struct Tesra_TimeSection
{
    int32_t enable;
    int32_t startHour;
    int32_t startMinute;
    int32_t startSecond;
    int32_t endHour;
    int32_t endMinute;
    int32_t endSecond;
};

static_assert(sizeof(Tesra_TimeSection) == 28, "Tesra_TimeSection is 28 bytes");

// One section collected from painted half-hour cells: type mask, start and
// end in minutes since midnight (1440 for a run that reaches the day's end).
struct TimeRun
{
    int mask;
    int start;
    int end;
};

enum { TimeRunCells = 48 };

// Sets the cells of one row covering the minutes [start, end): cells from
// start / 30 up to, not including, end / 30. Nothing when start >= end;
// cells from 48 on are ignored.
void markTimeRun(bool row[TimeRunCells], int start, int end);
// The minute of the day a section's hour and minute name, held to 0 to
// 24:00: a record's garbage cannot overflow it, and the cells it marks are
// the same.
inline int sectionMinute(int hour, int minute)
{
    const long long value = static_cast<long long>(hour) * 60 + minute;
    return static_cast<int>(value < 0 ? 0 : value > 24 * 60 ? 24 * 60 : value);
}

// Collects the runs of set cells of rowCount rows into sections, row by row
// and left to right: a run with the same start and end as an earlier section
// adds its row's mask to it, any other run is a new section. Returns the
// number of sections, or -1 when more than limit (and than capacity) would be
// needed.
int collectTimeRuns(
    const bool (*grid)[TimeRunCells], int rowCount, const int rowMasks[], int limit, TimeRun *out, int capacity);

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

    // Replaces the cells by the day's NET_N_TSECT sections and their masks;
    // 1.
    int setSections(const Tesra_TimeSection *sections, const uint *masks);
    // Writes the cells as NET_N_TSECT sections and masks: the number in use
    // (0 for an empty day, every field zeroed), or -1 as getTimeSections.
    int getSections(Tesra_TimeSection *sections, uint *masks) const;

    // The record-type mask value the week plan form hands over; kept only.
    void setRecTypeMask(int mask) { m_recTypeMask = mask; }
    int recTypeMask() const { return m_recTypeMask; }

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
    enum LoadedFormat { LoadedNone, LoadedSeconds, LoadedSections };

    // Sections of the grid, row 0's runs first; -1 over the limit.
    int collect(const bool grid[MaxRows][CellCount], TimeRun out[MaxSections]) const;
    void loadRange(int mask, int start, int end);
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
    // The day last loaded, in the format it came in, written back when the
    // cells cannot be.
    LoadedFormat m_loadedFormat = LoadedNone;
    SkedraDayTime m_loaded {};
    Tesra_TimeSection m_loadedSections[NET_N_TSECT] {};
    uint m_loadedMasks[NET_N_TSECT] {};
    int m_recTypeMask = 0;

    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_currentPoint { -1, -1 };
    int m_pressRow = 0;
    int m_pressColumn = 0;
    bool m_fill = true;
};
