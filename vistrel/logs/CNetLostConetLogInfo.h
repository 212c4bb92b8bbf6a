// Page 0 of the "Net Detect" dialog: the device's drop log of its network
// cameras (configuration command 350), one row per channel, with logging
// switched on and off ("Enable"), chosen channels reset (command 351) and a
// detail dialog per camera. The page always interprets its own buffer, which
// the library fills on its thread before it raises the answer.
#pragma once

#include "CNetDetectBaseWidget.h"

#include <memory>
#include <vector>

struct Tesra_LostConetChannelInfo;
struct Tesra_LostConetLogInfo;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CNetLostConetLogInfo : public CNetDetectBaseWidget
{
    Q_OBJECT

public:
    explicit CNetLostConetLogInfo(QWidget *parent = nullptr);
    ~CNetLostConetLogInfo() override;

    void showPage() override;
    void initPage() override;
    void clearPage() override;

    QStandardItemModel *model() const { return m_model; }
    QTableView *tableView() const { return m_table; }
    QCheckBox *enableBox() const { return m_enable; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QPushButton *resetButton() const { return m_btnReset; }
    QButtonGroup *detailButtons() const { return m_detailButtons; }
    const Tesra_LostConetLogInfo &dropLog() const { return *m_log; }
    int pendingResets() const { return m_pendingResets; }

public Q_SLOTS:
    void onGetDevConfig(long lDeviceID, int nChannel, int nConfigType, const char *config, int size, int result);
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult);
    void onEnableClicked();
    void on_btnReset_clicked();
    void onSelectAllChannel(int state);
    void onDetailfo(int nIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shares the width out among the columns, none narrower than its texts.
    void fitColumns();

    std::unique_ptr<Tesra_LostConetLogInfo> m_log;
    QTableView *m_table = nullptr;
    QCheckBox *m_enable = nullptr;
    QPushButton *m_btnReset = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QStandardItemModel *m_model = nullptr;
    QButtonGroup *m_detailButtons = nullptr;
    int m_pendingResets = 0;
    // Read buffers and write copies the library holds until their answers;
    // handed to the facade when the page goes first.
};
