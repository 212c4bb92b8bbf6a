// A row of operation buttons placed in a table cell (device list, record
// list, network drop log).
#pragma once

#include <QWidget>

class QHBoxLayout;

class CItemOperationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CItemOperationWidget(QWidget *parent = nullptr);

    // Appends the widget, centred in its cell; the row becomes its parent.
    void addButton(QWidget *widget, int id = -1);
    int id() const { return m_id; }

private:
    QHBoxLayout *m_layout = nullptr;
    int m_id = -1;
};
