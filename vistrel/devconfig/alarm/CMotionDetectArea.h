// The two cell grids the motion region dialogs lay over a captured picture.
// CMotionDetectArea marks any set of cells (a click switches one cell, a drag
// switches each cell its rectangle covers once); CBraskMotionDetectArea marks
// one rectangle (a click adds or removes a cell, a drag replaces the
// selection) and shows only its outline.
//
// A grid keeps the size it was built with; the dialog moves it but never
// resizes it. Cells are indexed [row][column], up to 36 x 36; a selected cell
// holds a non-zero value (its column bit when the operator switched it on).
// GUI thread only.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

class CMotionGridBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxCells = 36;

    CMotionGridBase(QWidget *parent, int width, int height);

    virtual void setPicture(const QString &path);
    QString picturePath() const { return m_picturePath; }
    const QPixmap &picture() const { return m_picture; }

    // False, with nothing changed, unless both lie in 1..36. Cell sizes come
    // from the widget's current size; the cells are kept.
    bool setGridSize(short rows, short columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    // Pixel rectangle of a cell; the last row and column take the rest.
    QRect cellRect(int row, int column) const;

    void setCellValue(int row, int column, int value);
    int cellValue(int row, int column) const;
    // The cell under a point of the remembered size, (-1, -1) outside.
    QPoint hitCell(const QPoint &pos) const;
    void drawCells() { update(); }

protected:
    void switchCell(int row, int column);
    void drawPicture(QPainter &painter) const;

    QString m_picturePath;
    QPixmap m_picture;
    int m_rows = 12;
    int m_columns = 16;
    int m_cells[kMaxCells][kMaxCells] = {};
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    QSize m_remembered;
    QPoint m_pressCell { -1, -1 };
    QPoint m_currentCell { -1, -1 };
    QPoint m_lastPos;
};

class CMotionDetectArea : public CMotionGridBase
{
    Q_OBJECT

public:
    CMotionDetectArea(QWidget *parent, int width, int height);
    // Lets go of the picture: a capture of the configuration window's own is
    // deleted (never a file it did not write, nor one still shown).
    ~CMotionDetectArea() override;

    void setPicture(const QString &path) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_fresh[kMaxCells][kMaxCells] = {};
    bool m_moved = false;
};

class CBraskMotionDetectArea : public CMotionGridBase
{
    Q_OBJECT

public:
    CBraskMotionDetectArea(QWidget *parent, int width, int height);

    // The outline of the selection as the last paint worked it out.
    QRect outline() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
