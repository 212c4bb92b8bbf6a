// The ping page of the network diagnostics: the device pings an address (or
// its own gateway) and uploads every echo result, which the page lists with
// running statistics. Page 1 of the "Net Detect" dialog, and the content of
// the "Network Tools" dialog.
//
// Results arrive on a library thread through CUploadTokenRegistry; the
// counters are kept under the page's mutex and each line reaches the log
// through a queued signal.
#pragma once

#include "CNetDetectBaseWidget.h"
#include "CUploadTokenRegistry.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;

class CNetworkTools : public CNetDetectBaseWidget, public CUploadTokenRegistry::Sink
{
    Q_OBJECT

public:
    explicit CNetworkTools(QWidget *parent = nullptr);
    ~CNetworkTools() override;

    void showPage() override;
    void initPage() override;
    void clearPage() override;

    // The address shown in the field and the one "Ping Gateway" pings.
    void setPingTarget(const QString &address, const QString &gateway);
    void setPingAddress(const QString &address);
    void startPing();
    void stopPing();
    bool isRunning() const { return m_running; }
    // The host the address field falls back to (setting NetDetect/PingHost).
    static QString defaultPingHost();

    void onUploadData(const char *json) override;

    QPlainTextEdit *logView() const { return m_log; }
    QLineEdit *addressEdit() const { return m_address; }
    QPushButton *startButton() const { return m_btnStart; }
    QPushButton *gatewayButton() const { return m_btnPingGateway; }
    QLabel *statLabel(const QString &objectName) const;

Q_SIGNALS:
    void updateTextLogSignal(const QString &line);

public Q_SLOTS:
    void on_btnStart_clicked();
    void on_btnPingGateway_clicked();
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult);
    void updateTextLog(const QString &line);
    void refreshStatistics();

private:
    // The address last asked for, as the device is told it.
    char m_addressBuffer[128];
    intptr_t m_token = 0;
    bool m_running = false;
    int m_received = 0;
    int m_lost = 0;
    int m_maximum = 0;
    int m_minimum = 0;
    int m_total = 0;
    QString m_pingAddress;
    QString m_gateway;

    QPlainTextEdit *m_log = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnPingGateway = nullptr;
    QLabel *m_recv = nullptr;
    QLabel *m_loss = nullptr;
    QLabel *m_lossRate = nullptr;
    QLabel *m_minResponse = nullptr;
    QLabel *m_avgResponse = nullptr;
    QLabel *m_maxResponse = nullptr;
};
