// A frameless dialog with a painted title band (skin colours 29 to 31 and 33),
// a close button at its top right, dragging by the title band and centring on
// its screen when shown. Subclasses put their widgets into contentLayout()
// (or through addContentWidget / addContentLayout).
//
// The dialog moves by hand (press in the band, move with any button held);
// a press below the band (35 x scale) does not move it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;

class CDialogWidget : public QDialog
{
    Q_OBJECT

public:
    explicit CDialogWidget(QWidget *parent = nullptr, const QString &title = QString());

    void addContentWidget(QWidget *widget);
    void addContentLayout(QLayout *layout);
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    // The label in the middle of the title frame (empty unless set here).
    void setTitleText(const QString &text);
    // The text painted in the title band.
    QString titleText() const { return m_title; }
    // Fixes the dialog at width x (height + 40 x scale) when it is shown.
    void setDialogSize(int width, int height);
    QToolButton *closeButton() const { return m_closeButton; }
    QFrame *titleFrame() const { return m_titleFrame; }

public Q_SLOTS:
    void on_closed_slots();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    QVBoxLayout *m_contentLayout = nullptr;

private:
    QSize m_dialogSize;
    bool m_fixedSize = false;
    QPoint m_dragOffset;
    QToolButton *m_closeButton = nullptr;
    QFrame *m_titleFrame = nullptr;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
};
