// The time bar: the axis above a two-column tree whose rows carry a name on
// the left and a CTimePanelItem on the right. The panel watches the axis and
// every row: a left-button drag moves the axis, the wheel zooms it (up out,
// down in), and a click on a row (less than 5 pixels of movement between
// press and release) reports the row and the time under the pointer.
//
// Rows are only ever added; clear() empties them. Four rows, named (1) to
// (4), exist from the start.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QStringList>

class CTimeAxle;
class CTimePanelItem;
class QTreeWidget;
class QTreeWidgetItem;

class CTimePanel : public QFrame
{
    Q_OBJECT

public:
    explicit CTimePanel(QWidget *parent = nullptr);

    void addRow(const QString &name);
    void addRows(int count);
    void addRows(const QStringList &names);
    int rowCount() const { return int(m_rows.size()); }
    void setDate(const QDate &d);
    void setRowText(int index, const QString &text);
    int currentRow() const;
    void setNameColumnWidth(int w);
    QDateTime xToTime(int x) const;

    CTimeAxle *axis() const { return m_axis; }
    QTreeWidget *tree() const { return m_tree; }
    CTimePanelItem *row(int index) const;
    // The row's label as the tree shows it.
    QString rowText(int index) const;
    QString pointerTimeText() const { return m_pointerTimeText; }
    bool isHovered() const { return m_hover; }

public Q_SLOTS:
    void clear(int index = -1);
    void addTime(int nIndex, QDateTime nStart, QDateTime nEnd, QColor color);
    void addHighlight(int nIndex, QDateTime nStart, QDateTime nEnd);
    void clearHighlight(int index = -1);
    void setCurrentTime(int nIndex, QDateTime nTime);
    void setCurrentRow(int row);

Q_SIGNALS:
    void currentTimeChanged(int row, QDateTime time);
    void currentRowChanged(int row);

protected Q_SLOTS:
    void onCurrentChuanged(QTreeWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    CTimeAxle *m_axis = nullptr;
    QTreeWidget *m_tree = nullptr;
    QList<CTimePanelItem *> m_rows;
    QStringList m_rowNames;
    QPoint m_lastPos;
    double m_dragDistance = 0;
    QPoint m_pointerPos;
    QString m_pointerTimeText;
    bool m_hover = false;
};
