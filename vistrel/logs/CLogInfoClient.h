// The "Client" tab of the log page: searches the client's operation log in
// logs.db by time span and kind of operation, shows it 128 rows a page, and
// exports every matching row to a GBK CSV file in the user's log export
// folder. Queries and exports run inside the button handlers: the rows come
// back as signals of the log database manager before its call returns.
// GUI thread only.
#pragma once

#include "core/CGlobalLogic.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>

class CSqlLogManager;
class QComboBox;
class QDateTimeEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLogInfoClient : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 128;

    explicit CLogInfoClient(QWidget *parent = nullptr);
    ~CLogInfoClient() override;

    // The operation text of a SubLogType; empty for one not listed.
    static QString operationText(int subType);
    // The "Remark" text of an Info text.
    static QString remarkText(const QString &info);
    // One CSV field: quoted, inner quotes doubled, and a leading = + - @
    // guarded so spreadsheets do not run it.
    static QString csvField(const QString &value);

    QDateTimeEdit *beginEdit() const { return m_beginEdit; }
    QDateTimeEdit *endEdit() const { return m_endEdit; }
    QComboBox *kindBox() const { return m_kindBox; }
    QComboBox *subTypeBox() const { return m_subTypeBox; }
    QToolButton *searchButton() const { return m_searchButton; }
    QToolButton *exportButton() const { return m_exportButton; }
    QToolButton *previousButton() const { return m_previousButton; }
    QToolButton *nextButton() const { return m_nextButton; }
    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    // The file of the last export.
    QString exportFilePath() const { return m_exportPath; }

public Q_SLOTS:
    void onSearchLogInfo();
    void onSearchPreviousLogInfo();
    void onSearchNextLogInfo();
    void onQueryLogInfoResult(Tesra_LogInfo record);
    void ongetQueryLogInfoNumResult(int page, int count, int firstId, int lastId);
    void onClearLogInfo();
    void onBtnBackup();
    void onGetBackupLogInfo(Tesra_LogInfo record, int number);
    void onBackupFinish();
    void onChangeTypeItem(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void queryPage(int direction);
    QString userNameOf(const Tesra_LogInfo &record);
    // The device's name; the error text of the look-up when it fails.
    QString deviceNameOf(int device, bool *found);

    QTableView *m_table = nullptr;
    QDateTimeEdit *m_beginEdit = nullptr;
    QDateTimeEdit *m_endEdit = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_subTypeBox = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_exportButton = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QString m_exportName;
    QString m_exportPath;
    int m_exportCount = 0;

    // Held open while an export runs; a failed write fails the export.
    QFile m_exportFile;
    bool m_exportFailed = false;
    // Look-ups of one query or export.
    QHash<int, QPair<bool, QString>> m_deviceNames;
    QString m_loggedInUser;
    std::shared_ptr<CSqlLogManager> m_logs;
};
