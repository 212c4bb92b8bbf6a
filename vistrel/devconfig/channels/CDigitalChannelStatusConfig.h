// The channel status page (config id 70): one read-only row per digital
// channel of a recorder with its name, the highest and the current
// resolution of its source and its connection state, read each time the page
// is shown. The record is never written: Apply and OK are hidden.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

class QStandardItemModel;
class QTableView;
class QToolButton;

class CDigitalChannelStatusConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDigitalChannelStatusConfig(QWidget *parent = nullptr);
    static constexpr int kConfigId = tesraconfig::kDecoderState;
    static constexpr int kLength = tesraconfig::kDecoderStateLength;

    enum Column { ColChannel = 0, ColMaxResolution, ColCurResolution, ColConnectStatus, ColumnCount };

    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }

    // The shown text of a connection state: the translation of a known key
    // (exact case), else the text as the device sent it.
    static QString connectStatusText(const QString &key);

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();

Q_SIGNALS:
    void returnToMainPanel();

private:
    void setChildWidgetsEnabled(bool enabled);

    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
