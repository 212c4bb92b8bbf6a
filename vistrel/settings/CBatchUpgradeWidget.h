// The batch upgrade page (function id 48): one upgrade file (".zip" or
// ".bin"), the devices ticked in the upgrade list (hidden rows too), started
// at once; the library upgrades them one after another and each report shows
// in the device's row. Upgrade stays disabled until the end of the batch
// (device -1). Tests replace the file dialog.
#pragma once

#include "ui/CDropWidget.h"

#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CBatchUpgradeWidget : public CDropWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPathLength = 256;
    static constexpr int kMaxDevices = 1024;

    using Picker = std::function<QString()>;

    explicit CBatchUpgradeWidget(QWidget *parent = nullptr);
    ~CBatchUpgradeWidget() override;

    // An empty picker restores the file dialog.
    static void setPicker(Picker picker);

    QLineEdit *pathEdit() const { return m_path; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QComboBox *groupBox() const { return m_group; }
    QToolButton *upgradeButton() const { return m_upgrade; }
    QTableView *table() const { return m_table; }
    const QList<int> &startedDevices() const { return m_devices; }

public Q_SLOTS:
    void onBtnUpgradeFileBroswe();
    void onBtnUpgrade();
    void onComboBoxGroupCurrentIndexChanged(int index);
    void onSelectAllChanged(int state);
    void onUpdateDeviceBatchUpgradeProgress(long device, long handle, int mode, int progress, int state, int result);
    void refreshGroups();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setColumnWidths();

    QLineEdit *m_path = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QComboBox *m_group = nullptr;
    QToolButton *m_upgrade = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    bool m_selectAllGuard = true;
    QList<int> m_devices;
    int m_buffer[kMaxDevices];
};
