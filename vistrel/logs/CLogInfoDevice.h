// The "Device" tab of the log page: reads the log a device keeps about itself
// for one device and time span, shows it a page at a time, exports the whole
// span to a CSV file, clears the device's log after a question and opens the
// log storage dialog for devices that offer it.
//
// The log operations name the device by its name (the library takes the
// first device of that name); the page refuses them when that first device
// is not the selected one. Configuration reads and writes use the selected
// item's device id. Every device answer comes back as a facade signal; the
// page never waits. An export writes its file on the library's thread
// through CDeviceLogExport. GUI thread only, apart from parseLogInfo.
#pragma once

#include "core/CGlobalLogic.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CLogStorage;
class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoDevice : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAbilitySize = 230;
    // Byte of the ability record set when the device offers configuration 340.
    static constexpr int kLogStorageAbility = 199;

    // The two texts of one device log entry.
    struct LogText
    {
        QString type;
        QString remark;
    };
    // The "Type" and "Remark" texts of an entry from its group, its code within
    // the group and its detail text. Depends on its inputs alone: any thread.
    static LogText parseLogInfo(int group, int code, const QString &detail);

    explicit CLogInfoDevice(QWidget *parent = nullptr);
    ~CLogInfoDevice() override;

    // Filled by the log page frame (item data: the device id).
    QComboBox *deviceCombo() const { return m_deviceCombo; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QTableView *table() const { return m_tableView; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *previousButton() const { return m_prevButton; }
    QToolButton *nextButton() const { return m_nextButton; }
    QToolButton *searchButton() const { return m_searchButton; }
    QToolButton *exportButton() const { return m_exportButton; }
    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *setButton() const { return m_setButton; }
    CLogStorage *storageDialog() const { return m_storageDialog; }
    int deviceId() const { return m_deviceId; }
    // The file of the last export started.
    QString exportFilePath() const { return m_exportFilePath; }

public Q_SLOTS:
    void onSearchDeviceLogInfo();
    void onExportDeiceLogInfo();
    void onDeviceLogInfoSearch(Tesra_LogInfo entry, int count);
    void onSetBtnState(long device, int previous, int next);
    void onCurrenIndexDeviceName(int index);
    void onCurrenIndexType(int index);
    void onDateTimeChangedEnd(const QDateTime &time);
    void onDateTimeChangedBegin(const QDateTime &time);
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onUpdateDevicesInfo(int flag);
    void onClearDevLog();
    void onGetDevLogFunction();
    void onGetDevLogConfig();
    void onDeviceConfigUpdate(long lDeviceID, int nChannel, int nConfigType, const char *config, int size, int result);
    void onDeviceConfigSaved(long lDeviceID, int nChannel, int nConfigType, int nResult);
    void onExportResult(int nNum);

Q_SIGNALS:
    // An export's outcome: -100 no entry in the span, -200 complete.
    void exportLogResult(int result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearLogTable();
    void pageButtonsFor(const QDateTime &begin, const QDateTime &end, int type, int device);
    void storeLastSearch(const QDateTime &begin, const QDateTime &end);
    void queryPage(int mode);
    // True when the library's first device of the selected name is the
    // selected device; otherwise shows a toast.
    bool selectedNameReachesSelectedDevice();
    int currentItemDevice() const;
    void onExportRelay(intptr_t token, int result);

    QTableView *m_tableView = nullptr;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QComboBox *m_deviceCombo = nullptr;
    QToolButton *m_prevButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    int m_searchType = 0;
    int m_searchDevice = 0;
    QDateTime m_searchBegin;
    QDateTime m_searchEnd;
    bool m_prevEnabled = false;
    bool m_nextEnabled = false;
    QString m_exportFileName;
    QString m_exportFilePath;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_setButton = nullptr;
    std::array<char, 2> m_storageRecord {};
    std::array<char, kAbilitySize> m_ability {};
    CLogStorage *m_storageDialog = nullptr;
    int m_deviceId = -1;
    bool m_devicesReady = true;

    // Exports of this page still running in the library.
    QSet<intptr_t> m_exportTokens;
};
