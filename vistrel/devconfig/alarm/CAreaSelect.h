// The two motion region dialogs: a cell grid over a picture of the channel,
// loaded from up to 32 row masks (bit j of mask i = cell (i, j)) when the
// dialog shows and read back on OK; Cancel leaves the masks. CAreaSelect
// holds the free-form grid, CBraskAreaSelect the one-rectangle grid.
//
// A row mask has 32 bits, so the dialogs carry at most 32 columns: a device
// that reports more gets 32 (more would write columns 32 to 35 over 0 to 3).
// GUI thread only.
#pragma once

#include "ui/CBoxDialog.h"

#include <cstdint>

class CMotionGridBase;
class QLabel;
class QToolButton;

class CRegionSelectDialog : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxRows = 32;
    static constexpr int kMaxColumns = 32;

    // With masks: for 1 to 32 rows, the masks are cleared, the first `rows`
    // copied and the size stored; other row counts change nothing. Without
    // masks (null): the size is stored and the masks cleared.
    void setRegion(short rows, short columns, const uint32_t *masks);
    // All 32 masks (128 bytes) into masks; nothing for null.
    void getRegion(uint32_t *masks) const;
    void setPicture(const QString &path);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    CMotionGridBase *grid() const { return m_grid; }
    QToolButton *selectAllButton() const { return m_selectAll; }
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onbtnOK();
    void onbtnCancel();
    void onSelectAll();

protected:
    CRegionSelectDialog(QWidget *parent, const char *objectName);
    // Builds the common parts; the subclass lays them out, then calls
    // placeGrid with its grid.
    void placeGrid(CMotionGridBase *grid);
    void showEvent(QShowEvent *event) override;

    QLabel *m_placeholder = nullptr;
    QLabel *m_swatch = nullptr;
    QToolButton *m_selectAll = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;

private:
    int m_rows = 0;
    int m_columns = 0;
    uint32_t m_masks[kMaxRows] = {};
    CMotionGridBase *m_grid = nullptr;
};

class CAreaSelect : public CRegionSelectDialog
{
    Q_OBJECT

public:
    explicit CAreaSelect(QWidget *parent = nullptr);
};

class CBraskAreaSelect : public CRegionSelectDialog
{
    Q_OBJECT

public:
    explicit CBraskAreaSelect(QWidget *parent = nullptr);
};
