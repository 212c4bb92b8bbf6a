// The base of the pages of the "Net Detect" dialog: the device a page works
// on, a close flag and the mutex that guards what device callbacks deliver on
// library threads. The dialog calls initPage() (through setDeviceID) on every
// page when it opens, showPage() on the page the operator chooses (also again
// on the current one) and clearPage() on every page when it has closed.
//
// Buffers a page hands to the library (reads, writes, upload records) live in
// the page's request book, never in the page: the library reads and fills them
// on its own thread until their answers, which may come after the page is gone.
#pragma once

#include <QMutex>
#include <QWidget>

#include <cstdint>

class CLiveRequestBook;

class CNetDetectBaseWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CNetDetectBaseWidget(QWidget *parent = nullptr);
    // Hands requests still under way to the facade, which frees them on
    // their answers.
    ~CNetDetectBaseWidget() override;

    virtual void showPage() = 0;
    virtual void initPage() = 0;
    virtual void clearPage() = 0;

    // Stores the device, then runs initPage(), also for the same device.
    void setDeviceID(long lDeviceID);
    long deviceID() const { return m_lDeviceID; }
    bool isClosed();
    // The buffers of this page's requests still under way.
    CLiveRequestBook *requests() const { return m_requests; }

protected:
    void closeEvent(QCloseEvent *event) override;

    long m_lDeviceID = -1;
    bool m_bClose = false;
    QMutex m_mutex;

    // Asks the device to start uploading results of `name` (command
    // `command`) to the upload callback with `token`, or to stop; the record
    // goes through the request book. The facade's result.
    int requestUploadStart(int command, const char *name, intptr_t token);
    int requestUploadStop(int command, const char *name);

private:
    CLiveRequestBook *m_requests;
    // The command of this page's upload start, whose answers free their record.
    int m_uploadCommand = 0;
};
