// The title bar that frameless windows draw for themselves: a frame inside
// the window it controls, with minimise, maximise and close buttons at its
// right end, the title painted across it, dragging the window by the bar and
// a double-click to maximise. What the buttons do is left to subclasses
// (onMinimal, onMaxNormal, onClose); CDialogTitle and the main tab bar are
// the two.
//
// With GUI/hasframe set (the system draws the window frame) the buttons stay
// hidden. Dragging moves the controlled window by hand and does nothing while
// it is maximised.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QToolButton;

class CTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit CTitleBar(QWidget *window);

    void setTitleColor(const QColor &color);
    void setTitleAlignment(Qt::Alignment alignment);
    QString title() const { return m_title; }
    // Hides the minimise button; while set, a double-click does nothing.
    void setMinButtonHidden(bool hidden);
    // Hides the maximise button ("SysMax"); nothing else changes.
    void hideMaxButton();
    // Object name "DlgTitleBar"; the buttons get the button size and the
    // sys_min, sys_max (checkable) and sys_cls images of the folder.
    void loadButtonIcons(const QString &folder);
    bool isMaximized() const { return m_maximized; }
    void setCompanion(CTitleBar *companion);
    void moveWindow(int x, int y);

    QToolButton *minButton() const { return m_minButton; }
    QToolButton *maxButton() const { return m_maxButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QWidget *controlledWindow() const { return m_window; }

public Q_SLOTS:
    void setTitle(const QString &title);
    virtual void onMinimal() = 0;
    virtual void onMaxNormal(bool checked) = 0;
    void onMaxNormal();
    virtual void onClose() = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Close at the right end (5 x scale in), maximise and minimise to its left.
    void placeButtons();

    bool m_maximized = false;
    QRect m_normalGeometry;
    QColor m_titleColor = Qt::black;
    QString m_title = QStringLiteral("test title");
    Qt::Alignment m_titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPixmap m_logo;
    bool m_pressed = false;
    QPoint m_windowPosAtPress;
    QPoint m_mouseAtPress;
    QSize m_buttonSize = QSize(20, 20);
    QWidget *m_window = nullptr;
    QToolButton *m_minButton = nullptr;
    QToolButton *m_maxButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    bool m_movable = true;
    CTitleBar *m_companion = nullptr;
    bool m_minButtonHidden = false;
};
