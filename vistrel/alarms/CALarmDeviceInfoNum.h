// One button of the sensor alarm device bar: the device name with an
// animated alarm tip while its alarm has not been previewed, or a small
// finish button once it has. Double-click previews the alarm; the finish
// button stops it. Mode 0 is a plain counter showing the pending total.
#pragma once

#include <QToolButton>

class QLabel;
class QMovie;

class CALarmDeviceInfoNum : public QToolButton
{
    Q_OBJECT

public:
    CALarmDeviceInfoNum(bool mode, bool previewed, const QString &text, const QString &key, QWidget *parent = nullptr);

    void setPreviewed(bool on);
    QString alarmKey() const { return m_key; }
    bool isPreviewed() const { return m_previewed; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *finishButton() const { return m_finish; }
    QLabel *tipLabel() const { return m_tip; }
    QMovie *tipMovie() const { return m_movie; }

public Q_SLOTS:
    void onAlarmInfoNumChanged(int count);
    void onClicked();

Q_SIGNALS:
    void doubleClicked(QString key);
    void stopAlarmByKey(QString key);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_mode = true;
    bool m_previewed = false;
    QString m_key;
    QLabel *m_count = nullptr;
    QToolButton *m_finish = nullptr;
    QLabel *m_tip = nullptr;
    QMovie *m_movie = nullptr;
};
