// The "Lost Info Detail" dialog of one camera of the drop log: its drop
// times, whether the channel is connected now, the export of the log (one
// text file per camera) and the "Network Tools" dialog for the camera. It
// works on its own copy of the log taken when it opened.
#pragma once

#include "ui/CDialogWidget.h"

#include <memory>

struct Tesra_LostConetLogInfo;
class CNetworkToolsDlg;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CNetLostConetLogDetail : public CDialogWidget
{
    Q_OBJECT

public:
    explicit CNetLostConetLogDetail(QWidget *parent = nullptr);
    ~CNetLostConetLogDetail() override;

    bool setData(const Tesra_LostConetLogInfo *log, int nIndex, long lDeviceID);
    // Writes "DropInfo_<n>.txt" for every camera into folder/<device name>;
    // false (and nothing more) at the first file that cannot be written or
    // when the device cannot be read.
    bool exportTo(const QString &folder);

    QComboBox *channelCombo() const { return m_combo; }
    QTableView *tableView() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    QLabel *detailLabel() const { return m_labelDetail; }
    QLabel *stateLabel() const { return m_labelState; }
    QPushButton *networkToolsButton() const { return m_btnNetworkTools; }
    QPushButton *detailButton() const { return m_btnDetail; }
    QPushButton *exportButton() const { return m_btnExport; }
    CNetworkToolsDlg *networkTools() const { return m_networkTools; }

public Q_SLOTS:
    void onCurrentIndexChanged(int nIndex);
    void onDetail();
    void onExport();
    void onDiagnosis();
    void onNetworkTools();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState(int nIndex);

    QStandardItemModel *m_model = nullptr;
    std::unique_ptr<Tesra_LostConetLogInfo> m_log;
    CNetworkToolsDlg *m_networkTools = nullptr;
    long m_lDeviceID = -1;
    QComboBox *m_combo = nullptr;
    QLabel *m_labelDetail = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_labelState = nullptr;
    QPushButton *m_btnDetail = nullptr;
    QPushButton *m_btnExport = nullptr;
    QPushButton *m_btnNetworkTools = nullptr;
    QPushButton *m_btnDiagnosis = nullptr;
};
