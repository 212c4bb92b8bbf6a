// The "Disk Set" tab of the record-plan page: how and where Skedra records,
// kept in section Skedra of the user's config.ini (reserve space, file length,
// overwrite, alarm record time, and DiskNo: the chosen disks' folders joined
// with ","). Every show probes the recording disks again (CVolumeList: a
// folder must be creatable on them) and reloads the keys; only Save writes.
// The system disk is listed but can never be chosen, so Save drops it from
// DiskNo, as it drops disks that are gone.
#pragma once

#include "SkedraDiskInfo.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CSkedraDiskSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CSkedraDiskSetWidget(QWidget *parent = nullptr);

    const QList<SkedraDiskInfo> &disks() const { return m_disks; }
    QStandardItemModel *diskModel() const { return m_diskModel; }
    QTableView *table() const { return tableViewDisk; }
    QSpinBox *reserveBox() const { return lineEditDiskReserveSpace; }
    QSpinBox *packetTimeBox() const { return lineEditPackageTime; }
    QCheckBox *overwriteBox() const { return checkBoxOverwrite; }
    QSpinBox *alarmTimeBox() const { return lineEditAlarmRecordTime; }
    QToolButton *okButton() const { return toolButtonOK; }

public Q_SLOTS:
    void onBtnSave();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadDisks();
    static bool getDiskSpace(const QString &path, int *total, int *used, int *free);
    void loadSettings();
    void clearRows();
    static bool isDiskSelected(const QString &path);
    QString selectedDisks() const;
    void applySizes();
    void setupUi();
    void retranslateUi();

    QList<SkedraDiskInfo> m_disks;
    QStandardItemModel *m_diskModel = nullptr;

    QLabel *labelDiskReserveSpace = nullptr;
    QSpinBox *lineEditDiskReserveSpace = nullptr;
    QLabel *label = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *labelPackageTime = nullptr;
    QSpinBox *lineEditPackageTime = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_4 = nullptr;
    QCheckBox *checkBoxOverwrite = nullptr;
    QLabel *labelAlarmRecordTime = nullptr;
    QSpinBox *lineEditAlarmRecordTime = nullptr;
    QLabel *labelTme = nullptr;
    QLabel *label_3 = nullptr;
    QTableView *tableViewDisk = nullptr;
    QToolButton *toolButtonOK = nullptr;
};
