// A large picture button of the home page (and of the device configuration
// window's main panel). Its caption is a label beside it in the same parent,
// drawn over the lowest part of the button, so the caption follows the
// button's position and visibility by hand.
//
// Only a left-button release inside the button reports it (btnClicked with
// the function id); pressing does nothing, so the page opens on the release
// and a release outside the button reports nothing. Keyboard activation
// (click()) reports through the owning panel's button group instead.
#pragma once

#include <QSize>
#include <QString>
#include <QToolButton>

class QLabel;

class CFunToolButton : public QToolButton
{
    Q_OBJECT

public:
    // The caption label is created in parent, size.width() x 40 x scale.
    CFunToolButton(QWidget *parent, const QSize &size);

    // Stores the pictures with their fallbacks (a missing hover file uses the
    // pressed one; a missing pressed file makes hover and pressed the normal
    // one; a missing disabled file uses the normal one) and styles the button.
    void setImages(
        const QString &normal, const QString &hover, const QString &pressed, const QString &disabled, int hasPictures);
    void setFunction(int id, const QString &text);

    int functionId() const { return m_id; }
    QLabel *captionLabel() const { return m_caption; }
    QString normalImage() const { return m_normal; }
    QString hoverImage() const { return m_hover; }
    QString pressedImage() const { return m_pressed; }
    QString disabledImage() const { return m_disabled; }
    int hasPictures() const { return m_hasPictures; }

Q_SIGNALS:
    void btnClicked(int id);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_caption = nullptr;
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
    int m_hasPictures = 0;
    int m_id = -1;
};
