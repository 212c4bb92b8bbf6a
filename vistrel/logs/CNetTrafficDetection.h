// Page 2 of the "Net Detect" dialog: while shown, the device uploads samples
// of the traffic on its network port ("netflow", command 354), shown as
// rates in a one-row table, two labels and two curves. The upload stops when
// the page is hidden or cleared.
#pragma once

#include "CNetDetectBaseWidget.h"
#include "CUploadTokenRegistry.h"

class CNetTrafficDataWidget;
class QLabel;
class QStandardItemModel;
class QTableView;

class CNetTrafficDetection : public CNetDetectBaseWidget, public CUploadTokenRegistry::Sink
{
    Q_OBJECT

public:
    explicit CNetTrafficDetection(QWidget *parent = nullptr);
    ~CNetTrafficDetection() override;

    void showPage() override;
    void initPage() override;
    void clearPage() override;

    void startUpload();
    void stopUpload();
    void refreshRates();
    bool isRunning() const { return m_running; }
    static QString formatRate(int bitsPerSecond);

    void onUploadData(const char *json) override;

    CNetTrafficDataWidget *curve() const { return m_curve; }
    QStandardItemModel *model() const { return m_model; }
    QLabel *sendRateLabel() const { return m_sendRate; }
    QLabel *receiveRateLabel() const { return m_recvRate; }

Q_SIGNALS:
    void updateTableData(int nIndex);

public Q_SLOTS:
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult);
    void onUpdateTableData(int nIndex);

protected:
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    intptr_t m_token = 0;
    CNetTrafficDataWidget *m_curve = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_sendRate = nullptr;
    QLabel *m_recvRate = nullptr;
    bool m_running = false;
    int m_transmitRate = 0;
    int m_receiveRate = 0;
};
