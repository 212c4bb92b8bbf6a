// An hour ruler: the numbers 0 to 24 over long ticks at the full hours and
// short ticks at the half hours, between side margins of half a label width,
// so that day bars placed under it with the same margins line up. Sizes are
// fixed at construction from the interface scale; the numbers are drawn at
// 9 x scale points.
#pragma once

#include <QWidget>

class CTimePeriodTextWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimePeriodTextWidget(QWidget *parent = nullptr);

    int labelWidth() const { return m_labelWidth; }
    int labelHeight() const { return m_labelHeight; }
    int leftMargin() const { return m_leftMargin; }
    int rightMargin() const { return m_rightMargin; }
    int tickLength() const { return m_tickLength; }
    // x of half-hour mark i (0 to 48) at the current width.
    int markX(int i) const;

protected:
    // scaleFont false keeps the numbers at 9 points whatever the scale.
    CTimePeriodTextWidget(QWidget *parent, bool scaleFont);
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_scaleFont = true;
    int m_labelWidth = 0;
    int m_labelHeight = 0;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    int m_tickLength = 0;
};
