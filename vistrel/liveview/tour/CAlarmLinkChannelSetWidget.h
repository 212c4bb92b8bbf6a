// The side editor of the alarm-link project dialog: shows the window the
// panel activated and takes its alarm video number (digits only); Return
// hands the number on.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class CAlarmLinkChannelSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmLinkChannelSetWidget(QWidget *parent = nullptr);

    int window() const { return m_window; }
    QLineEdit *videoNumEdit() const { return m_edit; }
    QLabel *windowNumberLabel() const { return m_windowNumber; }

Q_SIGNALS:
    void updateVideoNum(const QString &vNum, int wNum);

public Q_SLOTS:
    void setWndNum(const QString &vNum, int num);
    void getVideoNum();

private:
    int m_window = 0;
    QToolButton *m_header = nullptr;
    QLabel *m_windowNumber = nullptr;
    QLineEdit *m_edit = nullptr;
};
