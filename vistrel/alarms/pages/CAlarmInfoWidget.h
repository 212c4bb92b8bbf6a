// The "Alarm Info" function page: the alarm list that the model manager keeps
// (model 8), a counter of unprocessed and all alarms that marks every alarm
// processed when pressed, "Clear List", and a double-click on an alarm's
// processing status that toggles it. The page holds no alarm data itself.
// GUI thread only.
#pragma once

#include "ui/CDropWidget.h"

class QModelIndex;
class QTableView;
class QToolButton;

class CAlarmInfoWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CAlarmInfoWidget(QWidget *parent = nullptr);

    // Kept for the system settings page; nothing limits the list by it.
    void setMaxAlarmInfoNum(int count) { m_maxAlarmInfoNum = count; }
    int maxAlarmInfoNum() const { return m_maxAlarmInfoNum; }

    QTableView *table() const { return m_table; }
    QToolButton *counterButton() const { return m_counterButton; }
    QToolButton *clearButton() const { return m_clearButton; }

public Q_SLOTS:
    void onUpdateAlarmNum(int total, int unprocessed);
    void onProcessAllInfo();
    void onItemDoubleClicked(const QModelIndex &index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QTableView *m_table = nullptr;
    QToolButton *m_counterButton = nullptr;
    QToolButton *m_clearButton = nullptr;
    int m_maxAlarmInfoNum = 30000;
};
