// The playback page's record panel "Face": the pictures of a device's face
// search as thumbnails, six per page, with buttons to page back and forth.
// Paging past the loaded faces searches on from the last face's time + 5 s;
// a double click on a face plays its channel from the face's time to the end
// of the search.
//
// The library saves each picture under the face picture folder and names it
// in the record's FileName; the panel deletes those files when a new search
// starts and empties the folder when it is destroyed.
#pragma once

#include "CPlaybackRecordBase.h"
#include "core/CGlobalLogic.h"

#include <QDateTime>
#include <QList>
#include <QVector>

class CPlaybcakRecordFaceBtn;
class QHBoxLayout;
class QToolButton;

class CPlaybackRecordFace : public CPlaybackRecordBase
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 6;

    CPlaybackRecordFace(int pageBase, QWidget *parent = nullptr);
    ~CPlaybackRecordFace() override;

    void showFacePage();
    void resetFaceRecords();
    // Empties a folder recursively, keeping the folder; links are removed,
    // never followed. False when the folder does not exist.
    static bool removeDirContents(const QString &path);

    QToolButton *upButton() const { return m_upButton; }
    QToolButton *downButton() const { return m_downButton; }
    // The thumbnails of the page shown, left to right.
    QList<CPlaybcakRecordFaceBtn *> thumbnails() const;
    const QVector<Tesra_RecordInfo> &faceRecords() const { return m_faceRecords; }
    int page() const { return m_page; }
    bool isLastPage() const { return m_lastPage; }
    bool isSearchFinished() const { return m_searchFinished; }

Q_SIGNALS:
    void playRecords(QList<Tesra_TimeRecordInfo> spans);
    void searchNextPageRecord(long device, int channel, QDateTime begin, QDateTime end, int type, int run, int stream);

public Q_SLOTS:
    void onQueryDeviceRecord(long device, int channel, QDateTime begin, QDateTime end, int type, int run, int stream);
    void onRecordSearched(long lDevID, long lChannel, Tesra_RecordInfo record, int nRes);
    void onClearRecordList();
    void onUpPageBtnClick();
    void onDownPageBtnClick();
    void onFaceBtnDBClick(QDateTime time);
    void onRecordTypeSearch(int type);

    void onPlayOrPause(int nIndex) override;
    void StopPlayback(int nIndex) override;
    void onPreFrame(int nIndex) override;
    void onNextFrame(int nIndex) override;
    void onPlayRecord(int index) override;
    void onPlaybackFasted(int nIndex) override;
    void onPlaybackSlowed(int nIndex) override;

private:
    QToolButton *makePageButton(const QString &tip, const QString &icon);
    // Takes the thumbnails off the page without destroying them: the face
    // records still use their picture files.
    void removeThumbnails();

    QHBoxLayout *m_faceLayout = nullptr;
    QToolButton *m_upButton = nullptr;
    QToolButton *m_downButton = nullptr;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    bool m_lastPage = true;
    QVector<Tesra_RecordInfo> m_faceRecords;
    int m_page = 0;
    long m_device = -1;
    int m_channel = -1;
    int m_type = -1;
    int m_run = -1;
    QDateTime m_begin;
    QDateTime m_end;
    int m_stream = 0;
    bool m_searchFinished = true;
    // Thumbnails taken off the page; destroyed with the records they show.
    QList<CPlaybcakRecordFaceBtn *> m_offPage;
};
