/*
 * Shows one channel's main and extra stream settings from a raw device record and writes edits
 * back into it. onUpdateConfig finds the channel's block in the record and fills the form while
 * m_ready is false, so the edit handlers ignore the filling. After that an edit goes straight into
 * the block and asks the window for matching bit rates. The answers refill the rate boxes and,
 * after a resolution change, rebalance both streams against the device's encoding capacity.
 * onSaveConfig adds the remaining controls to the record and passes on to the base class. A
 * negative m_block means the record has no block for the channel, and edits are then dropped.
 */
#include "CEncodeMediaConfig.h"

#include "CMultiChannelConfig.h"
#include "EncodeRecord.h"
#include "core/VistrelLog.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace EncodeRecord;

namespace {

// Cuts a 64-bit result to the 32-bit range instead of letting it wrap: 3,000,000,000 becomes
// 2,147,483,647, not a negative number.
int32_t saturate(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The smaller of two values compared as unsigned numbers (a negative value
// counts as a very large one).
int32_t unsignedMin(int32_t a, int32_t b)
{
    // With a = -1 and b = 100 the result is 100, because -1 counts as 4,294,967,295.
    return uint32_t(b) < uint32_t(a) ? b : a;
}

// Capacity is measured in pixels per second: 2,000,000 pixels at 30 frames make 60,000,000. The
// product is taken in 64 bits because large pictures at high rates can pass the 32-bit range. The
// half argument is the byte offset of a stream's half within the record, not a stream number.
int64_t streamUse(const char *record, int half, int standard)
{
    return int64_t(resolutionPixels(readInt(record, half + kResolution), standard))
        * readInt(record, half + kFrameRate);
}

// Position f - 1 holds rate f, which is why the rest of the page converts with + 1 and - 1. Adding
// the first item to the empty box makes it current and signals the change, so the frame-rate
// handlers run if m_ready is set.
void fillFrameRates(QComboBox *box, int count)
{
    box->clear();
    for (int f = 1; f <= count; ++f)
        box->addItem(QString::number(f));
}

// The count comes from the device record. A negative one gives an empty list, and a very large one
// is cut to the longest list the page builds.
int clampedFrameRateCount(int count)
{
    return std::clamp(count, 0, CEncodeMediaConfig::kMaxFrameRateItems);
}

// Smart encode modes of the per-stream boxes.
int smartMode(int plus, int ai)
{
    if (plus == 0 && ai == 0)
        return 0;
    if (plus == 1 && ai == 0)
        return 1;
    if (plus == 0 && ai == 1)
        return 2;
    // Both flags set, or a flag value other than 0 and 1, counts as mode 0, "Close".
    return 0;
}

} // namespace

CEncodeMediaConfig::CEncodeMediaConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    // Standard 0 is a starting value so that the tables are filled; onUpdateConfig builds them
    // again with the standard found in the record.
    initResolutionTable(0);
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeMediaConfig"));
    buildForm();
    applyScale();

    m_ready = false;
    // The base class receives the address of m_record, not a buffer. The record is kept while the
    // page is shown, so m_record can be null when a late answer arrives or a dialog closes.
    setConfigBuffer(kConfigId, &m_record, kLength, RecordKept::WhileShown);
    std::memset(m_workingCopy, 0, sizeof m_workingCopy);

    // Hidden but still in use: the box holds the extra stream's compression, is refilled from the
    // record and is read again at save.
    m_compressionExtra->hide();
    // Filled before the connections below, so the index changes caused by the first items reach no
    // handler.
    fillFixedLists();

    connect(m_videoExtra, &QCheckBox::stateChanged, this, &CEncodeMediaConfig::onExtraVideoCheckStateChanged);
    connect(m_smartMain, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexSmartH264Main);
    connect(
        m_smartExtra, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexSmartH264Extra);
    // The extra stream's compression follows the main choice.
    connect(m_compressionMain, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexCompressionMain);
    // A second slot on the same signal. Qt runs slots in the order of connection, so the main
    // handler has finished before this one starts. The index it receives is a position in the main
    // box, not in the extra one.
    connect(m_compressionMain, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra);
    connect(m_resolutionMain, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexResolutionMain);
    connect(m_qualityMain, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityMain);
    connect(m_fpsMain, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSMain);
    connect(m_streamCtrlMain, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain);
    connect(m_resolutionExtra, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra);
    connect(
        m_qualityExtra, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityExtra);
    connect(m_fpsExtra, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSExtra);
    connect(m_streamCtrlExtra, &QComboBox::currentIndexChanged, this,
        &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra);
}

CEncodeMediaConfig::~CEncodeMediaConfig() = default;

// ---------------------------------------------------------------- the form

void CEncodeMediaConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CEncodeMediaConfig"));
    // Column 0 holds the labels, 1 the main stream, 2 the separator, 3 the extra stream, and 4
    // takes up the spare width.
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));

    auto label = [this](const char *name, const QString &text, int row) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        // A negative row creates the label without placing it in the grid.
        if (row >= 0)
            m_grid->addWidget(l, row, 0);
        return l;
    };
    auto combo = [this](const char *name, int row, int column) {
        // The boxes are direct children of the page, which is what applyScale and
        // setChildrenEnabled search for. Moving them into a container widget would take them out
        // of both.
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        m_grid->addWidget(c, row, column);
        return c;
    };
    auto check = [this](const char *name) {
        auto *c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    m_labelChannel = label("label_10", tr("Channel"), 0);
    m_comboChannel = combo("comboBoxCho", 0, 1);

    m_labelMain = new QLabel(tr("Main Stream"), this);
    m_labelMain->setObjectName(QStringLiteral("label"));
    m_labelMain->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(m_labelMain, 1, 1);
    m_labelExtra = new QLabel(tr("Extra Stream"), this);
    m_labelExtra->setObjectName(QStringLiteral("label_16"));
    m_labelExtra->setAlignment(Qt::AlignCenter);
    m_grid->addWidget(m_labelExtra, 1, 3);

    m_labelCompression = label("label_2", tr("Compression"), 2);
    m_compressionMain = combo("comboBoxCompressionMain", 2, 1);
    m_compressionExtra = combo("comboBoxCompressionExtra", 2, 3);
    m_labelResolution = label("label_3", tr("Resolution"), 3);
    m_resolutionMain = combo("comboBoxResolutionMain", 3, 1);
    m_resolutionExtra = combo("comboBoxResolutionExtra", 3, 3);
    m_labelQuality = label("label_8", tr("Quality"), 4);
    m_qualityMain = combo("comboBoxQualityMain", 4, 1);
    m_qualityExtra = combo("comboBoxQualityExtra", 4, 3);
    m_labelFps = label("label_4", tr("FPS"), 5);
    m_fpsMain = combo("comboBoxFPSMain", 5, 1);
    m_fpsExtra = combo("comboBoxFPSExtra", 5, 3);
    m_labelStreamCtrl = label("label_5", tr("Stream Control"), 6);
    m_streamCtrlMain = combo("comboBoxStreamCtrlMain", 6, 1);
    m_streamCtrlExtra = combo("comboBoxStreamCtrlExtra", 6, 3);
    m_labelBitRate = label("label_6", tr("BitRate(Kb/s)"), 7);
    m_bitRateMain = combo("comboBoxBitRateMain", 7, 1);
    m_bitRateExtra = combo("comboBoxBitRateExtra", 7, 3);
    m_labelIFrame = label("label_7", tr("I Frame Interval"), 8);
    m_iFrameMain = combo("comboBoxIFrameInterMain", 8, 1);
    m_iFrameExtra = combo("comboBoxIFrameInterExtra", 8, 3);

    m_labelVideoAudio = label("label_9", tr("Video/Audio"), 9);
    m_videoMain = check("checkBoxVideoMain");
    m_videoMain->setChecked(true);
    // The main stream's video cannot be switched from the form. The box just displays the record's
    // value, and onUpdateConfig disables it again after enabling the other controls.
    m_videoMain->setEnabled(false);
    m_audioMain = check("checkBoxAudioMain");
    m_mainChecks = new QHBoxLayout();
    m_mainChecks->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_mainChecks->addWidget(m_videoMain);
    m_mainChecks->addWidget(m_audioMain);
    m_mainChecks->addStretch();
    m_grid->addLayout(m_mainChecks, 9, 1);
    m_videoExtra = check("checkBoxVideoExtra");
    m_audioExtra = check("checkBoxAudioExtra");
    m_extraChecks = new QHBoxLayout();
    m_extraChecks->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_extraChecks->addWidget(m_videoExtra);
    m_extraChecks->addWidget(m_audioExtra);
    m_extraChecks->addStretch();
    m_grid->addLayout(m_extraChecks, 9, 3);

    m_grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 10, 0);

    m_labelStatic = label("labelStaticEncode", tr("Static Encode Config"), 11);
    m_staticEncode = combo("comboBoxStaticEncodeMain", 11, 1);
    m_labelSmart = label("labelSmartH264Enable", tr("Smart Encode"), 12);
    m_smartMain = combo("comboBoxSmartH264V2Main", 12, 1);
    m_smartExtra = combo("comboBoxSmartH264V2Extra", 12, 3);
    m_labelRemote = label("labelRemote", tr("Remote Preview"), 13);
    m_btnSet = new QPushButton(tr("Set"), this);
    m_btnSet->setObjectName(QStringLiteral("btnSet"));
    m_grid->addWidget(m_btnSet, 13, 1);
    connect(m_btnSet, &QPushButton::clicked, this, &CEncodeMediaConfig::on_btnSet_clicked);
    m_labelAudioEncode = label("labelAudioEncodeMode", tr("AudioEncodeMode"), 14);
    m_audioEncode = combo("comboBoxAudioEncodeMode", 14, 1);

    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("line"));
    m_separator->setFrameShape(QFrame::NoFrame);
    // Spans rows 1 to 14 of column 2. With no frame shape and a fixed width it works as a gap
    // between the two streams.
    m_grid->addWidget(m_separator, 1, 2, 14, 1);
    m_grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    // Row 16 lies below the last control and takes the spare height, which keeps the form at the
    // top.
    m_grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 16, 0);
}

void CEncodeMediaConfig::applyScale()
{
    const int comboWidth = scaledPixels(150);
    const int comboHeight = scaledPixels(22);
    // Limited to direct children, so boxes inside a nested widget or dialog keep their own size.
    for (QComboBox *box : findChildren<QComboBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->setFixedSize(comboWidth, comboHeight);
    m_btnSet->setFixedSize(comboWidth, comboHeight);
    for (QCheckBox *box : { m_videoMain, m_audioMain, m_videoExtra, m_audioExtra })
        box->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_separator->setFixedWidth(scaledPixels(20));
    m_grid->setHorizontalSpacing(15);
    m_grid->setVerticalSpacing(15);
    const int margin = scaledPixels(40);
    m_grid->setContentsMargins(margin, margin, margin, margin);
}

void CEncodeMediaConfig::fillFixedLists()
{
    const QStringList qualities { tr("Worst"), tr("Worse"), tr("General"), tr("Good"), tr("Better"), tr("Best") };
    const QStringList controls { tr("CBR"), tr("VBR") };
    QStringList intervals;
    for (int i = 1; i <= 12; ++i)
        intervals << QString::number(i);
    for (QComboBox *box : { m_qualityMain, m_qualityExtra })
        box->addItems(qualities);
    for (QComboBox *box : { m_streamCtrlMain, m_streamCtrlExtra })
        box->addItems(controls);
    for (QComboBox *box : { m_iFrameMain, m_iFrameExtra })
        box->addItems(intervals);
}

// Pixel counts depend on the video standard, so this has to run again when a record brings another
// one. It also puts the table's compression names back, so a caller that wants a different H264
// name must set it afterwards.
void CEncodeMediaConfig::initResolutionTable(int standard)
{
    for (int r = 0; r < kResolutionCount; ++r) {
        m_resolutionNames[r] = tr(kResolutionTable[r].name);
        m_resolutionPixels[r] = resolutionPixels(r, standard);
        m_resolutionMasks[r] = compatibleExtraMask(r);
    }
    for (int v = 0; v < kCompressionCount; ++v)
        m_compressionNames[v] = QLatin1String(kCompressionNames[v]);
    for (int t = 0; t < kAudioTypeCount; ++t)
        m_audioNames[t] = QLatin1String(kAudioTypeNames[t]);
}

QString CEncodeMediaConfig::resolutionName(int r) const
{
    // A resolution number outside the table gives an empty string instead of reading past the
    // array.
    return r >= 0 && r < kResolutionCount ? m_resolutionNames[r] : QString();
}

void CEncodeMediaConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The channel box stays usable so that the user can move to another channel when this one
        // could not be read. The overlay and child windows such as the preview dialog are not part
        // of the form and keep their state.
        if (child != m_comboChannel && child != overlay() && !child->isWindow())
            child->setEnabled(enabled);
    }
}

void CEncodeMediaConfig::showEvent(QShowEvent *event)
{
    // Edits are ignored from here until onUpdateConfig has filled the form from a new record, so
    // old contents are not written into the new one.
    m_ready = false;
    CConfigPageBase::showEvent(event);
}

// ---------------------------------------------------------------- record access

int32_t CEncodeMediaConfig::recordInt(int offset) const
{
    // Offsets are in bytes, so entry r of an array of 32-bit numbers lies at its base + 4 * r.
    return readInt(m_record, offset);
}

void CEncodeMediaConfig::setRecordInt(int offset, int32_t value)
{
    writeInt(m_record, offset, value);
}

uint8_t CEncodeMediaConfig::recordByte(int offset) const
{
    return readByte(m_record, offset);
}

void CEncodeMediaConfig::setRecordByte(int offset, uint8_t value)
{
    writeByte(m_record, offset, value);
}

int CEncodeMediaConfig::halfOffset(int stream) const
{
    // Meaningful only while m_block is not negative; blockInt and setBlockInt check that before
    // they call it.
    return m_block + (stream == 0 ? kMainHalf : kExtraHalf);
}

int32_t CEncodeMediaConfig::blockInt(int stream, int field) const
{
    // Without a block a field reads as 0, and setBlockInt drops the write.
    return m_block < 0 ? 0 : recordInt(halfOffset(stream) + field);
}

void CEncodeMediaConfig::setBlockInt(int stream, int field, int32_t value)
{
    if (m_block >= 0)
        setRecordInt(halfOffset(stream) + field, value);
}

bool CEncodeMediaConfig::blockIsDigital() const
{
    // The record keeps its digital blocks ahead of the local ones, so a block offset below the
    // first local block identifies a digital channel.
    return m_block >= 0 && m_block < localBlock(0);
}

void CEncodeMediaConfig::mirrorCopy(int stream)
{
    // Local blocks need no second copy. The channel number is used as an index in the digital
    // blocks below, hence the range check.
    if (!blockIsDigital() || m_channel < 0 || m_channel >= kChannels)
        return;
    const int half = stream == 0 ? kMainHalf : kExtraHalf;
    // With no local channels and a per-channel block, source and target are the same bytes.
    // memmove permits that, memcpy does not.
    std::memmove(record() + digitalBlock(m_channel, m_channel) + half, record() + m_block + half, kFormatSize);
}

// Turns a position in a resolution box back into a resolution number by counting the nonzero
// offers. If resolutions 1, 4 and 6 are offered, position 2 gives 6 and position 3 gives -1. This
// works only while the box lists exactly the offered entries in table order, so code that changes
// the box must change the offer flags with it.
int CEncodeMediaConfig::offeredResolution(int offerBase, int position) const
{
    int seen = 0;
    for (int r = 0; r < kResolutionCount; ++r) {
        if (recordInt(offerBase + 4 * r) != 0) {
            if (seen == position)
                return r;
            ++seen;
        }
    }
    return -1;
}

bool CEncodeMediaConfig::h265xAbility() const
{
    // No ability object counts as no ability.
    return g_deviceAbility && g_deviceAbility->has(kH265XAbility);
}

// ---------------------------------------------------------------- answers

void CEncodeMediaConfig::fillChannelBox(int channel, bool &stop)
{
    stop = false;
    // Keeps the clearing and refilling below from being taken for a channel change by the user.
    // onUpdateConfig connects the slot again once the list is settled, and this disconnect also
    // prevents a second connection from piling up with each answer.
    disconnect(m_comboChannel, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChannelNoChanged);
    m_comboChannel->clear();
    const int analog = g_configAnalogChannels;
    const int total = g_configAnalogChannels + g_configDigitalChannels;
    for (int n = 0; n < total; ++n) {
        // Channels from analog upwards are digital: with 16 analog channels, n = 17 is digital
        // channel 1 and is listed as "18". The state text and the hidden flag are indexed by the
        // digital number j, the choosable byte by the overall number n.
        if (n >= analog) {
            const int j = n - analog;
            if (n >= kChannels || j >= kChannels)
                continue;
            const char *state = record() + digitalStateText(j);
            // The comparison is bounded because the text lies in a fixed field of the record and
            // need not be relied on to end with a zero.
            const bool connected = strncmp(state, "Connected", kDigitalStateTextMax) == 0;
            if (!connected || recordInt(digitalHidden(j)) != 0 || recordByte(digitalChoosable(n)) == 0)
                continue;
        }
        // The text counts from 1 while the item data holds the channel number from 0, so gaps left
        // by skipped channels do not matter.
        m_comboChannel->addItem(QString::number(n + 1), n);
    }
    if (total > 1 && g_configDigitalChannels == 0)
        m_comboChannel->addItem(tr("ALL"), -1);

    if (setComboCurrentByData(channel, m_comboChannel) < 0 && m_comboChannel->count() > 0) {
        // The channel asked for is not offered: ask for the first listed
        // one; its record fills the page.
        m_requestedChannel = m_comboChannel->itemData(m_comboChannel->currentIndex()).toInt();
        Q_EMIT updateConfigByChannelChanged(m_pageLogin, m_requestedChannel);
        // Makes onUpdateConfig return before it fills the form from the record of a channel that
        // is not in the list. The slot stays disconnected until the next answer.
        stop = true;
    }
}

// Rebuilds the form from an arrived record. The order matters: the channel list comes first
// because it can end the update, the block next because later reads depend on it, and compression
// before the smart boxes, whose entries depend on it. m_ready becomes true only after the last
// control is set.
void CEncodeMediaConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    // An answer for all channels, -1, is shown with the settings of channel 0.
    m_requestedChannel = nChannel == -1 ? 0 : nChannel;

    // Stored before the channel list is filled, because fillChannelBox may send a request with
    // this login.
    m_pageLogin = lDeviceID;
    bool stop = false;
    fillChannelBox(m_requestedChannel, stop);
    if (stop)
        return;
    connect(m_comboChannel, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChannelNoChanged);
    qCDebug(lcVistrelDevConfig) << "Update Encode Media Config";
    m_ready = false;

    // A result of 0 locks the form except for the channel box.
    setChildrenEnabled(nResult != 0);
    const bool remote = recordByte(kRemotePreviewShown) != 0;
    m_labelRemote->setVisible(remote);
    m_btnSet->setVisible(remote);
    // The call above may have enabled this box along with the others.
    m_videoMain->setEnabled(false);

    m_h265x = h265xAbility();
    const int c = m_requestedChannel;
    const int locals = recordInt(kLocalChannelCount);

    // The channel's settings block: its local block, or for a digital
    // channel its own digital block where the device keeps one per channel.
    int block = -1;
    // With 8 local channels, channel 10 is digital channel 2. For a local channel the number is
    // negative and is not used to find the block.
    int digital = c - locals;
    int sub = 0;
    if (c >= 0 && c < kChannels) {
        // A record without digital channels treats every channel number in range as local, even
        // one beyond the local count.
        if (c + 1 <= locals || recordInt(kHasDigitalChannels) == 0) {
            block = localBlock(c);
        } else if (digital >= 0 && digital < kChannels) {
            // A selector byte of 1 picks the sub-block numbered like the channel; other values use
            // sub-block 0. With 4 local channels, channel 6 has digital number 2 and gets
            // digitalBlock(2, 6) or digitalBlock(2, 0).
            sub = recordByte(digitalBlockSelector(c)) == 1 ? c : 0;
            block = digitalBlock(digital, sub);
        }
    }
    if (block < 0) {
        // A channel the record has no block for: nothing to show or edit.
        qCWarning(lcVistrelDevConfig) << "encode record has no block for channel" << c;
        // From here the edit handlers return early and the save writes no fields, since no offset
        // would be valid. m_ready stays false as well.
        m_block = -1;
        setChildrenEnabled(false);
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
        return;
    }
    m_channel = c;
    m_digital = digital;
    m_subBlock = sub;
    m_block = block;

    // A device without local channels gives a video standard per channel; otherwise one standard
    // serves the whole record.
    m_standard = locals < 1 ? recordInt(channelVideoStandard(c)) : recordInt(kVideoStandard);
    initResolutionTable(m_standard);
    // Must follow initResolutionTable, which resets this name to the table's.
    m_compressionNames[kCompressionH264] = QLatin1String(compressionName(kCompressionH264, m_h265x));
    // Keeps the block as it was when loaded. sendFrameRateRequest passes this copy along with the
    // edited record.
    std::memcpy(m_workingCopy, record() + m_block, kBlockSize);

    // Compression.
    m_compressionMain->clear();
    m_compressionExtra->clear();
    // The compression value travels as item data because values that are not offered leave gaps
    // between position and value.
    for (int v = 0; v < kCompressionCount; ++v) {
        if (recordInt(mainCompressionOffer(v)) != 0)
            m_compressionMain->addItem(m_compressionNames[v], v);
        if (recordInt(extraCompressionOffer(v)) != 0)
            m_compressionExtra->addItem(m_compressionNames[v], v);
    }
    setComboCurrentByData(readInt(m_workingCopy, kMainHalf + kCompression), m_compressionMain);
    setComboCurrentByData(readInt(m_workingCopy, kExtraHalf + kCompression), m_compressionExtra);

    // Resolution.
    m_resolutionMain->clear();
    m_resolutionExtra->clear();
    for (int r = 0; r < kResolutionCount; ++r) {
        if (recordInt(mainResolutionOffer(r)) != 0) {
            // These items carry no data; offeredResolution recovers the number from the position.
            // If the record's resolution is not offered, the first item added stays current.
            m_resolutionMain->addItem(m_resolutionNames[r]);
            if (r == blockInt(0, kResolution))
                m_resolutionMain->setCurrentIndex(m_resolutionMain->count() - 1);
        }
        if (recordInt(extraResolutionOffer(r)) != 0) {
            m_resolutionExtra->addItem(m_resolutionNames[r]);
            if (r == blockInt(1, kResolution))
                m_resolutionExtra->setCurrentIndex(m_resolutionExtra->count() - 1);
        }
    }

    // Stored from 1, shown from 0. A stored 0 becomes -1, which leaves the box without a
    // selection.
    m_qualityMain->setCurrentIndex(blockInt(0, kQuality) - 1);
    m_qualityExtra->setCurrentIndex(blockInt(1, kQuality) - 1);

    // Frame rates: "1" to the device's count for each stream.
    const int mainRates = clampedFrameRateCount(recordInt(kMainFrameRateCount));
    const int extraRates = clampedFrameRateCount(recordInt(kExtraFrameRateCount));
    fillFrameRates(m_fpsMain, mainRates);
    fillFrameRates(m_fpsExtra, extraRates);
    // A stored rate above the offered count shows as the last entry: rate 30 with 25 entries
    // selects position 24, "25". The record keeps its 30, since the handlers are still inactive.
    m_fpsMain->setCurrentIndex(std::min(blockInt(0, kFrameRate), mainRates) - 1);
    m_fpsExtra->setCurrentIndex(std::min(blockInt(1, kFrameRate), extraRates) - 1);

    m_streamCtrlMain->setCurrentIndex(blockInt(0, kBitRateControl));
    m_streamCtrlExtra->setCurrentIndex(blockInt(1, kBitRateControl));
    // Called directly because setCurrentIndex sends no signal when the position stays the same,
    // and the handler does nothing before m_ready is set.
    applyControlRule(0, m_streamCtrlMain->currentIndex());
    applyControlRule(1, m_streamCtrlExtra->currentIndex());

    m_iFrameMain->setCurrentIndex(blockInt(0, kIFrameInterval) - 1);
    m_iFrameExtra->setCurrentIndex(blockInt(1, kIFrameInterval) - 1);

    const uint8_t extraVideo = recordByte(halfOffset(1) + kVideoOn);
    m_videoMain->setChecked(recordByte(halfOffset(0) + kVideoOn) != 0);
    m_audioMain->setChecked(recordByte(halfOffset(0) + kAudioOn) != 0);
    m_videoExtra->setChecked(extraVideo != 0);
    m_audioExtra->setChecked(recordByte(halfOffset(1) + kAudioOn) != 0);
    // setChecked signals only a change of state, so the rules are applied here for the case where
    // the box already had this value. With extra video off this also clears the audio mark set
    // just above.
    onExtraVideoCheckStateChanged(extraVideo);

    fillStaticProfiles();
    fillSmartBoxes();

    // Audio encode type.
    const bool audio = recordByte(kAudioEncodeShown) != 0;
    m_labelAudioEncode->setVisible(audio);
    m_audioEncode->setVisible(audio);
    m_audioEncode->clear();
    if (audio) {
        const uint32_t offered = uint32_t(recordInt(kAudioTypesOffered));
        const int chosen = recordInt(kAudioTypeChosen);
        for (int t = 0; t < kAudioTypeCount; ++t) {
            // The offer is a bit mask: a value of 5 lists audio types 0 and 2. The type number is
            // kept as item data.
            if (offered & bit(t)) {
                m_audioEncode->addItem(m_audioNames[t], t);
                if (t == chosen)
                    m_audioEncode->setCurrentIndex(m_audioEncode->count() - 1);
            }
        }
    }

    // Applied again because filling the smart boxes runs their handlers, which can enable
    // extra-stream controls although extra video is off, and because the rules depend on the smart
    // choice.
    applyExtraStreamRules(m_videoExtra->checkState() != Qt::Unchecked);
    m_ready = true;
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

void CEncodeMediaConfig::fillStaticProfiles()
{
    m_staticEncode->clear();
    m_staticShown = false;
    const int c = m_channel;
    if (g_configDeviceType == 2) {
        if (recordByte(kStaticProfileAbility) != 0) {
            m_staticShown = true;
            // The item data is the code that onSaveConfig writes beside the position. Positions
            // are stored per channel and count from 1.
            m_staticEncode->addItem(tr("baseline"), 51);
            m_staticEncode->addItem(tr("main profile"), 41);
            m_staticEncode->addItem(tr("high profile"), 40);
            m_staticEncode->setCurrentIndex(recordInt(staticProfilePosition(c)) - 1);
        }
    } else {
        const int set = recordInt(kStaticProfileSet);
        // The value is a mask of three bits, one for each profile: 5 lists "baseline" and "high
        // profile". Values outside 1 to 7 hide the box.
        if (set >= 1 && set <= 7) {
            const QString names[3] = { tr("baseline"), tr("main profile"), tr("high profile") };
            for (int b = 0; b < 3; ++b) {
                if (set & (1 << b))
                    m_staticEncode->addItem(names[b]);
            }
            // With one bit set the list has one entry, so the stored position is not consulted.
            const bool single = set == 1 || set == 2 || set == 4;
            m_staticEncode->setCurrentIndex(single ? 0 : recordInt(kStaticProfileChosen));
            m_staticShown = true;
        }
    }
    m_staticEncode->setVisible(m_staticShown);
    m_labelStatic->setVisible(m_staticShown);
}

void CEncodeMediaConfig::addTwoBoxSmartItems(QComboBox *box, int m) const
{
    // The item data is the mode that smartMode returns and onSaveConfig splits up again. Position
    // and mode can differ: under H265 without the plus offer, mode 2 sits at position 1. Select by
    // data, not by position.
    box->addItem(tr("Close"), 0);
    if (recordByte(kSmartPlusOffered) != 0)
        box->addItem(m == kCompressionH265 ? QStringLiteral("H265+") : QStringLiteral("H264+"), 1);
    if (m == kCompressionH265)
        box->addItem(m_h265x ? QStringLiteral("H265AI") : QStringLiteral("H265++"), 2);
    else if (!m_h265x)
        box->addItem(QStringLiteral("H265x"), 1);
}

void CEncodeMediaConfig::addOneBoxSmartItems(QComboBox *box, int m) const
{
    // The list has exactly two entries, so here the position itself equals the 0 or 1 kept in the
    // record.
    box->addItem(tr("Close"), 0);
    if (m == kCompressionH265)
        box->addItem(QStringLiteral("H265+"), 1);
    else
        box->addItem(m_h265x ? QStringLiteral("H265X") : QStringLiteral("H264+"), 1);
}

void CEncodeMediaConfig::fillSmartBoxes()
{
    // Reads the compression box, which must therefore be filled before this call.
    const int m = comboCurrentData(m_compressionMain);
    const int c = m_channel;
    m_smartMain->clear();
    m_smartExtra->clear();
    // The record decides the layout: a box for each stream, one box that governs both, or none.
    // The selections below run the smart handlers even during loading, so a stored smart mode
    // locks the dependent boxes at once.
    if (recordByte(kSmartPerStream) != 0) {
        m_labelSmart->show();
        m_smartMain->show();
        m_smartExtra->show();
        addTwoBoxSmartItems(m_smartMain, m);
        addTwoBoxSmartItems(m_smartExtra, m);
        const int entry = smartEntry(c);
        setComboCurrentByData(
            smartMode(recordByte(entry + kSmartMainPlus), recordInt(entry + kSmartMainAi)), m_smartMain);
        setComboCurrentByData(
            smartMode(recordByte(entry + kSmartExtraPlus), recordInt(entry + kSmartExtraAi)), m_smartExtra);
    } else if (recordByte(kSmartPlusOffered) != 0) {
        m_labelSmart->show();
        m_smartMain->show();
        m_smartExtra->hide();
        addOneBoxSmartItems(m_smartMain, m);
        m_smartMain->setCurrentIndex(recordByte(smartOneBox(c)));
    } else {
        m_labelSmart->hide();
        m_smartMain->hide();
        m_smartExtra->hide();
    }
}

// The entry names depend on the compression, so the lists are built again when it changes while
// the user's choice is carried over.
void CEncodeMediaConfig::rebuildSmartBoxesForCompression(int m)
{
    if (recordByte(kSmartPerStream) == 0 && recordByte(kSmartPlusOffered) != 0) {
        // Read before the clear, which drops the current position.
        int p = m_smartMain->currentIndex();
        m_smartMain->clear();
        addOneBoxSmartItems(m_smartMain, m);
        if (p >= m_smartMain->count())
            p = 0;
        m_smartMain->setCurrentIndex(p);
    } else if (recordByte(kSmartPerStream) != 0) {
        int mainMode = comboCurrentData(m_smartMain);
        int extraMode = comboCurrentData(m_smartExtra);
        m_smartMain->clear();
        m_smartExtra->clear();
        addTwoBoxSmartItems(m_smartMain, m);
        addTwoBoxSmartItems(m_smartExtra, m);
        if (mainMode >= m_smartMain->count())
            mainMode = 0;
        if (extraMode >= m_smartExtra->count())
            extraMode = 0;
        setComboCurrentByData(mainMode, m_smartMain);
        setComboCurrentByData(extraMode, m_smartExtra);
    }
}

// ---------------------------------------------------------------- enable rules

void CEncodeMediaConfig::applyControlRule(int stream, int position)
{
    QComboBox *bitRate = stream == 0 ? m_bitRateMain : m_bitRateExtra;
    QComboBox *quality = stream == 0 ? m_qualityMain : m_qualityExtra;
    // Position 0 is CBR, where the user sets a bit rate; under VBR the quality is set instead. One
    // of the two boxes is open at a time by this rule.
    bitRate->setEnabled(position == 0);
    quality->setEnabled(position != 0);
}

// Opens or locks the extra stream's controls. The steps go from general to specific: first all
// follow the video switch, then a smart mode locks interval and control, and last the control type
// settles bit rate against quality.
void CEncodeMediaConfig::applyExtraStreamRules(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_audioExtra, m_fpsExtra, m_iFrameExtra, m_qualityExtra,
             m_resolutionExtra, m_streamCtrlExtra, m_smartExtra })
        w->setEnabled(on);
    if (!on) {
        m_bitRateExtra->setEnabled(false);
        m_qualityExtra->setEnabled(false);
        return;
    }
    // Where one smart box serves both streams, the main box decides for the extra stream too.
    const int s = recordByte(kSmartPerStream) != 0 ? m_smartExtra->currentIndex() : m_smartMain->currentIndex();
    m_iFrameExtra->setEnabled(s < 1);
    m_streamCtrlExtra->setEnabled(s < 1);
    applyControlRule(1, m_streamCtrlExtra->currentIndex());
}

void CEncodeMediaConfig::onExtraVideoCheckStateChanged(int state)
{
    // Extra audio cannot stay marked once extra video is off.
    if (state == 0)
        m_audioExtra->setChecked(false);
    applyExtraStreamRules(state != 0);
    if (state > 0)
        m_audioExtra->setEnabled(true);
}

void CEncodeMediaConfig::applySmartChoice(int stream, int index)
{
    QComboBox *interval = stream == 0 ? m_iFrameMain : m_iFrameExtra;
    QComboBox *control = stream == 0 ? m_streamCtrlMain : m_streamCtrlExtra;
    QComboBox *bitRate = stream == 0 ? m_bitRateMain : m_bitRateExtra;
    // Position 0 is "Close", and -1, reported when the list is cleared, is treated the same way.
    if (index < 1) {
        interval->setEnabled(true);
        control->setEnabled(true);
        bitRate->setEnabled(control->currentIndex() != 1);
    } else {
        interval->setEnabled(false);
        control->setEnabled(false);
        bitRate->setEnabled(false);
        // Position 1 is an interval of 2, and position 1 of the control box is VBR. The boxes are
        // locked on these values. The control change also runs its own handler, which stores it
        // and asks for new rates if the form is ready.
        interval->setCurrentIndex(1);
        control->setCurrentIndex(1);
    }
}

void CEncodeMediaConfig::onChangeCurrentIndexSmartH264Main(int index)
{
    // Not guarded by m_ready, so the locks also apply while a record is being loaded.
    applySmartChoice(0, index);
    // With a single smart box the choice applies to the extra stream as well.
    if (recordByte(kSmartPerStream) == 0)
        applySmartChoice(1, index);
}

void CEncodeMediaConfig::onChangeCurrentIndexSmartH264Extra(int index)
{
    applySmartChoice(1, index);
}

// ---------------------------------------------------------------- requests

void CEncodeMediaConfig::sendRequest(int stream)
{
    if (stream == 0) {
        // Cleared for each request so that no value from an earlier one goes out again. The edit
        // must already be in the record at this point, because the record itself is what the
        // signal carries.
        std::fill(std::begin(m_mainRequest), std::end(m_mainRequest), 0);
        Q_EMIT getCodeStearmValue(record(), m_channel, 0, m_mainRequest);
    } else {
        std::fill(std::begin(m_extraRequest), std::end(m_extraRequest), 0);
        Q_EMIT getCodeStearmValue(record(), m_channel, 1, m_extraRequest);
    }
}

void CEncodeMediaConfig::sendFrameRateRequest(int stream)
{
    int *request = stream == 0 ? m_mainRequest : m_extraRequest;
    std::fill(request, request + kRequestInts, 0);
    // The format argument points into the working copy, so the receiver sees the settings from
    // before the frame-rate change beside the record that already holds the new rate.
    Q_EMIT getCodeStreamValueByFrameChanged(
        record(), m_channel, m_workingCopy + (stream == 0 ? kMainHalf : kExtraHalf), stream, request);
}

void CEncodeMediaConfig::writeH265Bytes(int compression)
{
    const uint8_t h265 = compression == kCompressionH265 ? 1 : 0;
    // Two places in the record carry the same H265 flag and are kept equal.
    setRecordByte(kH265Chosen, h265);
    setRecordByte(kH265Chosen2, h265);
}

// ---------------------------------------------------------------- edit handlers

void CEncodeMediaConfig::onChangeCurrentIndexCompressionMain(int index)
{
    if (index < 0)
        return;
    const int v = m_compressionMain->itemData(index).toInt();
    // Refreshed even while the form is loading, because the smart entries built later depend on
    // it.
    m_h265x = h265xAbility();
    // The guard shared by the edit handlers. Boxes signal changes made by code too, and without
    // m_ready a refill would write half-loaded values into the record and send requests.
    if (!m_ready || m_block < 0)
        return;
    writeH265Bytes(v);
    // Runs before the request so that locks and control changes caused by the rebuilt smart list
    // are already in place.
    rebuildSmartBoxesForCompression(v);
    setBlockInt(0, kCompression, v);
    mirrorCopy(0);
    sendRequest(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionExtra(int index)
{
    if (index < 0)
        return;
    // The position comes from the main box. If the extra list is shorter, the value falls back to
    // 0 and the hidden box keeps its selection.
    const int v = index < m_compressionExtra->count() ? m_compressionExtra->itemData(index).toInt() : 0;
    if (!m_ready || m_block < 0)
        return;
    // The hidden extra box follows too: the save reads the extra
    // compression from it.
    if (index < m_compressionExtra->count())
        m_compressionExtra->setCurrentIndex(index);
    writeH265Bytes(v);
    setBlockInt(1, kCompression, v);
    mirrorCopy(1);
    sendRequest(1);
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionMain(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    // The flag is down while the request goes out, so an answer delivered inside the emit only
    // refills the rates. Set again afterwards, it lets the next answer run rebalanceCapacity.
    m_capacityPending = false;
    const int r = offeredResolution(kMainResolutionOffer, index);
    if (r >= 0)
        setBlockInt(0, kResolution, r);
    sendRequest(0);
    m_capacityPending = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityMain(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    // Quality counts from 1 in the record, so position 0 is stored as 1.
    setBlockInt(0, kQuality, index + 1);
    mirrorCopy(0);
    sendRequest(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSMain(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    // The copy comes before the write below. It brings the working copy up to date with earlier
    // edits but leaves the old frame rate in it, and the request passes that copy on.
    if (blockIsDigital())
        std::memcpy(m_workingCopy + kMainHalf, record() + halfOffset(0), 44);
    setBlockInt(0, kFrameRate, index + 1);
    sendFrameRateRequest(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    // Switches between bit rate and quality before the new control type is stored and sent.
    applyControlRule(0, index);
    setBlockInt(0, kBitRateControl, index);
    sendRequest(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    m_capacityPending = false;
    const int r = offeredResolution(kExtraResolutionOffer, index);
    if (r >= 0)
        setBlockInt(1, kResolution, r);
    std::fill(std::begin(m_extraRequest), std::end(m_extraRequest), 0);
    // The mark is raised by rebalanceCapacity just before it selects the resolution again. It is
    // used up here, so later requests go out without it.
    if (m_firstExtraRequest) {
        m_extraRequest[kFirstRequestFlag] = 1;
        m_firstExtraRequest = false;
    }
    Q_EMIT getCodeStearmValue(record(), m_channel, 1, m_extraRequest);
    m_capacityPending = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityExtra(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    setBlockInt(1, kQuality, index + 1);
    mirrorCopy(1);
    sendRequest(1);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSExtra(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    // As for the main stream, the copy must be taken before the new rate is stored.
    if (blockIsDigital())
        std::memcpy(m_workingCopy + kExtraHalf, record() + halfOffset(1), 44);
    setBlockInt(1, kFrameRate, index + 1);
    sendFrameRateRequest(1);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra(int index)
{
    if (index < 0 || !m_ready || m_block < 0)
        return;
    applyControlRule(1, index);
    setBlockInt(1, kBitRateControl, index);
    sendRequest(1);
}

// ---------------------------------------------------------------- save

void CEncodeMediaConfig::onSaveConfig()
{
    if (m_block >= 0) {
        const int c = m_channel;
        // isHidden reports whether the box itself was hidden, so a save still counts it when a
        // parent of the page is not on screen. The position goes back counted from 1, as
        // fillStaticProfiles expects.
        if (!m_staticEncode->isHidden()) {
            setRecordInt(staticProfilePosition(c), m_staticEncode->currentIndex() + 1);
            setRecordInt(staticProfileCode(c), m_staticEncode->currentData().toInt());
        }
        if (m_staticShown)
            setRecordInt(kStaticProfileChosen, m_staticEncode->currentIndex());

        setBlockInt(0, kBitRateControl, m_streamCtrlMain->currentIndex());
        setBlockInt(1, kBitRateControl, m_streamCtrlExtra->currentIndex());
        // A box without a current rate (no answer yet) keeps the record's.
        for (int stream = 0; stream < 2; ++stream) {
            QComboBox *box = stream == 0 ? m_bitRateMain : m_bitRateExtra;
            bool number = false;
            const int rate = box->currentText().toInt(&number);
            if (box->currentIndex() >= 0 && number)
                setBlockInt(stream, kBitRate, rate);
        }
        // Position 1, shown as "2", is stored as 2.
        setBlockInt(0, kIFrameInterval, m_iFrameMain->currentIndex() + 1);
        setBlockInt(1, kIFrameInterval, m_iFrameExtra->currentIndex() + 1);
        setRecordByte(halfOffset(0) + kVideoOn, m_videoMain->isChecked() ? 1 : 0);
        setRecordByte(halfOffset(0) + kAudioOn, m_audioMain->isChecked() ? 1 : 0);
        setRecordByte(halfOffset(1) + kVideoOn, m_videoExtra->isChecked() ? 1 : 0);
        setRecordByte(halfOffset(1) + kAudioOn, m_audioExtra->isChecked() ? 1 : 0);
        setBlockInt(0, kCompression, comboCurrentData(m_compressionMain));
        setBlockInt(1, kCompression, comboCurrentData(m_compressionExtra));

        // The saved state becomes the base for later frame-rate requests.
        std::memcpy(m_workingCopy, record() + m_block, kBlockSize);

        if (recordByte(kSmartPerStream) == 0 && recordByte(kSmartPlusOffered) != 0) {
            setRecordByte(smartOneBox(c), m_smartMain->currentIndex() != 0 ? 1 : 0);
        } else if (recordByte(kSmartPerStream) != 0) {
            const int entry = smartEntry(c);
            const int modes[2] = { comboCurrentData(m_smartMain), comboCurrentData(m_smartExtra) };
            for (int stream = 0; stream < 2; ++stream) {
                const int m = modes[stream];
                // The reverse of smartMode: mode 1 sets the plus byte, mode 2 the other field, and
                // mode 0 clears both, so the two are not set together.
                setRecordByte(entry + (stream == 0 ? kSmartMainPlus : kSmartExtraPlus), m == 1 ? 1 : 0);
                setRecordInt(entry + (stream == 0 ? kSmartMainAi : kSmartExtraAi), m == 0 || m == 1 ? 0 : 1);
            }
        }
        if (recordByte(kAudioEncodeShown) != 0)
            setRecordInt(kAudioTypeChosen, comboCurrentData(m_audioEncode));
    }
    // Runs last, when the record holds the form's values, and also when there is no block to fill.
    CConfigPageBase::onSaveConfig();
}

// ---------------------------------------------------------------- channel, dialog

void CEncodeMediaConfig::onChannelNoChanged(int nIndex)
{
    // A cleared list reports -1. Without a login or while hidden the page asks for nothing.
    if (nIndex < 0 || m_pageLogin <= 0 || !isVisible())
        return;
    // The form is not touched here; it changes when the answer reaches onUpdateConfig.
    Q_EMIT updateConfigByChannelChanged(m_pageLogin, m_comboChannel->itemData(nIndex).toInt());
}

void CEncodeMediaConfig::on_btnSet_clicked()
{
    // Created at the first click and then reused; as its parent, the page deletes it.
    if (!m_previewDialog)
        m_previewDialog = new CMultiChannelConfig(this);
    // Copied before every run, so changes from an earlier cancelled run do not show up again.
    std::memcpy(m_previewDialog->previewFormat(), record() + kPreviewFormat, kPreviewBlockSize);
    std::memcpy(m_previewDialog->previewAbility(), record() + kPreviewAbility, kPreviewBlockSize);
    m_previewDialog->prepareTables(
        m_standard, recordByte(kPreviewFirstTableFlag) != 0, recordByte(kPreviewSecondTableFlag) != 0, m_h265x);
    // exec runs its own event loop, during which the page can lose its record, so m_record is
    // tested again before the copy back. The ability block is input for the dialog and is not
    // returned.
    if (m_previewDialog->exec() == QDialog::Accepted && m_record)
        std::memcpy(record() + kPreviewFormat, m_previewDialog->previewFormat(), kPreviewBlockSize);
}

// ---------------------------------------------------------------- bit rates and capacity

QComboBox *CEncodeMediaConfig::streamFormatBox(int stream, char *format) const
{
    // Callers that want just the rate box leave format null. Otherwise the stream's current
    // settings are copied out, and the buffer must hold kFormatSize bytes.
    if (format && m_block >= 0)
        std::memcpy(format, record() + halfOffset(stream), kFormatSize);
    return stream == 0 ? m_bitRateMain : m_bitRateExtra;
}

void CEncodeMediaConfig::onUpdateQualifiedRate(int stream, char *rates)
{
    // A late answer for a page that has been hidden and let go of its record.
    if (!m_record)
        return;
    fillBitRateBox(streamFormatBox(stream), rates, blockInt(stream == 0 ? 0 : 1, kBitRate));
}

void CEncodeMediaConfig::onUpdateEncodeBitRateValue(int stream, char *rates, int value)
{
    if (!m_record)
        return;
    // Here the rate to select comes with the answer, whereas onUpdateQualifiedRate takes it from
    // the record.
    fillBitRateBox(streamFormatBox(stream), rates, value);
    // Lowered after the call, not before: rebalanceCapacity selects the extra resolution again,
    // whose handler raises the flag. Left raised, it would make the next answer start another
    // rebalance.
    if (m_capacityPending) {
        rebalanceCapacity();
        m_capacityPending = false;
    }
}

// Selects the first rate that reaches the value: from 256, 512 and 1024, a value of 600 selects
// 1024, and 2000 selects the last entry, again 1024. The list ends at the first rate that is not
// positive or after kMaxRates entries. An empty list leaves no selection, and a save then keeps
// the record's rate.
void CEncodeMediaConfig::fillBitRateBox(QComboBox *box, const char *list, int value)
{
    if (!box || !list)
        return;
    box->clear();
    int current = -1;
    for (int i = 0; i < kMaxRates; ++i) {
        const int32_t rate = readInt(list, 4 * i);
        if (rate <= 0)
            break;
        box->addItem(QString::number(rate));
        if (current < 0 && rate >= value)
            current = box->count() - 1;
    }
    // No rate reaches the value: the largest one offered.
    box->setCurrentIndex(current >= 0 ? current : box->count() - 1);
}

// Fits a stream into a budget of pixels per second. A budget of 10,000,000 with a picture of
// 2,000,000 pixels gives 5 frames. A budget of 0 or less leaves both values as they were, and one
// too small for a single frame sets both to -1.
void CEncodeMediaConfig::limitByCapacity(int &resolution, int &frameRate, int cap, int standard)
{
    if (cap <= 0)
        return;
    int32_t p = resolutionPixels(resolution, standard);
    if (p <= 0)
        return; // not a table entry: nothing to measure it by
    if (cap < p) {
        resolution = -1;
        frameRate = -1;
        return;
    }
    // Standard 0 allows up to 25 frames per second, other standards 30.
    frameRate = std::min(cap / p, standard == 0 ? 25 : 30);
    // Looks for the largest picture the budget can carry at one frame per second. With equal pixel
    // counts the earlier table entry stays. The frame rate keeps the value worked out for the
    // resolution passed in.
    for (int r = 0; r < kResolutionCount; ++r) {
        const int32_t pr = resolutionPixels(r, standard);
        if (pr <= cap && pr > p) {
            resolution = r;
            p = pr;
        }
    }
}

void CEncodeMediaConfig::limitByCapacity(int &resolution, int &frameRate, int cap) const
{
    limitByCapacity(resolution, frameRate, cap, m_standard);
}

void CEncodeMediaConfig::setIndexClamped(QComboBox *box, int position)
{
    if (!box)
        return;
    // Position 20 in a list of 12 becomes 11, the last entry. An empty list gives -1, no
    // selection.
    box->setCurrentIndex(position >= box->count() - 1 ? box->count() - 1 : position);
}

// Works out what this channel may still use. With a total of 100 million, 40 million used by other
// channels and a channel cap of 50 million, the budget is 50. If the main stream uses 40, the
// extra stream has 10 left. Besides filling the plan it can lower the extra resolution in the
// record, so callers should read that field afterwards.
CEncodeMediaConfig::CapacityPlan CEncodeMediaConfig::planCapacity(char *record, int channel, int block, int standard)
{
    CapacityPlan plan;
    // Bounds the loops below to the blocks the record has room for, whatever count it states.
    const int locals = std::clamp(readInt(record, kLocalChannelCount), 0, kChannels);
    const int32_t total = readInt(record, kTotalCapacity);
    const int main = block + kMainHalf;
    const int extra = block + kExtraHalf;

    // What the other local channels already use.
    int64_t remaining = total;
    for (int n = 0; n < locals; ++n) {
        if (n == channel)
            continue;
        const int other = localBlock(n);
        // A stream takes capacity only while its video is switched on.
        if (readByte(record, other + kMainHalf + kVideoOn))
            remaining -= streamUse(record, other + kMainHalf, standard);
        if (readByte(record, other + kExtraHalf + kVideoOn))
            remaining -= streamUse(record, other + kExtraHalf, standard);
    }
    plan.remaining = remaining;
    // Can be negative when the other channels already exceed the total.
    plan.budget = saturate(remaining);
    const bool known = channel >= 0 && channel < kChannels;
    const int32_t cap = known ? readInt(record, channelCap(channel)) : 0;
    // A cap of 0 means the channel has none. Because the comparison is unsigned, a negative budget
    // gives way to the cap.
    if (cap != 0)
        plan.budget = unsignedMin(plan.budget, cap);

    // The largest extra resolution the channel allows with its main one.
    const int mainResolution = readInt(record, main + kResolution);
    const bool mainKnown = mainResolution >= 0 && mainResolution < kResolutionCount;
    const uint32_t allowed
        = known && mainKnown ? uint32_t(readInt(record, extraAllowedMask(channel, mainResolution))) : 0;
    // Picks the allowed resolution with the most pixels, not the highest number, as table order is
    // not relied on. With no bit set the ceiling stays negative and nothing is lowered.
    for (int r = 0; r < kResolutionCount; ++r) {
        if ((allowed & bit(r))
            && (plan.extraCeiling < 0 || resolutionPixels(r, standard) > resolutionPixels(plan.extraCeiling, standard)))
            plan.extraCeiling = r;
    }
    if (plan.extraCeiling >= 0
        && resolutionPixels(plan.extraCeiling, standard)
            < resolutionPixels(readInt(record, extra + kResolution), standard))
        writeInt(record, extra + kResolution, plan.extraCeiling);

    // The list is narrowed further by the table of extra resolutions that go with the main one,
    // except for a 5M main resolution, where the record's mask alone decides.
    plan.listMask = allowed;
    if (mainResolution != kResolution5M)
        plan.listMask &= compatibleExtraMask(mainResolution);

    plan.ownUse = readByte(record, main + kVideoOn) ? saturate(streamUse(record, main, standard)) : 0;

    plan.mainResolution = mainResolution;
    plan.mainFrameRate = readInt(record, main + kFrameRate);
    limitByCapacity(plan.mainResolution, plan.mainFrameRate, plan.budget, standard);

    // Subtracted in 64 bits, then cut to range, so a large use cannot wrap around.
    plan.extraBudget = saturate(int64_t(plan.budget) - plan.ownUse);
    // Optionally holds extra streams to an equal share. With a total of 100 million, 20 million
    // counted as used by extra streams and 8 local channels, the share is 10 million. The count
    // includes this channel's own extra stream. The test on locals prevents a division by zero.
    if (readInt(record, kEvenExtraShare) != 0 && locals > 0) {
        int64_t others = 0;
        if (readByte(record, kCapacityExtraShareFlag)) {
            for (int n = 0; n < locals; ++n) {
                const int half = localBlock(n) + kExtraHalf;
                if (readByte(record, half + kVideoOn))
                    others += streamUse(record, half, standard);
            }
        }
        const auto share = int32_t(uint32_t(int64_t(total) - others) / uint32_t(locals));
        plan.extraBudget = unsignedMin(plan.extraBudget, share);
    }

    // Reads the resolution after the possible lowering above.
    plan.extraResolution = readInt(record, extra + kResolution);
    plan.extraFrameRate = readInt(record, extra + kFrameRate);
    limitByCapacity(plan.extraResolution, plan.extraFrameRate, plan.extraBudget, standard);
    return plan;
}

void CEncodeMediaConfig::rebalanceCapacity()
{
    if (m_block < 0)
        return;
    // Made before the extra settings are read below, since it may change the extra resolution in
    // the record.
    const CapacityPlan plan = planCapacity(record(), m_channel, m_block, m_standard);

    // Main stream: only the frame-rate list follows the budget. When not
    // even the current resolution fits, the resolution stays and one frame
    // per second is what is left.
    int f1 = plan.mainResolution < 0 ? 1 : plan.mainFrameRate;
    f1 = std::clamp(f1, 1, kMaxFrameRateItems);
    // An unchanged length means the same entries, so the box is left alone and sends no signals.
    if (m_fpsMain->count() != f1) {
        const int position = m_fpsMain->currentIndex();
        // m_ready is still set here, so the refill and the selection after it run the main
        // frame-rate handler. The record then ends up with the rate at the restored position, cut
        // to the new list.
        fillFrameRates(m_fpsMain, f1);
        setIndexClamped(m_fpsMain, position);
    }

    applyExtraStreamRules(recordByte(halfOffset(1) + kVideoOn) != 0);

    // Holds the extra settings aside, because refilling the boxes and running their handlers can
    // overwrite them in the record. The steps at the end put them back from here.
    SDK_VIDEO_FORMAT e {};
    e.Compression = blockInt(1, kCompression);
    e.Resolution = blockInt(1, kResolution);
    e.BitRateControl = blockInt(1, kBitRateControl);
    e.Quality = blockInt(1, kQuality);
    e.FramesPerSecond = blockInt(1, kFrameRate);
    e.BitRate = blockInt(1, kBitRate);
    e.IFrameInterval = blockInt(1, kIFrameInterval);
    // An unknown resolution has no pixel count to compare, so the extra lists stay as they are.
    if (e.Resolution < 0 || e.Resolution >= kResolutionCount)
        return;

    int r2 = plan.extraResolution;
    int f2 = plan.extraFrameRate;
    // Not even one frame of the current resolution fits: it stays, at one frame per second.
    if (r2 < 0 || r2 >= kResolutionCount) {
        r2 = e.Resolution;
        f2 = 1;
    }
    f2 = std::clamp(f2, 1, kMaxFrameRateItems);
    // No resolution with more pixels than this one is listed below.
    const int32_t limit = m_resolutionPixels[r2];

    // The refill must not be taken for edits. The handlers would store the first item as the
    // user's choice.
    m_ready = false;
    m_resolutionExtra->clear();
    for (int r = 0; r < kResolutionCount; ++r) {
        // The offer flags in the record are rewritten together with the box, because
        // offeredResolution counts these flags to translate a position.
        if (m_resolutionPixels[r] > limit || !(plan.listMask & bit(r))) {
            setRecordInt(extraResolutionOffer(r), 0);
        } else {
            m_resolutionExtra->addItem(m_resolutionNames[r]);
            setRecordInt(extraResolutionOffer(r), 1);
        }
    }
    if (m_fpsExtra->count() != f2) {
        const int position = m_fpsExtra->currentIndex();
        fillFrameRates(m_fpsExtra, f2);
        setIndexClamped(m_fpsExtra, position);
    }
    // Set before the selection below, which relies on the resolution handler doing its work.
    m_ready = true;

    // The extra resolution back, or the first offered one when it is gone;
    // the handler stores it and asks for its rates.
    m_resolutionExtra->setCurrentIndex(-1);
    bool found = false;
    // Counts positions in the box, so it moves on only for offered resolutions.
    int item = 0;
    for (int r = 0; r < kResolutionCount && !found; ++r) {
        if (recordInt(extraResolutionOffer(r)) == 0)
            continue;
        if (r == e.Resolution) {
            // The box was put to -1 above, so selecting item 0 is a change as well and the handler
            // runs; a refilled box would already stand at 0 and stay silent. The mark is up just
            // for this call, so that the request sent by the handler carries it.
            m_firstExtraRequest = true;
            m_resolutionExtra->setCurrentIndex(item);
            m_firstExtraRequest = false;
            setBlockInt(1, kResolution, e.Resolution);
            found = true;
        }
        ++item;
    }
    if (!found && m_resolutionExtra->count() > 0)
        m_resolutionExtra->setCurrentIndex(0);

    // A stored rate of 25 with room for 12 becomes 12, and a stored 0 becomes 1. The record is
    // also written directly, because the handler does not run when the position stays the same.
    const int fps = std::max(e.FramesPerSecond, 1);
    const int keep = fps < f2 ? fps : f2;
    m_fpsExtra->setCurrentIndex(keep - 1);
    setBlockInt(1, kFrameRate, keep);

    // The remaining settings return to both record and boxes, with control as a plain position and
    // quality and interval counted from 1.
    setBlockInt(1, kBitRateControl, e.BitRateControl);
    m_streamCtrlExtra->setCurrentIndex(e.BitRateControl);
    setBlockInt(1, kQuality, e.Quality);
    m_qualityExtra->setCurrentIndex(e.Quality - 1);
    setBlockInt(1, kIFrameInterval, e.IFrameInterval);
    m_iFrameExtra->setCurrentIndex(e.IFrameInterval - 1);
}
