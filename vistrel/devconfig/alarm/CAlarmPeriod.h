// The alarm period dialog: the week during which an alarm or detection
// function is armed, seven one-row day bars painted with the mouse. A page
// keeps one for its lifetime: it hands the dialog the week inside its record
// (setAlarmPeriod), shows it, and on getAlarmPeriod() copies m_period back
// into its record. Cancel restores m_period and says nothing.
#pragma once

#include "ui/CBoxDialog.h"
#include "ui/CTimePeriodWeekDayWidget.h"

class CAlarmPeriodWeekDayWidget;
class QToolButton;

class CAlarmPeriod : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CAlarmPeriod(QWidget *parent = nullptr);

    // Copies the week (all zero bytes when null) into m_period and
    // m_periodBackup and loads the day bars from it; does not show the
    // dialog. mode is kept for the callers and changes nothing.
    void setAlarmPeriod(const Tesra_TimeSection week[][NET_N_TSECT], int mode);

    CAlarmPeriodWeekDayWidget *dayWidget(int day) const;

    // The week as the caller reads it after getAlarmPeriod().
    Tesra_TimeSection m_period[7][NET_N_TSECT] {};
    // The week as last handed in.
    Tesra_TimeSection m_periodBackup[7][NET_N_TSECT] {};

Q_SIGNALS:
    void getAlarmPeriod();

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CAlarmPeriodWeekDayWidget *m_days[7] = {};
    QToolButton *m_toolButtonOK = nullptr;
    QToolButton *m_toolButtonCancel = nullptr;
};
