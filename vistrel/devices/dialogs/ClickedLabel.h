// A label that emits Clicked() when a mouse button is released over it; the
// release does not reach QLabel.
#pragma once

#include <QLabel>

class ClickedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickedLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
};
