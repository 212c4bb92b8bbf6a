// The face detection area dialog: one rectangle drawn over a picture just
// captured from the channel. The area is 16 bytes, four little-endian int32
// values x, y, width, height in 1/8192 of the shown picture's width and
// height, measured from the corner where the drag began (width and height are
// negative when the drag went left or up). The owner hands the area and the
// picture in with setArea, runs the dialog and reads the area back with
// getArea; OK and Cancel both keep the drawn area.
#pragma once

#include "ui/CBoxDialog.h"

#include <QPixmap>
#include <QPoint>

#include <array>

class CFaceAreaLabel;
class QToolButton;

class CFaceDetectSelectAreaConfig : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kAreaSize = 16;

    explicit CFaceDetectSelectAreaConfig(QWidget *parent = nullptr);
    ~CFaceDetectSelectAreaConfig() override;

    // Copies the area in (a null area keeps the current one) and remembers
    // the picture, which is shown whenever the dialog is.
    void setArea(const char *area, const QString &picturePath);
    void getArea(char *area) const;

    QWidget *pictureLabel() const;
    QToolButton *okButton() const { return m_ok; }
    QToolButton *cancelButton() const { return m_cancel; }
    // The drawn rectangle's corners in picture label pixels.
    QPoint topLeft() const { return m_topLeft; }
    QPoint bottomRight() const { return m_bottomRight; }

public Q_SLOTS:
    void onOK();
    void onCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadPicture(const QString &path);
    void placeRectangleFromArea();
    void drawArea(const QPoint &p1, const QPoint &p2);
    QPoint toLabel(const QPoint &dialogPos) const;

    CFaceAreaLabel *m_label = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    std::array<char, kAreaSize> m_area {};
    QPoint m_current;
    QPoint m_press;
    bool m_dragging = false;
    QPoint m_topLeft;
    QPoint m_bottomRight;
    QString m_picturePath;
};
