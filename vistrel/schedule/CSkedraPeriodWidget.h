// The modal editor of one weekday of a schedule week: six periods, each a
// begin and end time with the record types it applies to (normal, smart
// alert, alarm), and the other days the edited day is copied to on OK.
//
// It works on its own copy of the week; the caller takes it back with
// getWeekTime after the dialog was accepted. A period whose begin is after
// its end refuses OK with a toast and keeps the dialog open.
#pragma once

#include "core/SkedraWeekTime.h"

#include <QDialog>
#include <QList>
#include <QPoint>

class QCheckBox;
class QTimeEdit;
class QToolButton;

class CSkedraPeriodWidget : public QDialog
{
    Q_OBJECT

public:
    // weekDay: 0 Sunday ... 6 Saturday.
    CSkedraPeriodWidget(const SkedraWeekTime *week, int weekDay, QWidget *parent = nullptr);

    // Copies the dialog's week to the caller; 1.
    int getWeekTime(SkedraWeekTime *week) const;

    QList<QTimeEdit *> startEdits() const { return m_startEdits; }
    QList<QTimeEdit *> endEdits() const { return m_endEdits; }
    QList<QCheckBox *> normalBoxes() const { return m_normalBoxes; }
    QList<QCheckBox *> motionBoxes() const { return m_motionBoxes; }
    QList<QCheckBox *> alarmBoxes() const { return m_alarmBoxes; }
    QList<QCheckBox *> dayBoxes() const { return m_dayBoxes; }
    QCheckBox *allWeekBox() const { return m_allWeek; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onBtnOK();
    void onBtnCancel();
    void onSelectAllWeek(int state);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Any spot without a child widget moves the dialog.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void loadDay();
    bool saveDay();

    int m_weekDay = 0;
    SkedraWeekTime m_week;
    QList<QTimeEdit *> m_startEdits;
    QList<QTimeEdit *> m_endEdits;
    QList<QCheckBox *> m_normalBoxes;
    QList<QCheckBox *> m_motionBoxes;
    QList<QCheckBox *> m_alarmBoxes;
    QList<QCheckBox *> m_dayBoxes;
    QCheckBox *m_allWeek = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
