// A two-line LED screen imitation: red text on black, the first line in the
// upper half, the second in the lower half. A line wider than the label
// scrolls left 2 pixels every 50 ms and starts over once its right end has
// come more than 10 pixels inside the label; a line that fits stays centred.
// Widths are measured once per setScreenText, scaled from the program's font
// size to the 25-point screen font.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

class CLprLedScreenLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CLprLedScreenLabel(QWidget *parent = nullptr);
    ~CLprLedScreenLabel() override;

    // Sets both lines and puts both back at their start.
    void setScreenText(const QString &first, const QString &second);
    void startScroll();
    void stopScroll();
    bool isScrolling() const { return m_timerId != 0; }

    // Where a line of the given width is drawn on the next tick.
    QRect nextScrollRect(QRect rect, int textWidth) const;

    QString firstText() const { return m_first; }
    QString secondText() const { return m_second; }
    QRect firstRect() const { return m_firstRect; }
    QRect secondRect() const { return m_secondRect; }
    int firstWidth() const { return m_firstWidth; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int screenWidth(const QString &text) const;

    QString m_first;
    QString m_second;
    int m_timerId = 0;
    int m_firstWidth = 0;
    int m_secondWidth = 0;
    QRect m_firstRect;
    QRect m_secondRect;
};
