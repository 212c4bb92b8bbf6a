// The two smoothed curves of the traffic page: receive (orange) and transmit
// (green) rates of the last 100 samples, in bits per second, on a scale whose
// unit (Kbit/s, a multiple of 800) only grows until clearData().
#pragma once

#include "CardinalSpline.h"

#include <QList>
#include <QWidget>

class CNetTrafficDataWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxSamples = 100;

    explicit CNetTrafficDataWidget(QWidget *parent = nullptr);

    void addData(int receive, int transmit);
    void clearData();
    int unit() const { return m_unit; }
    const QList<int> &receiveSamples() const { return m_receive; }
    const QList<int> &transmitSamples() const { return m_transmit; }
    // The texts at the upper and the lower grid line.
    QString upperLabel() const;
    QString lowerLabel() const;
    // How many curves the last paint drew (0 to 2).
    int paintedCurves() const { return m_paintedCurves; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adjustScale(int value);
    QVector<QPointF> points(const QList<int> &samples) const;

    CardinalSpline::CurveFrame m_frame;
    int m_unit = 2400;
    QList<int> m_transmit;
    QList<int> m_receive;
    int m_paintedCurves = 0;
};
