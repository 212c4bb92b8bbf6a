/*
 * Turns mouse input on a grid of cells into a selection and paints it over a picture. A position
 * goes through hitCell to a cell, the cell under the press anchors a drag, and the mouse handlers
 * change m_cells, from which painting and cellValue read. The base class holds the cells and the
 * geometry; the subclasses differ in when a press takes effect and in what a drag does to cells
 * already marked. setGridSize has to run before the first paint, because the cell sizes start at 0
 * and cellRect builds on them.
 */
#include "CMotionDetectArea.h"

#include "devconfig/kit/ConfigCaptureBook.h"
#include "ui/CSkinManager.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The value a switched-on cell takes: its column's bit, as loading writes it.
int columnBit(int column)
{
    // The & 31 keeps the shift below the width of the type, beyond which it is undefined. Column
    // 31 gives a negative int, so a selected cell must be tested with != 0, not > 0.
    return int(uint32_t(1) << (column & 31));
}

// The index of the band of `extent` that holds v, bands of extent / count
// with the last taking the rest; a point on a boundary belongs to the lower
// index. -1 when none holds it.
int band(int v, int extent, int count)
{
    if (count <= 0)
        return -1;
    // Integer division: extent 500 and count 16 give bands of 31, and the last one runs from 465
    // to 500.
    const int size = extent / count;
    for (int i = 0; i < count; ++i) {
        const int upper = i == count - 1 ? extent : (i + 1) * size;
        // Both ends are inclusive and the first match wins, so with bands of 31 the point 31 falls
        // in band 0. A negative v fails the left test for every band.
        if (size * i <= v && v <= upper)
            return i;
    }
    return -1;
}

} // namespace

CMotionGridBase::CMotionGridBase(QWidget *parent, int width, int height)
    : QWidget(parent)
    , m_remembered(width, height)
{
    setFixedSize(width, height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(this);
    inner->setFixedSize(width, height);
    // The child covers the whole grid; without this attribute it would be the target of the
    // presses instead of the grid.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(inner);
}

void CMotionGridBase::setPicture(const QString &path)
{
    // A failed load leaves a null pixmap, which drawPicture skips; the path is stored all the
    // same.
    m_picture.load(path);
    m_picturePath = path;
    update();
}

bool CMotionGridBase::setGridSize(short rows, short columns)
{
    if (rows < 1 || rows > kMaxCells || columns < 1 || columns > kMaxCells)
        return false;
    m_rows = rows;
    m_columns = columns;
    m_gridHeight = height();
    m_gridWidth = width();
    // Divisions round down; cellRect gives the remainder to the last row and column. Cells outside
    // a smaller new grid keep their values but are neither painted nor hit.
    m_cellHeight = m_gridHeight / m_rows;
    m_cellWidth = m_gridWidth / m_columns;
    return true;
}

QRect CMotionGridBase::cellRect(int row, int column) const
{
    const int x = column * m_cellWidth;
    const int y = row * m_cellHeight;
    // With 16 columns over 500 pixels, column 15 starts at 465 and is 35 wide where the others are
    // 31.
    const int w = column == m_columns - 1 ? m_gridWidth - x : m_cellWidth;
    const int h = row == m_rows - 1 ? m_gridHeight - y : m_cellHeight;
    return QRect(x, y, w, h);
}

void CMotionGridBase::setCellValue(int row, int column, int value)
{
    // The limit is the array's, not the current grid's, so values may be set before setGridSize.
    // Nothing is repainted here; drawCells does that.
    if (row < 0 || row >= kMaxCells || column < 0 || column >= kMaxCells)
        return;
    m_cells[row][column] = value;
}

int CMotionGridBase::cellValue(int row, int column) const
{
    if (row < 0 || row >= kMaxCells || column < 0 || column >= kMaxCells)
        return 0;
    return m_cells[row][column];
}

QPoint CMotionGridBase::hitCell(const QPoint &pos) const
{
    const int row = band(pos.y(), m_remembered.height(), m_rows);
    const int column = band(pos.x(), m_remembered.width(), m_columns);
    if (row < 0 || column < 0)
        return QPoint(-1, -1);
    // x carries the column and y the row, the reverse of the [row][column] order of m_cells.
    return QPoint(column, row);
}

void CMotionGridBase::switchCell(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    setCellValue(row, column, cellValue(row, column) != 0 ? 0 : columnBit(column));
}

void CMotionGridBase::drawPicture(QPainter &painter) const
{
    if (!m_picture.isNull())
        painter.drawPixmap(QRect(QPoint(0, 0), m_remembered), m_picture);
}

// --- CMotionDetectArea --------------------------------------------------

CMotionDetectArea::CMotionDetectArea(QWidget *parent, int width, int height)
    : CMotionGridBase(parent, width, height)
{ }

CMotionDetectArea::~CMotionDetectArea()
{
    ConfigCaptureBook::removeOwnCapture(m_picturePath);
}

void CMotionDetectArea::setPicture(const QString &path)
{
    // Copied first, because the base call overwrites m_picturePath. The old file is given up only
    // after the new picture has been loaded.
    const QString previous = m_picturePath;
    CMotionGridBase::setPicture(path);
    if (!previous.isEmpty())
        ConfigCaptureBook::removeOwnCapture(previous, path);
}

void CMotionDetectArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawPicture(painter);
    QColor fill = skinColor(36);
    // Partly transparent, so the picture stays visible under a selected cell.
    fill.setAlpha(100);
    painter.setPen(QPen(Qt::white, 3));
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const QRect cell = cellRect(r, c);
            if (m_cells[r][c] != 0)
                painter.fillRect(cell, fill);
            painter.drawRect(cell);
        }
    }
}

void CMotionDetectArea::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->position().toPoint();
    m_moved = false;
    // Nothing is switched yet: a release without a move makes this a click, a move makes it a
    // drag. Every cell is marked fresh, so that the coming drag may switch it once.
    m_pressCell = hitCell(m_lastPos);
    for (auto &row : m_fresh)
        std::fill(std::begin(row), std::end(row), true);
}

void CMotionDetectArea::mouseMoveEvent(QMouseEvent *event)
{
    m_moved = true;
    const QPoint pos = event->position().toPoint();
    // Waits until the pointer is more than one cell size from the last handled position on either
    // axis. With cells 31 wide, going from x 10 to 41 does nothing, 42 goes on.
    if (std::abs(pos.x() - m_lastPos.x()) <= m_cellWidth && std::abs(pos.y() - m_lastPos.y()) <= m_cellHeight)
        return;
    m_lastPos = pos;
    m_currentCell = hitCell(pos);
    if (m_currentCell.x() < 0 || m_currentCell.y() < 0 || m_pressCell.x() < 0)
        return;
    const int r0 = std::min(m_pressCell.y(), m_currentCell.y());
    const int r1 = std::max(m_pressCell.y(), m_currentCell.y());
    const int c0 = std::min(m_pressCell.x(), m_currentCell.x());
    const int c1 = std::max(m_pressCell.x(), m_currentCell.x());
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // The rectangle is walked again at each step, so without this flag a cell would flip
            // back and forth. Cells the rectangle no longer covers stay switched.
            if (m_fresh[r][c]) {
                switchCell(r, c);
                m_fresh[r][c] = false;
            }
        }
    }
    repaint();
}

void CMotionDetectArea::mouseReleaseEvent(QMouseEvent *)
{
    // After a drag the press cell has been dealt with on the way; switching it here would undo
    // that.
    if (!m_moved && m_pressCell.x() >= 0 && m_pressCell.y() >= 0)
        switchCell(m_pressCell.y(), m_pressCell.x());
    update();
}

// --- CBraskMotionDetectArea ---------------------------------------------

CBraskMotionDetectArea::CBraskMotionDetectArea(QWidget *parent, int width, int height)
    : CMotionGridBase(parent, width, height)
{ }

// Worked out from the cells at each call. The first selected cell in row order gives the corner;
// the selected cells in its row add up to the width, those in its column to the height. This is
// exact for a solid rectangle: rows 2 to 3 and columns 4 to 6 of cells 31 x 20 give (124, 40, 93,
// 40).
QRect CBraskMotionDetectArea::outline() const
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (m_cells[r][c] == 0)
                continue;
            const QRect first = cellRect(r, c);
            int width = 0;
            for (int j = 0; j < m_columns; ++j) {
                if (m_cells[r][j] != 0)
                    width += cellRect(r, j).width();
            }
            int height = 0;
            for (int i = 0; i < m_rows; ++i) {
                if (m_cells[i][c] != 0)
                    height += cellRect(i, c).height();
            }
            return QRect(first.x(), first.y(), width, height);
        }
    }
    return QRect(0, 0, 0, 0);
}

void CBraskMotionDetectArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawPicture(painter);
    const QRect box = outline();
    if (box.width() > 0 && box.height() > 0) {
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

void CBraskMotionDetectArea::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->position().toPoint();
    m_pressCell = hitCell(m_lastPos);
    // Takes effect at once, unlike in CMotionDetectArea; the release repaints it.
    if (m_pressCell.x() >= 0 && m_pressCell.y() >= 0)
        switchCell(m_pressCell.y(), m_pressCell.x());
}

void CBraskMotionDetectArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (std::abs(pos.x() - m_lastPos.x()) <= m_cellWidth && std::abs(pos.y() - m_lastPos.y()) <= m_cellHeight)
        return;
    m_lastPos = pos;
    m_currentCell = hitCell(pos);
    if (m_currentCell.x() < 0 || m_currentCell.y() < 0 || m_pressCell.x() < 0)
        return;
    // The whole array is emptied, the cell switched by the press included, so only the rectangle
    // from press cell to current cell remains.
    for (auto &row : m_cells)
        std::fill(std::begin(row), std::end(row), 0);
    const int r0 = std::min(m_pressCell.y(), m_currentCell.y());
    const int r1 = std::max(m_pressCell.y(), m_currentCell.y());
    const int c0 = std::min(m_pressCell.x(), m_currentCell.x());
    const int c1 = std::max(m_pressCell.x(), m_currentCell.x());
    for (int r = r0; r <= r1; ++r) {
        // Dragged cells hold 1 and not their column bit, so readers may rely only on non-zero.
        for (int c = c0; c <= c1; ++c)
            m_cells[r][c] = 1;
    }
    repaint();
}

void CBraskMotionDetectArea::mouseReleaseEvent(QMouseEvent *)
{
    update();
}
