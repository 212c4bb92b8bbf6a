// The picture label of the plate area dialog: shows the captured picture and
// lets the operator resize the recognition area (a rectangle) and move the
// in-line (a horizontal line inside it) with the mouse. Two reference boxes of
// the maximum and minimum plate width stand centred on the in-line.
//
// Figures live in label pixels while editing; the area record
// (Tesra_LPRAreaCfg) holds them in 1/8192 of the picture. A resize rebuilds
// the figures from the label's own record copy, so edits not yet stored are
// replaced. A picture that does not load keeps the label's size, and the
// label then draws no figures and stores nothing.
#pragma once

#include "tesralink/TesraDeviceRecords.h"

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

class CLabelPlateArea : public QLabel
{
    Q_OBJECT

public:
    // What lies under the mouse.
    enum HitCode {
        HitNone = 0,
        HitLeft = 2,
        HitRight = 3,
        HitTop = 4,
        HitBottom = 5,
        HitTopLeft = 6,
        HitBottomLeft = 7,
        HitTopRight = 8,
        HitBottomRight = 9,
        HitInLine = 10,
    };

    explicit CLabelPlateArea(QWidget *parent = nullptr);
    ~CLabelPlateArea() override;

    // Takes the record (156 bytes) and the picture; a null record changes nothing.
    void loadAreaAndPicture(const void *record, const QString &picturePath);
    // Writes the area and the in-line (record offsets 16 to 47) into the given
    // record and nothing else of it.
    void storeAreaToRecord(void *record);

    bool hasPicture() const { return m_hasPicture; }
    int hitCode() const { return m_hit; }
    bool isDragging() const { return m_dragging; }
    QPoint areaTopLeft() const { return m_areaTopLeft; }
    QPoint areaBottomRight() const { return m_areaBottomRight; }
    QPoint inLineFirst() const { return m_lineFirst; }
    QPoint inLineSecond() const { return m_lineSecond; }
    QPoint maxBoxTopLeft() const { return m_maxTopLeft; }
    QPoint maxBoxBottomRight() const { return m_maxBottomRight; }
    QPoint minBoxTopLeft() const { return m_minTopLeft; }
    QPoint minBoxBottomRight() const { return m_minBottomRight; }
    QSize maxBoxSize() const { return m_maxSize; }
    QSize minBoxSize() const { return m_minSize; }

public Q_SLOTS:
    void onSetMaxOrMinPlateSize(int maximum, int minimum);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int toLabelX(int value) const;
    int toLabelY(int value) const;
    int toRecordX(int pixels) const;
    int toRecordY(int pixels) const;
    QSize boxSize(int plateWidth) const;
    void figuresFromRecord();
    void placeBoxes();
    int hitTest(const QPoint &p) const;
    void dragStep(const QPoint &p);

    Tesra_LPRAreaCfg m_record {};
    QPoint m_curDrag;
    QPoint m_lastDrag;
    bool m_dragging = false;
    int m_hit = HitNone;
    QString m_picturePath;
    QPixmap m_picture;
    bool m_hasPicture = false;
    QPoint m_areaTopLeft;
    QPoint m_areaBottomRight;
    QPoint m_lineFirst;
    QPoint m_lineSecond;
    QPoint m_maxTopLeft;
    QPoint m_maxBottomRight;
    QPoint m_minTopLeft;
    QPoint m_minBottomRight;
    const QSize m_reference { 1280, 720 };
    QSize m_maxSize;
    QSize m_minSize;
};
