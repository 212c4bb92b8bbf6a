// One weekday of a schedule week drawn as three lanes over 24 hour cells:
// normal (type 4), smart alert (2) and alarm (1) recording, in the skin's
// record colours. A read-only view; it repaints when given a new week.
#pragma once

#include "core/SkedraWeekTime.h"

#include <QWidget>

class CSkedraTimWeekDayWidget : public QWidget
{
    Q_OBJECT

public:
    // weekDay: 0 Sunday ... 6 Saturday.
    explicit CSkedraTimWeekDayWidget(int weekDay, QWidget *parent = nullptr);

    // Copies the week and repaints; returns 1.
    int setWeekTime(const SkedraWeekTime *week);
    int laneHeight() const { return m_laneHeight; }
    int margin() const { return m_margin; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_weekDay = 0;
    int m_laneHeight = 0;
    int m_margin = 6;
    SkedraWeekTime m_week;
};
