// The week plan form: seven day bars, Sunday to Saturday, on which the
// operator paints which half hours belong to the Normal, Detection and Alarm
// record types, with a legend beside them. The pages that embed it hand it a
// record's week arrays after the record arrives (initData) and let it write
// them back before saving (getData).
#pragma once

#include "ui/CTimePeriodWeekDayWidget.h"

#include <QWidget>

class QCheckBox;

class CTimePeriodWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimePeriodWidget(QWidget *parent = nullptr);

    // Day bar d (0 Sunday to 6 Saturday).
    CTimePeriodWeekDayWidget *dayWidget(int day) const;
    int recTypeMask() const { return m_recTypeMask; }

public Q_SLOTS:
    // Loads day d's bar from row d of both arrays.
    void initData(Tesra_TimeSection timeSection[][NET_N_TSECT], uint typeMask[][NET_N_TSECT]);
    // Lets day d's bar write row d of both arrays.
    void getData(Tesra_TimeSection timeSection[][NET_N_TSECT], uint typeMask[][NET_N_TSECT]);
    // Row count and the three row type codes for every bar, section limit 4.
    void initTimeConfig(int nShowCount, int nBit[]);
    void setRecTypeMask();

private:
    CTimePeriodWeekDayWidget *m_days[7] = {};
    QCheckBox *m_checkBoxNormal = nullptr;
    QCheckBox *m_checkBoxDetect = nullptr;
    QCheckBox *m_checkBoxAlarm = nullptr;
    int m_recTypeMask = 0;
};
