// A table view that can keep its first column in place while the rest of the
// table scrolls sideways: a second table view, the frozen view, laid exactly
// over column 0 and showing that column of the same model.
//
// This is the base the loading table view and the device manager's tables
// share. Until a frozen view exists the widget is a plain table view; the
// show and resize handling already place the frozen view whenever there is
// one (updateFrozenTableGeometry).
#pragma once

#include <QTableView>

class FreezeTableWidget : public QTableView
{
    Q_OBJECT

public:
    // The integer and the flag are kept for the callers' signature; unused.
    explicit FreezeTableWidget(QWidget *parent = nullptr, int reserved = 0, bool flag = false);
    ~FreezeTableWidget() override;

    QTableView *frozenTableView() const { return m_frozenTableView; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Lays the frozen view over column 0 with this view's row heights;
    // nothing without a frozen view.
    void updateFrozenTableGeometry();

    QTableView *m_frozenTableView = nullptr;
};
