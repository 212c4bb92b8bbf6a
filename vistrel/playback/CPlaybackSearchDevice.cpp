/*
 * Builds the device search form and turns one press of Search into a series of queryRecord
 * signals. onSearch checks the times, the panel type and the checked channels, announces the run,
 * then sends an opening query followed by one query per channel that is not skipped as offline.
 * These queries pass through onGetedSearchedChannel, which reads type, stream and span from the
 * widgets and adds the run number. That number outlives the form in g_lastRun, and m_panelType,
 * set by onChangeRecordPannelType, limits what the checks accept.
 */
#include "CPlaybackSearchDevice.h"

#include "SearchFormKit.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <cstring>
#include <iterator>

using namespace SearchFormKit;

namespace {

// Position of the "Key" entry in the type box, the one entry whose text changes between video and
// pictures.
constexpr int kKeyEntry = 5;
// Sent as the type for the face panel, whatever the type box shows.
constexpr int kFaceType = 16;
constexpr int kFacePanel = 2;
constexpr int kTimePanel = 1;
// Run numbers cycle 0..9 outside face searches.
constexpr int kRunCycle = 10;

// The last run number a form of this process sent. The client library keeps
// a run's result pages until a query of another run number comes, so a form
// made again (the playback tab closed and opened) carries on from here rather
// than from the start: sending the previous form's number again would pile
// the new run's pages on the old ones.
int g_lastRun = -1;

// Video record type -> picture record type.
int pictureType(int type)
{
    // Types 0 to 5 move up by 7, so 0 becomes 7 and 5 becomes 12. Type 6 goes to 14 because 13
    // belongs to a picture type that has no video entry.
    return type == 6 ? 14 : type + 7;
}

} // namespace

void CPlaybackSearchDevice::restartRuns()
{
    // Set to -1 because onSearch counts up before it sends, which makes 0 the first number. A form
    // that already exists keeps its own m_searchRun and is not affected.
    g_lastRun = -1;
}

CPlaybackSearchDevice::CPlaybackSearchDevice(QWidget *parent)
    : QWidget(parent)
    , m_searchRun(g_lastRun)
{
    setObjectName(QStringLiteral("PlaybackSearchDevice"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);

    m_deviceTree = new CDeviceTreeWidget(this, 1);
    m_deviceTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_deviceTree->setMinimumWidth(scaledPixels(205));

    m_typeBox = new QComboBox(this);
    setUpTypeBox(m_typeBox);
    addTypeEntries();

    m_beginEdit = makeSpanEdit(this, todayAt(false));
    m_endEdit = makeSpanEdit(this, todayAt(true));

    m_mainRadio = new QRadioButton(tr("Main"), this);
    m_extraRadio = new QRadioButton(tr("Extra"), this);
    // The four radios share a parent, and Qt makes such buttons exclude each other unless they are
    // grouped. Without the two groups, choosing Video would uncheck Main.
    m_streamGroup = new QButtonGroup(this);
    m_streamGroup->addButton(m_mainRadio, 0);
    m_streamGroup->addButton(m_extraRadio, 1);
    m_mainRadio->setChecked(true);

    m_videoRadio = new QRadioButton(tr("Video"), this);
    m_pictureRadio = new QRadioButton(tr("Picture"), this);
    m_mediaGroup = new QButtonGroup(this);
    m_mediaGroup->addButton(m_videoRadio, 0);
    m_mediaGroup->addButton(m_pictureRadio, 1);
    m_videoRadio->setChecked(true);

    m_searchButton = makeSearchButton(tr("Search"), this);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_deviceTree, 0, 0, 1, 3);
    auto *radios = new QGridLayout;
    radios->setContentsMargins(0, 0, 0, 0);
    radios->setHorizontalSpacing(10);
    radios->setVerticalSpacing(10);
    radios->addWidget(m_mainRadio, 0, 0);
    radios->addWidget(m_extraRadio, 0, 1);
    radios->addWidget(m_videoRadio, 1, 0);
    radios->addWidget(m_pictureRadio, 1, 1);
    grid->addLayout(radios, 1, 1, 2, 2);
    grid->addWidget(makeLabel(tr("Type"), this), 3, 0);
    grid->addWidget(m_typeBox, 3, 1, 1, 2);
    grid->addWidget(makeLabel(tr("Begin"), this), 4, 0);
    grid->addWidget(m_beginEdit, 4, 1, 1, 2);
    grid->addWidget(makeLabel(tr("End"), this), 5, 0);
    grid->addWidget(m_endEdit, 5, 1, 1, 2);
    grid->addWidget(m_searchButton, 6, 0, 1, 3);

    // The radios are wired through clicked, which Qt emits for the operator's click but not for
    // setChecked; code that switches a radio has to call the slot itself.
    connect(m_searchButton, &QToolButton::clicked, this, &CPlaybackSearchDevice::onSearch);
    connect(m_videoRadio, &QRadioButton::clicked, this, &CPlaybackSearchDevice::onRadioVideoClicked);
    connect(m_pictureRadio, &QRadioButton::clicked, this, &CPlaybackSearchDevice::onRadioPictureClicked);
    connect(this, &CPlaybackSearchDevice::getSelectedChannels, m_deviceTree, &CDeviceTreeWidget::onGetSelectedChannels);
    // Channels announced by the tree take the same path as those onSearch passes on directly.
    connect(m_deviceTree, &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchDevice::onGetedSearchedChannel);
    connect(m_deviceTree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
        &CPlaybackSearchDevice::noticeHasSelectedChannels);
}

void CPlaybackSearchDevice::addTypeEntries()
{
    // The order matters: an entry's position becomes its record type, 0 for "All" up to 6, so an
    // entry inserted in the middle would shift the types after it.
    const struct
    {
        const char *text;
        int color; // skin colour index, -1 transparent
    } video[] = {
        { QT_TR_NOOP("All"), -1 },
        { QT_TR_NOOP("IOAlarm"), SkinRecordIOAlarm },
        { QT_TR_NOOP("MotionAlarm"), SkinRecordMotion },
        { QT_TR_NOOP("Regular"), SkinRecordRegular },
        { QT_TR_NOOP("Manual"), SkinRecordMannal },
        { QT_TR_NOOP("Key"), SkinRecordKey },
        { QT_TR_NOOP("Video Analyse"), SkinRecordCustom },
    };
    for (int type = 0; type < int(std::size(video)); ++type) {
        const QColor color = video[type].color < 0 ? QColor(0, 0, 0, 0) : skinColor(video[type].color);
        m_typeBox->addItem(swatch(color), tr(video[type].text), type);
    }
    // Picture searches use the video entries and map the type.
    m_pictureTexts = QStringList { tr("AllPic"), tr("IOAlarmPic"), tr("MotionAlarmPic"), tr("RegularPic"),
        tr("ManualPic"), tr("IdximgPic"), tr("CarNoPic"), tr("VideoAnalysePic") };
}

int CPlaybackSearchDevice::searchedType() const
{
    // The type comes from the item data, so changing an entry's text for pictures does not alter
    // what is searched.
    const int type = m_typeBox->currentData().toInt();
    return m_pictureRadio->isChecked() ? pictureType(type) : type;
}

void CPlaybackSearchDevice::onSearch()
{
    // The question is asked through a reference argument: a directly connected slot writes its
    // answer before the emit returns. With no listener the value stays false and the search goes
    // on.
    bool downloading = false;
    Q_EMIT isDownloading(downloading);
    if (downloading) {
        showFancyMessage(tr("Some record is downloading, please wait"));
        return;
    }
    const bool picture = m_pictureRadio->isChecked();
    bool searching = false;
    Q_EMIT isSearching(searching);
    if (searching) {
        showFancyMessage(tr("Some record is searching, please wait"));
        return;
    }
    // Equal times are refused as well, since the span would be empty.
    if (m_beginEdit->dateTime().toSecsSinceEpoch() >= m_endEdit->dateTime().toSecsSinceEpoch()) {
        showFancyMessage(tr("The begin time should be earlier than the end time!"));
        return;
    }
    if (m_panelType == kTimePanel && picture) {
        showFancyMessage(tr("Time mode can only search record!"));
        return;
    }
    if (m_panelType == kTimePanel && m_beginEdit->date() != m_endEdit->date()) {
        showFancyMessage(tr("Time mode can only search a day of record!"));
        // The search still ends here after the end time is adjusted; the operator has to press
        // Search again.
        pullEndToBeginDate(m_beginEdit, m_endEdit);
        return;
    }
    ++m_searchRun;
    const int type = searchedType();

    // The channel choice is checked before the page stops its windows and
    // empties its lists, so a refused search leaves them as they are.
    const QList<QPair<long, int>> channels = m_deviceTree->checkedChannels();
    if (channels.size() > kMaxChannels) {
        showFancyMessage(QStringLiteral("%1 %2")
                             .arg(tr("the selected channel is too much, the selected channel cann't more the"))
                             .arg(kMaxChannels));
        return;
    }
    if (channels.isEmpty()) {
        showFancyMessage(tr("Select Some Channels Please!"));
        return;
    }
    if (m_panelType == kFacePanel && channels.size() != 1) {
        showFancyMessage(tr("Select One Channel Please!"));
        return;
    }

    // Both signals go out before the first query, so the page can clear its lists before results
    // of this run can arrive.
    Q_EMIT recordTypeSearch(type);
    Q_EMIT preSearchRecord();

    // The opening query names no real device. It uses the same path as the channel queries, so it
    // carries the run number they will carry.
    onGetedSearchedChannel(kRunStartDevice, 0);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    for (const auto &pair : channels) {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        info.LoginHandle = 0;
        const int read = facade->getDeviceInfo(pair.first, &info);
        // Skipping a device ends only this channel's turn; the remaining channels are still
        // queried. A device with three checked channels shows its toast three times.
        if (read != 0 && info.LoginHandle <= 0) {
            showFancyMessage(
                QStringLiteral("%1 %2").arg(RecordText::text(info.Name, sizeof info.Name), tr("Off Line")));
            continue;
        }
        onGetedSearchedChannel(pair.first, pair.second);
    }
    // Sent once after the last channel, even if each of them was skipped.
    Q_EMIT noticeHasSelectedChannels(true);
}

void CPlaybackSearchDevice::onGetedSearchedChannel(long lDevID, int nChannel)
{
    // The widgets are read again for every query. With entry 6, Picture and Extra chosen, the
    // query goes out as type 14 on stream 0, as pictures override the stream.
    int stream = m_extraRadio->isChecked() ? 1 : 0;
    int type = m_typeBox->currentData().toInt();
    if (m_panelType == kFacePanel) {
        type = kFaceType;
    } else {
        if (m_pictureRadio->isChecked()) {
            type = pictureType(type);
            stream = 0;
        }
        // A count of 10 goes out as 0. The opening query does this first, so the channel queries
        // after it find 0 and send the same number.
        if (m_searchRun == kRunCycle)
            m_searchRun = 0;
    }
    // Stored after the wrap and before the signal, so it matches the number that is sent.
    g_lastRun = m_searchRun;
    Q_EMIT queryRecord(lDevID, nChannel, m_beginEdit->dateTime(), m_endEdit->dateTime(), type, m_searchRun, stream);
}

void CPlaybackSearchDevice::onChangeRecordPannelType(int type)
{
    // Kept for the checks in onSearch and for the type chosen in onGetedSearchedChannel.
    m_panelType = type;
    if (type == kTimePanel)
        pullEndToBeginDate(m_beginEdit, m_endEdit);
    const QList<QRadioButton *> radios { m_mainRadio, m_extraRadio, m_videoRadio, m_pictureRadio };
    // A face search has a fixed type, so neither the radios nor the type box have a say and the
    // operator cannot change them. The next switch to another panel brings them back.
    if (type == kFacePanel) {
        for (QRadioButton *radio : radios)
            radio->setVisible(false);
        m_typeBox->setEnabled(false);
        return;
    }
    for (QRadioButton *radio : radios)
        radio->setVisible(true);
    m_typeBox->setEnabled(true);
    if (type == kTimePanel) {
        m_pictureRadio->setVisible(false);
        // setChecked emits no clicked signal, so the slot is called by hand below; otherwise the
        // entry could keep its picture text.
        m_videoRadio->setChecked(true);
        // The time bar plays video only: the entries read as video types again.
        onRadioVideoClicked();
    }
}

void CPlaybackSearchDevice::onRadioVideoClicked()
{
    // Only the text is replaced; the entry keeps its data value of 5 and the current selection
    // stays.
    m_typeBox->setItemText(kKeyEntry, tr("Key"));
    m_mainRadio->setVisible(true);
    m_extraRadio->setVisible(true);
}

void CPlaybackSearchDevice::onRadioPictureClicked()
{
    m_typeBox->setItemText(kKeyEntry, tr("IdximgPic"));
    m_mainRadio->setVisible(false);
    m_extraRadio->setVisible(false);
    // Pictures are searched on the main stream.
    m_mainRadio->setChecked(true);
}
