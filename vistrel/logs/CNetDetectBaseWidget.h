// The base of the pages of the "Net Detect" dialog: the device a page works
// on, a close flag and the mutex that guards what device callbacks deliver on
// library threads. The dialog calls initPage() (through setDeviceID) on every
// page when it opens, showPage() on the page the operator chooses (also again
// on the current one) and clearPage() on every page when it has closed.
#pragma once

#include <QMutex>
#include <QWidget>

class CNetDetectBaseWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CNetDetectBaseWidget(QWidget *parent = nullptr);

    virtual void showPage() = 0;
    virtual void initPage() = 0;
    virtual void clearPage() = 0;

    // Stores the device, then runs initPage(), also for the same device.
    void setDeviceID(long lDeviceID);
    long deviceID() const { return m_lDeviceID; }
    bool isClosed();

protected:
    void closeEvent(QCloseEvent *event) override;

    long m_lDeviceID = -1;
    bool m_bClose = false;
    QMutex m_mutex;
};
