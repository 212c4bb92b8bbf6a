// The bit-rate curve of the stream statistics: the last 100 values of one
// channel in Kb/s, smoothed, on a scale whose unit (a multiple of 200) only
// grows until clearData().
#pragma once

#include "CardinalSpline.h"

#include <QList>
#include <QWidget>

class CStreamDataWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxSamples = 100;

    explicit CStreamDataWidget(QWidget *parent = nullptr);

    void addData(int value);
    void clearData();
    int unit() const { return m_unit; }
    const QList<int> &samples() const { return m_samples; }
    QString upperLabel() const;
    QString lowerLabel() const;
    bool paintedCurve() const { return m_paintedCurve; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CardinalSpline::CurveFrame m_frame;
    int m_unit = 200;
    QList<int> m_samples;
    bool m_paintedCurve = false;
};
