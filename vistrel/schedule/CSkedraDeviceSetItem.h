// One tile of the schedule devices tab: a schedule channel's picture, its
// "Name:ChN-Main|Sub" text and a delete button, which asks the tab (its
// parent) to remove the channel.
#pragma once

#include "tesralink/TesraLink.h"

#include <QWidget>

class QLabel;
class QToolButton;

class CSkedraDeviceSetItem : public QWidget
{
    Q_OBJECT

public:
    // The parent must be the tab: removeDevice goes to its onRemoveDevice.
    explicit CSkedraDeviceSetItem(QWidget *parent);

    void setDeviceInfo(const Tesra_SkedraDeviceInfo &info);
    const Tesra_SkedraDeviceInfo &deviceInfo() const { return m_info; }
    Tesra_SkedraDeviceInfo &deviceInfo() { return m_info; }
    QString text() const;
    QToolButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void setText(const QString &text);
    void removeDevice(long device, int channel, long item);

public Q_SLOTS:
    void onBtnDelete();
    void onBtnMainShow();

private:
    Tesra_SkedraDeviceInfo m_info;
    QToolButton *m_picture = nullptr;
    QLabel *m_name = nullptr;
    QToolButton *m_delete = nullptr;
};
