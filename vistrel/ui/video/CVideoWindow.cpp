/*
 * Keeps an ordered list of windows and arranges the first shownCount of them in a grid, switching
 * between that grid and a single enlarged window. SetShowWndNum only records the count;
 * updateLayout must follow to rebuild the grid and set which windows are visible. The show state
 * is shared by the count, layout and mode methods and decides what changeShowMode does next.
 * Windows are held as QPointer, so one deleted elsewhere turns into a null entry that still takes
 * up an index.
 */
#include "CVideoWindow.h"

#include "CVideoWidget.h"

#include <QGridLayout>
#include <QList>
#include <QPointer>

#include <cmath>

// The order of windows is the order of cells, and indexes passed in and out of the class refer to
// it. shownCount can exceed the list after removals, so readers check both.
struct CVideoWindow::Private
{
    int shownCount = 0;
    QList<QPointer<QWidget>> windows;
    int showState = ShowGrid;
};

namespace {

// An overlay is known by its main frame's address, any other widget by its own. Comparing a handle
// with the widget pointer alone would never match an overlay.
void *handleOf(QWidget *window)
{
    if (auto *overlay = qobject_cast<CVideoWidget *>(window))
        return overlay->windowHandle();
    return window;
}

// One placement of an irregular layout: window, cell and span.
struct Cell
{
    int window;
    int row;
    int column;
    int rows;
    int columns;
};

// Returns the cells for counts that mix large and small windows; an empty list tells the caller to
// use the regular grid. Window 0 always gets a large cell. For 6, it fills a 2 x 2 block, windows
// 1 and 2 stand to its right, and 3 to 5 fill the row beneath.
QList<Cell> irregularLayout(int n)
{
    QList<Cell> cells;
    auto row = [&cells](int first, int count, int r) {
        for (int i = 0; i < count; ++i)
            cells.append({ first + i, r, i, 1, 1 });
    };
    switch (n) {
    case 5:
        row(1, 4, 0);
        cells.append({ 0, 1, 0, 1, 4 });
        break;
    case 6:
        cells.append({ 0, 0, 0, 2, 2 });
        cells.append({ 1, 0, 2, 1, 1 });
        cells.append({ 2, 1, 2, 1, 1 });
        row(3, 3, 2);
        break;
    case 8:
        cells.append({ 0, 0, 0, 3, 3 });
        for (int i = 0; i < 3; ++i)
            cells.append({ 1 + i, i, 3, 1, 1 });
        row(4, 4, 3);
        break;
    case 13:
        // Window 0 takes the middle 2 x 2 of a 4 x 4 grid and the other twelve form the ring
        // around it.
        cells.append({ 0, 1, 1, 2, 2 });
        row(1, 4, 0);
        cells.append({ 5, 1, 0, 1, 1 });
        cells.append({ 6, 1, 3, 1, 1 });
        cells.append({ 7, 2, 0, 1, 1 });
        cells.append({ 8, 2, 3, 1, 1 });
        row(9, 4, 3);
        break;
    case 20:
        // Two 3 x 3 blocks share the top half of a 6 x 6 grid, with eighteen single cells below: 2
        // + 3 * 6 = 20.
        cells.append({ 0, 0, 0, 3, 3 });
        cells.append({ 1, 0, 3, 3, 3 });
        row(2, 6, 3);
        row(8, 6, 4);
        row(14, 6, 5);
        break;
    default:
        break;
    }
    return cells;
}

} // namespace

CVideoWindow::CVideoWindow(QWidget *parent)
    : QFrame(parent)
    , d(std::make_unique<Private>())
{ }

CVideoWindow::CVideoWindow(int unused, QWidget *parent)
    : CVideoWindow(parent)
{
    Q_UNUSED(unused);
}

CVideoWindow::~CVideoWindow() = default;

int CVideoWindow::addWindow(QWidget *window)
{
    if (d->windows.contains(window))
        return -1;
    d->windows.append(window);
    return static_cast<int>(d->windows.size()) - 1;
}

bool CVideoWindow::removeWindow(QWidget *window)
{
    const qsizetype index = d->windows.indexOf(window);
    if (index < 0)
        return false;
    d->windows.removeAt(index);
    return true;
}

// Only places before an existing window count: an index equal to the list's size, or a null
// window, changes nothing.
void CVideoWindow::insertWindow(int index, QWidget *window)
{
    if (window && index >= 0 && index < d->windows.size())
        d->windows.insert(index, window);
}

int CVideoWindow::takeFirst(int count, QWidget **out)
{
    if (count <= 0 || d->windows.isEmpty())
        return 0;
    if (out)
        *out = d->windows.first();
    int removed = 0;
    while (removed < count && !d->windows.isEmpty()) {
        d->windows.removeFirst();
        ++removed;
    }
    return removed;
}

// Removes from the end and hides what it removes, without deleting it. out is overwritten on each
// turn: taking 2 from A, B, C leaves B in it, the lowest of the removed windows.
int CVideoWindow::takeLast(int count, QWidget **out)
{
    if (count <= 0 || d->windows.isEmpty())
        return 0;
    int removed = 0;
    while (removed < count && !d->windows.isEmpty()) {
        QWidget *window = d->windows.takeLast();
        if (window)
            window->hide();
        if (out)
            *out = window;
        ++removed;
    }
    return removed;
}

int CVideoWindow::shownCount() const
{
    return d->shownCount;
}

int CVideoWindow::windowCount() const
{
    return static_cast<int>(d->windows.size());
}

int CVideoWindow::showState() const
{
    return d->showState;
}

void *CVideoWindow::windowHandleAt(int index) const
{
    if (index < 0 || index >= d->shownCount || index >= d->windows.size())
        return nullptr;
    return handleOf(d->windows.at(index));
}

QWidget *CVideoWindow::windowAt(int index) const
{
    // Negative indexes count back from the shown windows: with 4 shown, -1 gives index 3.
    // Non-negative ones may also reach windows that are not shown.
    if (index < 0)
        index += d->shownCount;
    if (index < 0 || index >= d->windows.size())
        return nullptr;
    return d->windows.at(index);
}

int CVideoWindow::heightForWidth(int width) const
{
    // Divides first, so the result is a multiple of 3: width 403 gives 100 * 3 = 300.
    return width / 4 * 3;
}

void CVideoWindow::SetShowWndNum(int n)
{
    const int count = std::max(0, std::min(n, windowCount()));
    // An unchanged count keeps the show state too, so a maximized window stays maximized.
    if (count != d->shownCount) {
        d->shownCount = count;
        d->showState = count == 1 ? ShowSingle : ShowGrid;
    }
}

void CVideoWindow::updateLayout()
{
    layoutWindows(true);
}

void CVideoWindow::layoutWindows(bool install)
{
    // The frame's own state: a frame whose window is not shown yet counts as shown.
    const bool wasShown = !isHidden();
    hide();
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // windows in it alive.
    delete m_grid;
    m_grid = new QGridLayout(install ? this : nullptr);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    m_grid->setSizeConstraint(QLayout::SetDefaultConstraint);

    // Limited again because windows may have been removed since the count was set.
    const int n = std::min(d->shownCount, windowCount());
    auto windowOf = [this](int i) -> QWidget * { return i < d->windows.size() ? d->windows.at(i).data() : nullptr; };
    const QList<Cell> cells = irregularLayout(n);
    if (!cells.isEmpty()) {
        for (const Cell &cell : cells) {
            if (QWidget *window = windowOf(cell.window))
                m_grid->addWidget(window, cell.row, cell.column, cell.rows, cell.columns, Qt::Alignment());
        }
    } else if (n > 0) {
        // The root is rounded down, so spare windows add rows: 9 gives 3 columns, 7 gives 2
        // columns and 4 rows.
        const int columns = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            if (QWidget *window = windowOf(i))
                m_grid->addWidget(window, i / columns, i % columns, Qt::Alignment());
        }
    }
    for (int i = 0; i < d->windows.size(); ++i) {
        if (QWidget *window = d->windows.at(i))
            window->setVisible(i < n);
    }
    if (wasShown)
        show();
}

// Toggles between the grid and the window with this handle; a single window has nothing to toggle.
// Hidden windows take no room in the grid, so the remaining one fills the frame without a new
// layout.
void CVideoWindow::changeShowMode(void *handle)
{
    if (d->showState == ShowSingle)
        return;
    const bool wasShown = !isHidden();
    hide();
    if (d->showState == ShowGrid) {
        for (const QPointer<QWidget> &window : d->windows) {
            if (window)
                window->setVisible(handleOf(window) == handle);
        }
        d->showState = ShowMaximized;
    } else {
        const int count = std::max(1, d->shownCount);
        for (int i = 0; i < d->windows.size(); ++i) {
            if (QWidget *window = d->windows.at(i))
                window->setVisible(i < count);
        }
        d->showState = ShowGrid;
    }
    // A frame the stack keeps hidden stays hidden.
    if (wasShown)
        show();
}

// Enlarges from any state and never toggles back; the next changeShowMode call then restores the
// grid.
void CVideoWindow::changeShowModeForPreview(void *handle)
{
    for (const QPointer<QWidget> &window : d->windows) {
        if (window)
            window->setVisible(handleOf(window) == handle);
    }
    d->showState = ShowMaximized;
}
