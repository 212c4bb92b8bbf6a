// The frame of the device manager's box dialogs: a frameless dialog that
// paints its title band (the window title over the skin's box-dialog
// gradient), cuts its window to rounded corners and moves when the operator
// drags a free spot of it: a point with no child widget, or a label or bare
// container under it. Line edits, buttons, lists and other controls keep
// their presses.
//
// Subclasses set their own window flags, objectName, layout margins (which
// leave the title band free) and title; the band height, text size and
// corner radius come from CMainIni, the colours from the skin, at every
// paint and resize. A subclass that overrides paintEvent or resizeEvent
// calls this class's handler.
#pragma once

#include <QDialog>

class CBoxDialogDragger;

class CBoxDialog : public QDialog
{
    Q_OBJECT

public:
    // Frameless dialog (Qt::Dialog | Qt::FramelessWindowHint).
    explicit CBoxDialog(QWidget *parent = nullptr);
    ~CBoxDialog() override;

    // Whether a left press at pos (dialog coordinates) moves the dialog.
    bool isDragSpot(const QPoint &pos) const;

    // The gradient runs from the top to this height: 65 x the interface
    // scale unless set (the QR code dialog uses an unscaled 65).
    void setTitleGradientHeight(qreal height);
    qreal titleGradientHeight() const;
    // Rounded corners (the default) or a square window without a mask.
    void setRoundedCorners(bool rounded);
    bool hasRoundedCorners() const { return m_rounded; }
    // Moves the dialog to the middle of the screen it is on (the primary
    // screen when it has none yet).
    void centreOnScreen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMask();

    CBoxDialogDragger *m_dragger = nullptr;
    qreal m_gradientHeight = -1;
    bool m_rounded = true;
};
