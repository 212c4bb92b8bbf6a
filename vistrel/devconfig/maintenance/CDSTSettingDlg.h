// The daylight saving dialog: edits the start and end of a recorder's
// daylight saving period, each given by week (month, week of the month,
// weekday, time) or by date. The system settings page hands it the two points
// of its record and takes them back when the operator confirms; the dialog
// keeps its own copies until then and talks to no device.
#pragma once

#include "tesralink/TesraDeviceRecords.h"
#include "ui/CBoxDialog.h"

#include <functional>

class QDate;

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;
class QToolButton;

class CDSTSettingDlg : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CDSTSettingDlg(QWidget *parent = nullptr);

    // Copies both points in and shows them; a null pointer only resizes.
    void setDstPoints(const DST_POINT *start, const DST_POINT *end);
    // Copies the dialog's two points out; a null pointer does nothing.
    void getDstPoints(DST_POINT *start, DST_POINT *end) const;

    // Where the dialog reads today's date (for the fallback dates of the
    // current year); an empty function restores the system clock.
    static void setToday(std::function<QDate()> today);

    QRadioButton *weekButton() const { return m_radioWeek; }
    QRadioButton *dateButton() const { return m_radioDate; }
    QComboBox *monthCombo(bool begin) const { return begin ? m_monthBegin : m_monthEnd; }
    QComboBox *indexCombo(bool begin) const { return begin ? m_indexBegin : m_indexEnd; }
    QComboBox *weekdayCombo(bool begin) const { return begin ? m_weekBegin : m_weekEnd; }
    QDateEdit *dateEdit(bool begin) const { return begin ? m_dateBegin : m_dateEnd; }
    QTimeEdit *timeEdit(bool begin) const { return begin ? m_timeBegin : m_timeEnd; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }

public Q_SLOTS:
    void onSelectWeek(bool week);
    void onSaveConfig();

private:
    void showModeWidgets(bool week);
    void showWeekdays();
    void showDates();
    void readRow(DST_POINT *point, bool begin) const;

    DST_POINT m_start {};
    DST_POINT m_end {};

    QRadioButton *m_radioWeek = nullptr;
    QRadioButton *m_radioDate = nullptr;
    QComboBox *m_monthBegin = nullptr;
    QComboBox *m_indexBegin = nullptr;
    QComboBox *m_weekBegin = nullptr;
    QDateEdit *m_dateBegin = nullptr;
    QTimeEdit *m_timeBegin = nullptr;
    QComboBox *m_monthEnd = nullptr;
    QComboBox *m_indexEnd = nullptr;
    QComboBox *m_weekEnd = nullptr;
    QDateEdit *m_dateEnd = nullptr;
    QTimeEdit *m_timeEnd = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
