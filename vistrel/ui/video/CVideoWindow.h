// The frame that arranges the video windows of one page of a window panel in
// a grid: a square grid for most counts and five irregular layouts (5, 6, 8,
// 13 and 20 windows) in which one or two windows are larger. It can maximise
// one window (all others hidden) and restore the grid.
//
// The windows are not owned: the panel keeps and deletes them. A window is
// named by its window handle (CVideoWidget::windowHandle; the widget's own
// address for any other widget).
#pragma once

#include <QFrame>

#include <memory>

class QGridLayout;

class CVideoWindow : public QFrame
{
    Q_OBJECT

public:
    // Show states.
    enum { ShowGrid = 0, ShowSingle = 1, ShowMaximized = 2 };

    explicit CVideoWindow(QWidget *parent = nullptr);
    CVideoWindow(int unused, QWidget *parent);
    ~CVideoWindow() override;

    // Appends a window; -1 when it is already in the list, else its index.
    int addWindow(QWidget *window);
    bool removeWindow(QWidget *window);
    // Inserts a non-null window at 0 <= index < length.
    void insertWindow(int index, QWidget *window);
    // Removes up to count windows from the front; *out gets the first. The
    // number removed (0 for count <= 0 or an empty list).
    int takeFirst(int count, QWidget **out);
    // Removes up to count windows from the back, hiding each; *out gets the
    // last one removed.
    int takeLast(int count, QWidget **out);

    int shownCount() const;
    int windowCount() const;
    int showState() const;
    QGridLayout *gridLayout() const { return m_grid; }
    // The window handle at 0 <= index < shown count, else null.
    void *windowHandleAt(int index) const;
    // A negative index counts back from the shown count; null out of range.
    QWidget *windowAt(int index) const;
    int heightForWidth(int width) const override;

    // Rebuilds the grid for the shown count.
    virtual void layoutWindows(bool install);

public Q_SLOTS:
    // Shows the first n windows (at most all); lays out nothing: call
    // updateLayout next.
    void SetShowWndNum(int n);
    void updateLayout();
    // Maximises the window of the handle, or restores the grid.
    void changeShowMode(void *handle);
    // Maximises the window of the handle.
    void changeShowModeForPreview(void *handle);

private:
    struct Private;
    QGridLayout *m_grid = nullptr;
    std::unique_ptr<Private> d;
};
