// A table view that can keep its first column in place while the rest of the
// table scrolls sideways: a second table view, the frozen view, laid exactly
// over column 0 and showing that column of the same model and selection.
//
// This is the base the loading table view and the device manager's tables
// share. Until setFrozenModel(model, true) the widget is a plain table view
// (with named scroll bars and per-pixel scrolling); after it the frozen view
// stays for the widget's life. Column 0 of the frozen view follows the main
// view's width and row heights; vertical scrolling is shared both ways.
#pragma once

#include <QTableView>

class FreezeTableWidget : public QTableView
{
    Q_OBJECT

public:
    // The integer and the flag are kept for the callers' signature; unused.
    explicit FreezeTableWidget(QWidget *parent = nullptr, int reserved = 0, bool flag = false);
    ~FreezeTableWidget() override;

    // Sets the model; with freeze set, creates the frozen view once (a second
    // call reuses it and connects it again) and lays it over column 0.
    virtual void setFrozenModel(QAbstractItemModel *model, bool freeze);

    QTableView *frozenTableView() const { return m_frozenTableView; }

    // Column 0 lies under the frozen view: it never scrolls into sight.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A step left out of column 1 scrolls the cell out from under the
    // frozen view.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Lays the frozen view over column 0 with this view's row heights;
    // nothing without a frozen view.
    void updateFrozenTableGeometry();
    // Only the frozen view's rectangle (it must exist).
    void placeFrozenView();

    QTableView *m_frozenTableView = nullptr;

private Q_SLOTS:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);
    void updateRowHeight(const QModelIndex &parent, int first, int last);
    // A click on a header section sorts the shared model through the frozen view.
    void sortThroughFrozen(int column);
};
