/*
 * Builds the search form for local recordings and sends one queryRecord for each channel the
 * device tree reports. onSearch only checks the span and the number of checked channels; it then
 * emits getSelectedChannels, and the tree's answers come back through onGetedSearchedChannel,
 * which adds the span and type. The panel type kept by onChangeRecordPannelType decides whether
 * the span must stay within one day. The note about indexing is shown and hidden separately and
 * does not block a search.
 */
#include "CPlaybackSearchLocal.h"

#include "SearchFormKit.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <iterator>

using namespace SearchFormKit;

CPlaybackSearchLocal::CPlaybackSearchLocal(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaybackSearchLocal"));
    setAttribute(Qt::WA_StyledBackground, true);

    m_deviceTree = new CDeviceTreeWidget(this, 2);
    m_deviceTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_deviceTree->setMinimumWidth(scaledPixels(205));
    m_beginEdit = makeSpanEdit(this, todayAt(false));
    m_endEdit = makeSpanEdit(this, todayAt(true));

    m_typeBox = new QComboBox(this);
    setUpTypeBox(m_typeBox);
    // The position of an entry is stored as its record type, 0 to 4, so the order here must not
    // change.
    const struct
    {
        const char *text;
        int color; // skin colour index, -1 transparent
    } entries[] = {
        { QT_TR_NOOP("All"), -1 },
        { QT_TR_NOOP("IOAlarm"), SkinRecordIOAlarm },
        { QT_TR_NOOP("Smart alert"), SkinRecordMotion },
        { QT_TR_NOOP("Regular"), SkinRecordRegular },
        { QT_TR_NOOP("Manual"), SkinRecordMannal },
    };
    for (int type = 0; type < int(std::size(entries)); ++type) {
        const QColor color = entries[type].color < 0 ? QColor(0, 0, 0, 0) : skinColor(entries[type].color);
        m_typeBox->addItem(swatch(color), tr(entries[type].text), type);
    }
    // Needs the filled box, as it looks the type up among the entries.
    selectRecordType(0);

    m_searchButton = makeSearchButton(tr("Search"), this);
    m_filingNote
        = new QLabel(tr("Recordings found on disk are still being indexed: a search may not list them all yet"), this);
    m_filingNote->setObjectName(QStringLiteral("PlaybackFilingNote"));
    m_filingNote->setWordWrap(true);
    // Stays hidden until onRecordFilingChanged reports that indexing is running.
    m_filingNote->hide();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_deviceTree, 0, 0, 1, 2);
    grid->addWidget(makeLabel(tr("Type"), this), 2, 0);
    grid->addWidget(m_typeBox, 2, 1);
    grid->addWidget(makeLabel(tr("Begin"), this), 3, 0);
    grid->addWidget(m_beginEdit, 3, 1);
    grid->addWidget(makeLabel(tr("End"), this), 4, 0);
    grid->addWidget(m_endEdit, 4, 1);
    grid->addWidget(m_searchButton, 5, 0, 1, 2);
    grid->addWidget(m_filingNote, 6, 0, 1, 2);

    connect(m_searchButton, &QToolButton::clicked, this, &CPlaybackSearchLocal::onSearch);
    // The two directions of one exchange: the form asks the tree for its checked channels, and the
    // tree reports them one at a time to onGetedSearchedChannel.
    connect(this, &CPlaybackSearchLocal::getSelectedChannels, m_deviceTree, &CDeviceTreeWidget::onGetSelectedChannels);
    connect(m_deviceTree, &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchLocal::onGetedSearchedChannel);
    connect(m_deviceTree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
        &CPlaybackSearchLocal::noticeHasSelectedChannels);
}

void CPlaybackSearchLocal::selectRecordType(int type)
{
    // A type without an entry falls back to the first one: asking for 5 selects index 0, "All".
    int found = 0;
    for (int i = 0; i < m_typeBox->count(); ++i) {
        if (m_typeBox->itemData(i).toInt() == type)
            found = i;
    }
    m_typeBox->setCurrentIndex(found);
}

void CPlaybackSearchLocal::onSearch()
{
    // Compared in whole seconds; a begin equal to the end is refused too.
    if (m_beginEdit->dateTime().toSecsSinceEpoch() >= m_endEdit->dateTime().toSecsSinceEpoch()) {
        showFancyMessage(tr("The begin time should be earlier than the end time!"));
        return;
    }
    // On the time bar a span over midnight is refused. The end is adjusted for the operator, but
    // Search has to be pressed again.
    if (m_panelType == 1 && m_beginEdit->date() != m_endEdit->date()) {
        showFancyMessage(tr("Time mode can only search a day of record!"));
        pullEndToBeginDate(m_beginEdit, m_endEdit);
        return;
    }
    // Only the number is needed here, because the tree sends the channels themselves later. Both
    // limits are checked before preSearchRecord, so a refused search does not reach the page.
    const int count = m_deviceTree->checkedChannels().size();
    if (count > kMaxChannels) {
        showFancyMessage(
            QStringLiteral("%1 %2 %3").arg(tr("Maximum")).arg(kMaxChannels).arg(tr("channels playback is supported")));
        return;
    }
    if (count == 0) {
        showFancyMessage(tr("Select Some Channels Please!"));
        return;
    }
    // Must come before getSelectedChannels, whose answers start the queries; the other way round
    // the page would prepare for a search that had already begun.
    Q_EMIT preSearchRecord();
    // The tree answers with channelSelected per checked channel, then
    // noticeHasSelectedChannels(true), which this form relays.
    Q_EMIT getSelectedChannels();
}

void CPlaybackSearchLocal::onGetedSearchedChannel(long lDevID, int nChannel)
{
    // Span and type are read at each answer and not saved by onSearch, so a query carries what the
    // form shows at that moment.
    Q_EMIT queryRecord(
        lDevID, nChannel, m_beginEdit->dateTime(), m_endEdit->dateTime(), m_typeBox->currentData().toInt());
}

void CPlaybackSearchLocal::onChangeRecordPannelType(int type)
{
    // Remembered because onSearch checks the one-day limit again: the operator can still edit the
    // dates after the switch.
    m_panelType = type;
    if (type == 1)
        pullEndToBeginDate(m_beginEdit, m_endEdit);
}

void CPlaybackSearchLocal::onRecordFilingChanged(bool filing)
{
    // Follows the reported state directly, so the note disappears again once filing is false.
    m_filingNote->setVisible(filing);
}
