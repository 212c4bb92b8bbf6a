// A small frameless dialog with a message, a seconds countdown and a Cancel
// button. When the countdown runs out it hides and emits sig_timeout() once;
// Cancel hides it without the signal. It can be started again.
//
//     CWaitingWidget wait(CMainIni::getWizardWaitTime(), tr("Please wait ..."), this);
//     connect(&wait, &CWaitingWidget::sig_timeout, this, &Wizard::addNearbyDevices);
//     wait.startCountdown();
//     wait.exec();
#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CWaitingWidget : public QDialog
{
    Q_OBJECT

public:
    CWaitingWidget(int seconds, const QString &message, QWidget *parent = nullptr);

    bool startCountdown();
    bool stopCountdown();
    void setContent(const QString &text);

    int secondsLeft() const { return m_counter; }
    // The id of the running one-second timer, 0 when idle.
    int countdownTimerId() const { return m_timerId; }
    QLabel *timerLabel() const { return m_labelTimer; }
    QLabel *contentLabel() const { return m_labelContent; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onCancel();

Q_SIGNALS:
    void sig_timeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showCounter();

    QLabel *m_labelTimer = nullptr;
    QLabel *m_labelContent = nullptr;
    QToolButton *m_cancel = nullptr;
    int m_seconds;
    int m_counter;
    int m_timerId = 0;
};
