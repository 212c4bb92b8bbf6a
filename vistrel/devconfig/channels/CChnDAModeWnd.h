// One channel of a custom channel module: its label ("A3", "D1", …) and,
// when the module allows it, a switch that asks the channel mode page to turn
// the channel from analog to digital or back. The page owns the state; the
// widget only shows it and reports clicks with its channel number.
#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QToolButton;

class CChnDAModeWnd : public QWidget
{
    Q_OBJECT

public:
    CChnDAModeWnd(QWidget *parent, int channel);

    int channel() const { return m_channel; }
    // 1 analog, 0 digital.
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool iconFlag() const { return m_iconFlag; }

    void setSwitchVisible(bool visible);
    bool isSwitchVisible() const;
    void setChannelText(const QString &text);
    QString channelText() const;
    QToolButton *switchButton() const { return m_btnDAChange; }

public Q_SLOTS:
    void on_btnDAChange_clicked();
    void setDAStatus(bool nType);

Q_SIGNALS:
    void updateChannelMode(int channel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_channel = 0;
    int m_state = 0;
    bool m_iconFlag = false;
    QString m_iconPath;
    QLabel *m_label = nullptr;
    QFrame *m_switchArea = nullptr;
    QToolButton *m_btnDAChange = nullptr;
};
