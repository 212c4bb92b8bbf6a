// A frameless popup with a drop shadow and a speech-bubble arrow on one side
// (0 left, 1 right, 2 top, 3 bottom; top until set). A press inside is taken
// and not passed on to the parent.
#pragma once

#include <QWidget>

class QLabel;

class CArrowWidget : public QWidget
{
    Q_OBJECT

public:
    enum Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    explicit CArrowWidget(QWidget *parent = nullptr);

    void setArrowStart(int x);
    void setArrowSize(int width, int height);
    void setArrowSide(int side);
    int arrowSide() const { return m_side; }
    void setText(const QString &text);
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_start = 50;
    int m_arrowWidth = 15;
    int m_arrowHeight = 10;
    int m_side = Top;
    QLabel *m_label = nullptr;
};
