// The playback page's record panel "Time": search results on the time bar,
// one row per device channel found (at most 16; row i plays in window page
// base + i), spans coloured by record type. A click on a row plays that
// row's records from the clicked time; a play request without a time plays
// them from their start. With synchronous play every row follows one command.
//
// A row's records are kept by begin second ("yyyyMMddhhmmss"), so a later
// record with the same begin second replaces the earlier one.
#pragma once

#include "CPlaybackRecordBase.h"
#include "core/CGlobalLogic.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>

class CTimePanel;

class CPlaybackRecordTime : public CPlaybackRecordBase
{
    Q_OBJECT

public:
    static constexpr int kMaxRows = 16;

    CPlaybackRecordTime(int pageBase, QWidget *parent = nullptr);

    CTimePanel *timePanel() const { return m_timePanel; }
    QStringList rowKeys() const { return m_rowKeys; }
    // A row's records in begin-time order.
    QList<Tesra_RecordInfo> rowRecords(int row) const;
    int lastRow() const { return m_lastRow; }
    QDate date() const { return m_date; }
    QDateTime earliestBegin() const { return m_earliestBegin; }
    int synPlayState() const { return m_synPlay; }

    // The colour of a record type on the bar.
    static QColor recordColor(int recordType);

Q_SIGNALS:
    void playRecords(int row, QList<Tesra_RecordInfo> records, QDateTime start);
    void currentItemChanged(int row);

public Q_SLOTS:
    void onClearRecordList();
    void onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes);
    void onSeekTime(int row, QDateTime time);
    void onChangeCurrentItem(int row);
    void setItemCurrentTime(int row, QDateTime time);
    void onSynPlayStateChanged(int state);
    void onRecordTypeSearch(int type);
    void onPlayRecordsDirect(int index, QList<Tesra_RecordInfo> records);

    void onPlayOrPause(int nIndex) override;
    void StopPlayback(int nIndex) override;
    void onPreFrame(int nIndex) override;
    void onNextFrame(int nIndex) override;
    void onPlayRecord(int index) override;
    void onPlaybackFasted(int nIndex) override;
    void onPlaybackSlowed(int nIndex) override;

private:
    // Rows 0 .. this take part in synchronous play: the last row given a key,
    // never past the 16 rows the panel keeps.
    int lastUsableRow() const;
    // Runs an operation of the facade on every window that shows a row.
    void forEachRowWindow(int (CGlobalLogic::*operation)(int));
    void showRowLabel(int row, int device, int channel);
    void playFrom(int row, const QDateTime &time);

    CTimePanel *m_timePanel = nullptr;
    std::array<QMap<QString, Tesra_RecordInfo>, kMaxRows> m_records;
    QStringList m_rowKeys;
    QDate m_date;
    int m_synPlay = 0;
    int m_lastRow = -1;
    QDateTime m_earliestBegin;
};
