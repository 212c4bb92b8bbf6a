// The playback page's record panel "File": the results of a record search as
// a paged table, one row per Tesra_RecordInfo found on a device or on the
// local disks. Results are kept in arrival order and rows exist only for the
// page shown; they are built when the search ends (onSearchStateChanged(false))
// and again on every page change, so per-row download marks do not survive
// paging (which is why paging is refused while a download runs).
//
// Data roles of a row's column-0 item are the numbers in RecordRole.
#pragma once

#include "CPlaybackRecordBase.h"
#include "core/CGlobalLogic.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CLoadingTableView;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;
class QToolButton;

class CPlaybackRecordList : public CPlaybackRecordBase
{
    Q_OBJECT

public:
    enum RecordRole {
        ProgressRole = 32,
        RowRole = 43,
        Value8Role = 56,
        DeviceRole = 57,
        ChannelRole = 58,
        TypeRole = 60,
        BeginRole = 61,
        EndRole = 62,
        SizeRole = 63,
        DeviceSourceRole = 64,
        Value24Role = 65,
        FileNameRole = 70,
        LocalPathRole = 71,
        DownloadHandleRole = 72,
        FileDownloadStateRole = 73,
        TimeFileNameRole = 74,
        TimeDownloadStateRole = 75,
        Value32Role = 78,
    };
    enum Column {
        DeviceNameColumn = 0,
        ChannelNameColumn = 1,
        RecordTypeColumn = 2,
        BeginTimeColumn = 3,
        EndTimeColumn = 4,
        LengthColumn = 5,
        OperationColumn = 6,
        ColumnCount = 7,
    };

    CPlaybackRecordList(int pageBase, QWidget *parent = nullptr);
    ~CPlaybackRecordList() override;

    // The text of the "Record Length" column: duration and size for files,
    // the size alone for pictures (type 7 and above).
    static QString recordLengthText(const Tesra_RecordInfo &record);
    // A size in bytes as B, KB, MB or GB; empty for none.
    static QString sizeText(qint64 bytes);
    // The text of the record type for the list's source ("Smart alert" in
    // place of "MotionAlarm" for local records).
    QString recordTypeText(int type) const;

    QStandardItemModel *model() const { return m_model; }
    CLoadingTableView *table() const { return m_table; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QComboBox *pageSizeBox() const { return m_pageSizeBox; }
    QToolButton *previousButton() const { return m_previousButton; }
    QToolButton *nextButton() const { return m_nextButton; }
    QLineEdit *pageEdit() const { return m_pageEdit; }
    QToolButton *goButton() const { return m_goButton; }
    QFrame *pageBar() const { return m_pageBar; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    int totalCount() const { return m_totalCount; }
    int pageSize() const { return m_pageSize; }
    int recordType() const { return m_recordType; }
    bool deviceSource() const { return m_deviceSource; }
    bool isDownloading() const { return m_downloading; }
    const QList<int> &downloadQueue() const { return m_downloadQueue; }
    // The icon file (below the skin's image folder) of the "Time Download"
    // button for a progress of the running span.
    QString timeDownloadIcon(long progress) const;
    int recordCount() const { return static_cast<int>(m_records.size()); }

Q_SIGNALS:
    void playAlarmRecord(Tesra_RecordInfo record);
    void playRecords(QList<Tesra_RecordInfo> records);
    void playbackStoped(bool stopped);
    void playbackPaused(bool paused);
    void emitSetPos(int window, int pos);
    // A fetched picture to show; the text lives until the slot returns.
    void playPicture(char *filePath);
    void searchStateChanged(bool searching);

public Q_SLOTS:
    void onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes);
    void onClearRecordList();
    void onIsDownloading(bool &downloading);
    void onDoubleClickedRow(const QModelIndex &index);
    void onRecordTypeSearch(int type);
    void onGetRecordSource(int tabIndex);

    // Downloads by file and by time span.
    void onOpenFile(int row);
    void onTimeDownloadBtnClicked(int row);
    void onUpdateDownloadFilesPos(
        long device, int channel, int handle, QString fileName, QString localPath, long progress);
    void onUpdateDownloadFileState(long device, int channel, QString fileName, int state);
    void onDownloadByTimePosChanged(
        long device, int channel, int handle, QString localFile, QString recordFile, long progress);
    void onDownloadByTimeState(long device, int channel, QString fileName, int state);
    void onDownloadBySelect();
    void onSelectAllChanged(int state);

    void onBtnNextClicked();
    void onBtnPreviousClicked();
    void onBtnGotoClicked();
    void onSearchStateChanged(bool disabled);
    void onRecordListPageChanged(int index);

    void onPlayOrPause(int position) override;
    void StopPlayback(int window) override;
    void onPreFrame(int window) override;
    void onNextFrame(int window) override;
    void onPlayRecord(int position) override;
    void onPlaybackFasted(int position) override;
    void onPlaybackSlowed(int position) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTable();
    void buildPageBar();
    void showPage(int page);
    // Appends the rows of the shown page that are still missing, keeping
    // those there (with their selection and download marks).
    void fillPage();
    void removeRows();
    void updatePageInfo();
    void clearRecords();
    // Names looked up once per page: device by id, channel by (device, channel).
    struct PageNames
    {
        QHash<long, QString> devices;
        QHash<qint64, QString> channels;
    };
    void appendRow(const Tesra_RecordInfo &record, int row, PageNames &names);
    // Rebuilds the record a row was made from (see the roles above).
    void recordFromItem(const QStandardItem *item, Tesra_RecordInfo *record) const;
    // The row of the first row whose device, channel and file name match,
    // with its column-0 item; -1 and *item untouched when none does.
    int findRecordItem(long device, int channel, const QString &fileName, QStandardItem **item) const;
    // Downloads (file and time span).
    QStandardItem *itemForButton(QButtonGroup *group, int id) const;
    QStandardItem *itemForKey(const QString &key) const;
    static QString downloadKey(long device, int channel, const QString &fileName);
    static QString downloadKey(const QStandardItem *item);
    // Starts the row's file download now, or queues it behind the running one.
    void startOrQueueFile(QStandardItem *item);
    // The running file, picture or span transfer ended: the next queued file
    // starts (a row whose start fails turns idle), else the list is free.
    void transferEnded();
    void startTimeDownload(const QString &key);
    void finishTimeDownloadFile(const QString &key, const QString &fileName);
    void setButtonLook(QAbstractButton *button, const QString &iconFile, const QString &tip = QString());
    void setFileButtonLook(int row, int state);
    // Role 32 of the row's first and length items, and the length item's bar.
    void setProgress(int row, int progress);
    void setTimeButtonIcon(int row, const QString &iconFile, const QString &tip = QString());
    bool askCancelDownload();
    // Refused (with the toast) while a download runs.
    bool pagingRefused();
    // The row of the last selected index, -1 with none.
    int selectedRow() const;

    int m_recordType = 0;
    bool m_deviceSource = true;
    QStringList m_typeTexts;
    QStandardItemModel *m_model = nullptr;
    CLoadingTableView *m_table = nullptr;
    QButtonGroup *m_fileButtons = nullptr;
    QButtonGroup *m_timeButtons = nullptr;
    bool m_downloading = false;
    bool m_pictureDownload = false;
    qint64 m_recordSpan = 1000;
    qint64 m_timeSpan = 1000;
    int m_currentPage = 0;
    // The page whose rows the model holds (possibly not all yet); -1 none.
    int m_shownPage = -1;
    // Between searchStateChanged(true) and (false): the first page fills as
    // its results arrive.
    bool m_searching = false;
    int m_pageCount = 0;
    int m_totalCount = 0;
    int m_pageSize = 20;
    std::vector<std::unique_ptr<Tesra_RecordInfo>> m_records;
    QList<int> m_downloadQueue;
    // Keys (downloadKey) of the transfer that holds m_downloading: a file or
    // picture, or a time span; empty when none runs.
    QString m_activeFile;
    QString m_activeSpan;
    // Started file downloads cancelled before their first report, and
    // whether the library was told to stop them (that needs the handle of a report).
    QHash<QString, bool> m_cancelledFiles;

    // The row buttons' icons by file, read once (the skin changes only at a restart).
    QHash<QString, QIcon> m_icons;

    QFrame *m_pageBar = nullptr;
    QLabel *m_totalLabel = nullptr;
    QComboBox *m_pageSizeBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QLineEdit *m_pageEdit = nullptr;
    QToolButton *m_goButton = nullptr;
};
