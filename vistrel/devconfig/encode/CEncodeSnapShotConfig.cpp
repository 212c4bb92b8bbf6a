/*
 * Shows one channel's snapshot resolution, quality and interval in three combo boxes and writes
 * the choices back into the encode record. An accepted answer rebuilds the boxes from the record,
 * and saving puts the item data, not the item positions, back into the same fields. Both
 * directions find their block through blockIndex(), which depends on the global current channel
 * and on a selector byte in the record. In both, the base class handler runs last, after the boxes
 * or the record have been brought up to date.
 */
#include "CEncodeSnapShotConfig.h"

#include "EncodeRecord.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kConfigId = EncodeRecord::kSnapshotConfigId;

// Ordered from lowest to highest: position q is stored in the record as q + 1, so "Worst" is 1 and
// "Best" is 6.
const char *const kQualityNames[6] = {
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Worst"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Worse"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "General"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Good"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Better"),
    QT_TRANSLATE_NOOP("CEncodeSnapShotConfig", "Best"),
};

} // namespace

CEncodeSnapShotConfig::CEncodeSnapShotConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeSnapShotConfig"));
    buildForm();
    // The base class gets the address of m_record, because this class never assigns the pointer
    // itself.
    setConfigBuffer(kConfigId, &m_record, EncodeRecord::kLength, RecordKept::WhileShown);
    for (QComboBox *box : { m_comboResolution, m_comboQuality, m_comboInterval })
        box->setFixedSize(scaledPixels(100), scaledPixels(22));
}

void CEncodeSnapShotConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), 0, 0);
    grid->setVerticalSpacing(scaledPixels(15));
    auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_comboResolution = combo("comboBoxResolution");
    m_comboQuality = combo("comboBoxQuality");
    m_comboInterval = combo("comboBoxInterval");
    grid->addWidget(new QLabel(tr("Resolution"), this), 0, 0);
    grid->addWidget(m_comboResolution, 0, 1);
    grid->addWidget(new QLabel(tr("Quality"), this), 1, 0);
    grid->addWidget(m_comboQuality, 1, 1);
    grid->addWidget(new QLabel(tr("Snap Interval"), this), 2, 0);
    grid->addWidget(m_comboInterval, 2, 1);
    grid->addWidget(new QLabel(tr("S"), this), 2, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

// Keeps the index within 0 to kChannels - 1, since it goes into record offsets; -1 or kChannels
// gives 0.
int CEncodeSnapShotConfig::channelOrZero() const
{
    return (g_configChannel < 0 || g_configChannel >= EncodeRecord::kChannels) ? 0 : g_configChannel;
}

int CEncodeSnapShotConfig::blockIndex() const
{
    const int c = channelOrZero();
    // With channel 3 current, a selector of 1 gives block 3 and another value gives block 0.
    return EncodeRecord::readByte(m_record, EncodeRecord::snapshotBlockSelector(c)) == 1 ? c : 0;
}

void CEncodeSnapShotConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    // A failed answer disables the child widgets, yet the boxes are still refilled below from
    // m_record.
    for (QWidget *child : findChildren<QWidget *>())
        child->setEnabled(ok != 0);

    using namespace EncodeRecord;
    const int standard = readInt(m_record, kVideoStandard);
    const int c = channelOrZero();
    uint32_t mask = uint32_t(readInt(m_record, snapshotChannelMask(c)));
    // A channel mask of zero means no list of its own, so the device-wide mask applies.
    if (mask == 0)
        mask = uint32_t(readInt(m_record, kSnapshotDeviceMask));
    const int block = localBlock(blockIndex());
    const int snap = block + kSnapshotHalf;
    const int mainPixels = resolutionPixels(readInt(m_record, block + kMainHalf + kResolution), standard);
    const int limit = resolutionPixels(kResolution1080P, standard);

    m_comboResolution->clear();
    for (int r = 0; r < kResolutionCount; ++r) {
        const int pixels = resolutionPixels(r, standard);
        // A snapshot may have no more pixels than the main stream's picture or 1080P, whichever is
        // smaller, and its mask bit must be set.
        if (pixels <= mainPixels && pixels <= limit && (mask & bit(r)))
            m_comboResolution->addItem(tr(resolutionName(r)), r);
    }
    setComboCurrentByData(readInt(m_record, snap + kResolution), m_comboResolution);

    m_comboQuality->clear();
    for (int q = 0; q < 6; ++q)
        m_comboQuality->addItem(tr(kQualityNames[q]), q + 1);
    setComboCurrentByData(readInt(m_record, snap + kQuality), m_comboQuality);

    m_comboInterval->clear();
    if (g_configDeviceType == 2) {
        // The long intervals run from 5 to 120 in steps of 1, then from 300 to 3600 in steps of
        // 300.
        for (int s = 5; s <= 120; ++s)
            m_comboInterval->addItem(QString::number(s), -s);
        for (int s = 300; s <= 3600; s += 300)
            m_comboInterval->addItem(QString::number(s), -s);
    } else {
        // The sign tells the unit: positive data counts pictures per second, negative data seconds
        // per picture. So "0.5" is stored as 2 and "2" as -2.
        const struct
        {
            const char *text;
            int data;
        } items[] = { { "0.5", 2 }, { "1", 1 }, { "2", -2 }, { "3", -3 }, { "4", -4 }, { "5", -5 } };
        for (const auto &item : items)
            m_comboInterval->addItem(QLatin1String(item.text), item.data);
    }
    setComboCurrentByData(readInt(m_record, snap + kFrameRate), m_comboInterval);

    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CEncodeSnapShotConfig::onSaveConfig()
{
    using namespace EncodeRecord;
    // The block that was read, so that what the page showed is what it saves.
    const int snap = localBlock(blockIndex()) + kSnapshotHalf;
    // A box without a current item yields 0.
    auto current = [](const QComboBox *box) { return box->currentIndex() < 0 ? 0 : comboCurrentData(box); };
    writeInt(m_record, snap + kResolution, current(m_comboResolution));
    writeInt(m_record, snap + kQuality, current(m_comboQuality));
    writeInt(m_record, snap + kFrameRate, current(m_comboInterval));
    CConfigPageBase::onSaveConfig();
}
