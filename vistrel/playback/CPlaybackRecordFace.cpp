/*
 * Shows face search results page by page and turns a double click into a play request.
 * onQueryDeviceRecord() stores the query and clears the old results, onRecordSearched() collects
 * the answers, and its end code makes showFacePage() draw the current page. Down Page first uses
 * the records already loaded and then repeats the stored query from a later time through
 * searchNextPageRecord(). Thumbnails that leave the page are parked in m_offPage until
 * resetFaceRecords() deletes them together with the records.
 */
#include "CPlaybackRecordFace.h"

#include "CPlaybcakRecordFaceBtn.h"
#include "FacePictureFolder.h"
#include "core/RecordText.h"
#include "core/VistrelLog.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include <cstring>

CPlaybackRecordFace::CPlaybackRecordFace(int pageBase, QWidget *parent)
    : CPlaybackRecordBase(pageBase, parent)
    , m_thumbWidth(scaledPixels(120))
    , m_thumbHeight(scaledPixels(80))
{
    m_faceLayout = new QHBoxLayout;
    m_faceLayout->setSpacing(5);
    m_upButton = makePageButton(tr("Up Page"), QStringLiteral("/icons/PanelLeftArrow.png"));
    m_downButton = makePageButton(tr("Down Page"), QStringLiteral("/icons/PanelRightArrow.png"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_upButton);
    layout->addStretch();
    layout->addLayout(m_faceLayout);
    layout->addStretch();
    layout->addWidget(m_downButton);
    // Items 1 and 3 are the two stretches; equal shares keep the thumbnails centred between the
    // page buttons.
    layout->setStretch(1, 1);
    layout->setStretch(3, 1);
    connect(m_upButton, &QToolButton::clicked, this, &CPlaybackRecordFace::onUpPageBtnClick);
    connect(m_downButton, &QToolButton::clicked, this, &CPlaybackRecordFace::onDownPageBtnClick);
}

CPlaybackRecordFace::~CPlaybackRecordFace()
{
    removeDirContents(FacePictureFolder::path());
}

QToolButton *CPlaybackRecordFace::makePageButton(const QString &tip, const QString &icon)
{
    auto *button = new QToolButton(this);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setFixedWidth(scaledPixels(9));
    button->setToolTip(tip);
    button->setIcon(QIcon(skinPath() + icon));
    button->setIconSize(QSize(scaledPixels(9), scaledPixels(192)));
    button->setObjectName(QStringLiteral("ToggleButton"));
    return button;
}

bool CPlaybackRecordFace::removeDirContents(const QString &path)
{
    return FacePictureFolder::removeDirContents(path);
}

QList<CPlaybcakRecordFaceBtn *> CPlaybackRecordFace::thumbnails() const
{
    QList<CPlaybcakRecordFaceBtn *> shown;
    for (int i = 0; i < m_faceLayout->count(); ++i) {
        if (auto *button = qobject_cast<CPlaybcakRecordFaceBtn *>(m_faceLayout->itemAt(i)->widget()))
            shown.append(button);
    }
    return shown;
}

// ---- Search ----

void CPlaybackRecordFace::onQueryDeviceRecord(
    long device, int channel, QDateTime begin, QDateTime end, int type, int run, int stream)
{
    m_device = device;
    m_channel = channel;
    m_type = type;
    m_run = run;
    m_begin = begin;
    m_end = end;
    m_stream = stream;
    m_lastPage = true;
    m_searchFinished = false;
    resetFaceRecords();
}

void CPlaybackRecordFace::resetFaceRecords()
{
    // The order matters: with the records gone, showFacePage() only moves the thumbnails on
    // display into m_offPage and sets m_lastPage, so the qDeleteAll() after it destroys them as
    // well.
    for (const Tesra_RecordInfo &record : qAsConst(m_faceRecords))
        FacePictureFolder::removePicture(RecordText::text(record.FileName, sizeof record.FileName));
    m_faceRecords.clear();
    m_page = 0;
    showFacePage();
    qDeleteAll(m_offPage);
    m_offPage.clear();
}

void CPlaybackRecordFace::onRecordSearched(long, long, Tesra_RecordInfo record, int nRes)
{
    if (nRes >= 0) {
        // Faces that begin after the end of the query, or that name no picture file, are dropped.
        if (record.BeginTime > m_end.toSecsSinceEpoch() || record.FileName[0] == '\0')
            return;
        m_faceRecords.append(record);
        return;
    }
    // Both codes end a search: -1 follows the records found, -2 means there were none.
    if (nRes == -1) {
        showFacePage();
        m_searchFinished = true;
        showFancyMessage(tr("Search complete"));
    } else if (nRes == -2) {
        m_searchFinished = true;
        showFancyMessage(tr("No face recording was found"));
    }
}

void CPlaybackRecordFace::onClearRecordList()
{
    // Only the thumbnails leave the page; the records, their pictures and the page number stay
    // until the next query.
    removeThumbnails();
}

void CPlaybackRecordFace::onRecordTypeSearch(int) { }

// ---- Pages ----

void CPlaybackRecordFace::removeThumbnails()
{
    // takeAt() hands over the layout item but not its widget, which stays a child of the panel;
    // without hide() it would remain visible outside the layout.
    while (QLayoutItem *item = m_faceLayout->takeAt(0)) {
        if (auto *button = qobject_cast<CPlaybcakRecordFaceBtn *>(item->widget())) {
            button->hide();
            m_offPage.append(button);
        }
        delete item;
    }
}

void CPlaybackRecordFace::showFacePage()
{
    removeThumbnails();
    int made = 0;
    // With 14 faces, page 2 shows records 12 and 13 and, being short, is the last one. With 12
    // faces page 1 is full, so m_lastPage becomes false and Down Page may ask the device for more.
    for (int i = 0; i < kPageSize && m_page * kPageSize + i < m_faceRecords.size(); ++i) {
        const Tesra_RecordInfo &record = m_faceRecords.at(m_page * kPageSize + i);
        auto *button = new CPlaybcakRecordFaceBtn(this, RecordText::text(record.FileName, sizeof record.FileName));
        button->setFixedSize(m_thumbWidth, m_thumbHeight);
        button->setTime(QDateTime::fromSecsSinceEpoch(record.BeginTime));
        button->setToolTip(tr("DBClick To Play"));
        m_faceLayout->addWidget(button);
        connect(button, &CPlaybcakRecordFaceBtn::btnDBClickSignal, this, &CPlaybackRecordFace::onFaceBtnDBClick);
        ++made;
    }
    m_lastPage = made < kPageSize;
}

void CPlaybackRecordFace::onUpPageBtnClick()
{
    if (m_page == 0) {
        showFancyMessage(tr("First Page"));
        return;
    }
    --m_page;
    showFacePage();
}

void CPlaybackRecordFace::onDownPageBtnClick()
{
    if (m_lastPage) {
        showFancyMessage(tr("Last Page"));
        return;
    }
    // While answers are still arriving, the number of loaded faces is not final and the next page
    // cannot be judged.
    if (!m_searchFinished) {
        showFancyMessage(tr("Some record is searching, please wait"));
        return;
    }
    // Advanced before the search below, so that the answers, appended to the list, are drawn as
    // the new page.
    ++m_page;
    if (m_page * kPageSize < m_faceRecords.size()) {
        showFacePage();
        return;
    }
    // Every loaded face has been shown and the last page was full: the
    // device may hold more after the last one.
    if (m_faceRecords.isEmpty())
        return;
    const QDateTime next = QDateTime::fromSecsSinceEpoch(m_faceRecords.last().BeginTime + 5);
    if (m_device == -1)
        return;
    removeThumbnails();
    Q_EMIT searchNextPageRecord(m_device, m_channel, next, m_end, m_type, m_run, m_stream);
    m_searchFinished = false;
    showFancyMessage(tr("Searching for records, please wait"));
}

void CPlaybackRecordFace::onFaceBtnDBClick(QDateTime time)
{
    // Zeroed first because only some of the fields are filled below.
    Tesra_TimeRecordInfo span;
    std::memset(&span, 0, sizeof span);
    span.DeviceID = int32_t(m_device);
    span.Channel = m_channel;
    span.Ext8[0] = m_type;
    span.BeginTime = time.toSecsSinceEpoch();
    span.EndTime = m_end.toSecsSinceEpoch();
    qCDebug(lcVistrelPlayback) << "begin:" << span.BeginTime << "end:" << span.EndTime;
    Q_EMIT playRecords({ span });
}

// ---- Transport ----

void CPlaybackRecordFace::onPlayOrPause(int nIndex)
{
    // The argument is a grid index here and in the fast and slow slots, so the base is added: base
    // 100 and index 2 give window 102. Stop and the frame steps already receive a window number.
    CGlobalLogic::Instance()->pausePlayback(wndBase() + nIndex);
}

void CPlaybackRecordFace::StopPlayback(int nIndex)
{
    CGlobalLogic::Instance()->stopPlayback(nIndex);
}

void CPlaybackRecordFace::onPreFrame(int nIndex)
{
    CGlobalLogic::Instance()->playbackPreFrame(nIndex);
}

void CPlaybackRecordFace::onNextFrame(int nIndex)
{
    CGlobalLogic::Instance()->playbackNextFrame(nIndex);
}

void CPlaybackRecordFace::onPlayRecord(int) { }

void CPlaybackRecordFace::onPlaybackFasted(int nIndex)
{
    CGlobalLogic::Instance()->fastPlayback(wndBase() + nIndex);
}

void CPlaybackRecordFace::onPlaybackSlowed(int nIndex)
{
    CGlobalLogic::Instance()->slowPlayback(wndBase() + nIndex);
}
