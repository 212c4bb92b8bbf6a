/*
 * Lets the user edit a 32-byte stream block held by the dialog, within the limits of a second
 * block that describes what the device can do. Showing the dialog rebuilds the lists from both
 * blocks; after that the combo box handlers write the chosen value into the stream block and
 * recompute the bit rate from the rate tables. A ready flag mutes those handlers while the lists
 * are rebuilt. Both blocks must be filled and prepareTables called before the dialog is shown,
 * because the lists are built only at that moment.
 */
#include "CMultiChannelConfig.h"

#include "EncodeRecord.h"
#include "tesralink/TesraBitRates.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRows = EncodeRecord::kResolutionCount;
constexpr int kQualities = tesrarates::kQualities;

// Kb/s at the full frame rate, one row per resolution table entry, one
// column per quality 1..6: the general table and the H.265 table the device
// offers, and the two tables the encode record's flags select.
using tesrarates::kGeneral;
using tesrarates::kH265;
// estimateBitRate checks a resolution only against kRows before it indexes whichever table is
// chosen, so the shared tables must have exactly that many rows.
static_assert(tesrarates::kResolutions == kRows, "one rate row per resolution entry");

// Rows left out of the initializer are zero, so an estimate for such a resolution comes out as 0
// Kb/s.
constexpr int kFirstFlag[kRows][kQualities] = {
    { 384, 576, 768, 1152, 1536, 1920 }, { 384, 512, 768, 1024, 1536, 2048 }, { 384, 512, 768, 1024, 1536, 2048 },
    { 48, 144, 288, 384, 576, 768 }, { 48, 96, 144, 288, 336, 384 }, { 512, 768, 896, 1280, 1536, 2048 },
    { 256, 384, 512, 640, 768, 1024 }, { 512, 768, 896, 1280, 1536, 2048 }, { 64, 128, 192, 384, 448, 512 },
    { 64, 128, 256, 448, 512, 768 }, { 896, 1024, 1536, 2048, 3072, 4096 }, { 768, 1152, 1536, 1920, 2304, 3072 },
    { 1024, 1536, 2048, 3072, 4096, 5120 }, { 1024, 2048, 3072, 4096, 6144, 8192 },
    { 1024, 2048, 3072, 4096, 6144, 8192 }, { 640, 1024, 1536, 2048, 3072, 4096 },
    { 640, 1024, 1536, 2048, 3072, 4096 }, { 640, 1024, 1536, 2048, 3072, 4096 }, { 720, 1024, 1536, 2048, 3072, 5120 },
    // 19 to 31: nothing
};

constexpr int kSecondFlag[kRows][kQualities] = {
    { 512, 768, 1024, 1536, 2048, 2560 }, { 384, 512, 768, 1024, 1536, 2048 }, { 384, 512, 768, 1024, 1536, 2048 },
    { 64, 192, 384, 512, 768, 1024 }, { 64, 128, 192, 384, 448, 512 }, { 512, 768, 896, 1280, 1536, 2048 },
    { 256, 384, 512, 640, 768, 1024 }, { 512, 768, 896, 1280, 1536, 2048 }, { 64, 128, 192, 384, 448, 512 },
    { 64, 128, 256, 448, 512, 768 }, { 896, 1024, 1536, 2048, 3072, 4096 }, { 1536, 2048, 2560, 3072, 4096, 6096 },
    { 1024, 1536, 2048, 3072, 4096, 5120 }, { 1024, 2048, 3072, 4096, 6144, 8192 },
    { 1024, 2048, 3072, 4096, 6144, 8192 }, { 1177, 2355, 3532, 4710, 7065, 10240 },
    { 1280, 2560, 3840, 5120, 7680, 10240 }, { 1536, 3072, 4096, 6144, 8192, 10240 },
    { 2048, 3072, 4096, 6144, 8192, 10240 }, { 1024, 1536, 2048, 2560, 3072, 4096 },
    { 1536, 3072, 4096, 6144, 8192, 10240 }, {}, {}, {}, {}, { 512, 768, 1024, 1536, 2048, 2560 },
    { 1024, 1536, 2048, 2560, 3072, 4096 },
    // 27 to 31: nothing
};

// The order is fixed by bitRateTable, which returns the position in this array: 0 general, 1
// H.265, 2 first flag, 3 second flag.
const int (*const kTables[4])[kQualities] = { kGeneral, kH265, kFirstFlag, kSecondFlag };

// Stream block fields.
constexpr int kCompression = EncodeRecord::kCompression;
constexpr int kResolution = EncodeRecord::kResolution;
constexpr int kQuality = EncodeRecord::kQuality;
constexpr int kFrameRate = EncodeRecord::kFrameRate;
constexpr int kBitRate = EncodeRecord::kBitRate;
constexpr int kIFrameInterval = EncodeRecord::kIFrameInterval;
// A single byte straight after the 28-byte stream format, so it is accessed directly and not
// through field() and setField(), which handle four bytes.
constexpr int kEnabled = 28;
// Capability block fields.
constexpr int kCompressionMask = 0;
// Compared with pixels per frame and divided by them to give a frame rate, so it counts pixels per
// second.
constexpr int kCapacity = 8;
constexpr int kResolutionMask = 16;

// Position 0 is quality 1, so the combo box index is always the stored quality minus one.
const char *const kQualityNames[kQualities] = {
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "Worst"),
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "Worse"),
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "General"),
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "Good"),
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "Better"),
    QT_TRANSLATE_NOOP("CMultiChannelConfig", "Best"),
};

} // namespace

CMultiChannelConfig::CMultiChannelConfig(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("CMultiChannelConfig"));
    buildForm();
    setWindowTitle(tr("Remote Preview"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    // Zeroed blocks offer no compression and no resolution, because both masks are then empty; the
    // lists stay empty until the caller fills the blocks.
    m_previewFormat = new char[kBlockSize];
    m_previewAbility = new char[kBlockSize];
    std::memset(m_previewFormat, 0, kBlockSize);
    std::memset(m_previewAbility, 0, kBlockSize);
    // The bit rate is a computed result, so its box is for display only and stays disabled for the
    // life of the dialog.
    m_comboBitRate->setEnabled(false);
    // Filled once, before the signals are connected; the other lists depend on the blocks and are
    // rebuilt on every show.
    for (const char *name : kQualityNames)
        m_comboQuality->addItem(tr(name));
    connect(m_checkEnable, &QCheckBox::stateChanged, this, &CMultiChannelConfig::onCheckEnabledChanged);
    connect(m_comboCompression, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CMultiChannelConfig::onChangeCurrentIndexCompression);
    connect(m_comboFrameRate, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CMultiChannelConfig::onChangeCurrentIndexFrameRate);
    connect(m_comboQuality, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CMultiChannelConfig::onChangeCurrentIndexQuality);
    connect(m_comboResolution, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CMultiChannelConfig::onChangeCurrentIndexResolution);
}

// Only the two raw blocks need freeing here; the widgets are children of the dialog and Qt deletes
// them.
CMultiChannelConfig::~CMultiChannelConfig()
{
    delete[] m_previewFormat;
    delete[] m_previewAbility;
}

void CMultiChannelConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(20));
    // The text reaches tr() through a variable, so each caller wraps its literal in QT_TR_NOOP to
    // let the translation tools find it.
    auto label = [this](const char *text) { return new QLabel(tr(text), this); };
    auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setFixedSize(scaledPixels(100), scaledPixels(22));
        return box;
    };
    m_checkEnable = new QCheckBox(this);
    m_checkEnable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_checkEnable->setFixedSize(20, 20);
    m_comboCompression = combo("comboBoxCompression");
    m_comboResolution = combo("comboBoxResolution");
    m_comboFrameRate = combo("comboBoxFrameRate");
    m_comboQuality = combo("comboBoxQuality");
    m_comboBitRate = combo("comboBoxBitRate");
    grid->addWidget(label(QT_TR_NOOP("Enable")), 0, 0);
    grid->addWidget(m_checkEnable, 0, 1);
    grid->addWidget(label(QT_TR_NOOP("Compression")), 1, 0);
    grid->addWidget(m_comboCompression, 1, 1, 1, 2);
    grid->addWidget(label(QT_TR_NOOP("Resolution")), 2, 0);
    grid->addWidget(m_comboResolution, 2, 1, 1, 2);
    grid->addWidget(label(QT_TR_NOOP("Frame Rate(FPS)")), 3, 0);
    grid->addWidget(m_comboFrameRate, 3, 1, 1, 2);
    grid->addWidget(label(QT_TR_NOOP("Quality")), 4, 0);
    grid->addWidget(m_comboQuality, 4, 1, 1, 2);
    grid->addWidget(label(QT_TR_NOOP("Bit Rate(Kb/S)")), 5, 0);
    grid->addWidget(m_comboBitRate, 5, 1, 1, 2);
    // The expanding row takes up spare height, which keeps the form rows together and the buttons
    // at the bottom.
    grid->addItem(new QSpacerItem(20, scaledPixels(20), QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : { m_btnOK, m_btnCancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 7, 0, 1, 3);
    connect(m_btnOK, &QPushButton::clicked, this, &CMultiChannelConfig::on_btnOK_clicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &CMultiChannelConfig::on_btnCancel_clicked);
    // Both buttons carry the same object name, so a lookup by name cannot tell them apart; use the
    // members.
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
    adjustSize();
}

// Keeps what showEvent and the estimates need later. It does not refresh a dialog that is already
// visible, so call it before each run whose flags or standard differ.
void CMultiChannelConfig::prepareTables(int standard, bool firstTableFlag, bool secondTableFlag, bool h265xName)
{
    m_standard = standard;
    m_firstTable = firstTableFlag;
    m_secondTable = secondTableFlag;
    m_h265xName = h265xName;
    for (int code = 0; code < EncodeRecord::kCompressionCount; ++code)
        m_compressionNames[code] = QString::fromLatin1(EncodeRecord::compressionName(code, h265xName));
}

int CMultiChannelConfig::field(int offset) const
{
    return EncodeRecord::readInt(m_previewFormat, offset);
}

// Changes only the dialog's own copy of the block, four bytes in little-endian order whatever the
// host.
void CMultiChannelConfig::setField(int offset, int value)
{
    EncodeRecord::writeInt(m_previewFormat, offset, value);
}

// The standard starts at -1, so 30 applies until prepareTables sets it to 0.
int CMultiChannelConfig::fullFrameRate() const
{
    return m_standard != 0 ? 30 : 25;
}

// The first flag wins over the second, and either one overrides the compression. H.265 therefore
// changes the estimate only when both flags are clear.
int CMultiChannelConfig::bitRateTable() const
{
    if (m_firstTable)
        return 2;
    if (m_secondTable)
        return 3;
    return m_h265 ? 1 : 0;
}

// Scales the table rate by frame rate, with a constant 9 added on both sides so that the rate
// falls more slowly than the frame rate. At fps equal to fullRate the factor cancels and the table
// value is returned. Example: table 2, resolution 0, quality 3 gives 768; with interval 2, 15 of
// 25 fps, that is 768 * 39 / 59 = 507.
int CMultiChannelConfig::estimateBitRate(int table, int resolution, int quality, int iInterval, int fps, int fullRate)
{
    // A row or column outside the tables estimates nothing.
    if (table < 0 || table > 3 || resolution < 0 || resolution >= kRows || quality < 1 || quality > kQualities)
        return 0;
    const int rate = kTables[table][resolution][quality - 1];
    const int divisor = iInterval * fullRate + 9;
    if (divisor == 0)
        return 0;
    // Multiplying before dividing matters in integer arithmetic: below the full rate, the fraction
    // alone would truncate to 0.
    return rate * (iInterval * fps + 9) / divisor;
}

// Takes the current resolution and returns two limits: the frame rate it can reach within the
// capacity, and the largest entry that fits at 1 fps. Example, standard 0: D1 has 405504 pixels,
// so a capacity of 2000000 gives a ceiling of 4 fps and raises the bound to UXGA with 1920000.
// Without a positive capacity both arguments stay as passed.
void CMultiChannelConfig::applyCapacity(int &resolution, int &ceiling) const
{
    const int capacity = EncodeRecord::readInt(m_previewAbility, kCapacity);
    if (capacity <= 0)
        return;
    int best = EncodeRecord::resolutionPixels(resolution, m_standard);
    // Nothing fits (or no such resolution): the resolution stays and the
    // frame rates stop at 1.
    if (best <= 0 || best > capacity) {
        ceiling = 1;
        return;
    }
    // The ceiling belongs to the resolution passed in, so it has to be worked out before the loop
    // replaces best.
    ceiling = std::min(capacity / best, fullFrameRate());
    for (int r = 0; r < kRows; ++r) {
        const int pixels = EncodeRecord::resolutionPixels(r, m_standard);
        // The strict comparison keeps the earlier entry when two have the same pixel count.
        if (pixels <= capacity && pixels > best) {
            resolution = r;
            best = pixels;
        }
    }
}

// An entry must pass two tests: its bit is set in the device's mask, and it has no more pixels
// than the bound. The comparison uses pixel counts because the table is not sorted by size.
bool CMultiChannelConfig::offered(int entry, int boundResolution) const
{
    const auto mask = uint32_t(EncodeRecord::readInt(m_previewAbility, kResolutionMask));
    const int bound = EncodeRecord::resolutionPixels(boundResolution, m_standard);
    // A bound outside the table limits nothing; the mask still does.
    const bool fits
        = boundResolution < 0 || boundResolution >= kRows || EncodeRecord::resolutionPixels(entry, m_standard) <= bound;
    return fits && (mask & EncodeRecord::bit(entry)) != 0;
}

void CMultiChannelConfig::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        // Clearing and refilling a combo box emits index changes; without this the handlers would
        // write passing positions into the block.
        m_ready = false;
        // Unchecked as well: the dialog is reused, and a box left checked by
        // an earlier run would store "enabled" for a record that is not.
        m_checkEnable->setChecked(m_previewFormat[kEnabled] != 0);

        m_comboCompression->clear();
        const auto codes = uint32_t(EncodeRecord::readInt(m_previewAbility, kCompressionMask));
        for (int code = 0; code < EncodeRecord::kCompressionCount; ++code) {
            // Codes that are not offered leave gaps, so the code travels as item data. A mask of
            // 0x180 puts code 7 at position 0 and code 8 at position 1.
            if (codes & EncodeRecord::bit(code)) {
                // An empty name means prepareTables has not run yet; the plain name is used then.
                const QString name = m_compressionNames[code].isEmpty()
                    ? QString::fromLatin1(EncodeRecord::compressionName(code, false))
                    : m_compressionNames[code];
                m_comboCompression->addItem(name, code);
            }
        }
        const int compression = field(kCompression);
        // Set by hand because the compression handler is muted here, and onUpdateBitRate below
        // picks its table from it.
        m_h265 = compression == EncodeRecord::kCompressionH265;
        const int found = m_comboCompression->findData(compression);
        m_comboCompression->setCurrentIndex(found >= 0 ? found : 0);

        int ceiling = fullFrameRate();
        const int stored = field(kResolution);
        int bound = stored;
        applyCapacity(bound, ceiling);
        m_comboResolution->clear();
        for (int r = 0; r < kRows; ++r) {
            if (!offered(r, bound))
                continue;
            m_comboResolution->addItem(tr(EncodeRecord::resolutionName(r)));
            if (r == stored)
                m_comboResolution->setCurrentIndex(m_comboResolution->count() - 1);
        }

        m_comboQuality->setCurrentIndex(field(kQuality) - 1);

        m_comboFrameRate->clear();
        for (int f = 1; f <= ceiling; ++f)
            m_comboFrameRate->addItem(QString::number(f));
        const int fps = field(kFrameRate);
        // Position 0 is 1 fps. With a ceiling of 25, a stored 12 selects position 11 and a stored
        // 30 selects the last one, 24.
        m_comboFrameRate->setCurrentIndex(fps < ceiling ? fps - 1 : ceiling - 1);

        m_ready = true;
        // Replaces the stored bit rate with the estimate on every show, even if the user changes
        // nothing.
        onUpdateBitRate();
    }
    CBoxDialog::showEvent(event);
}

// Reads its inputs from the block and not from the boxes, so a handler must store its field before
// calling this. Rebuilding the bit rate box triggers no handler, since its signal is not
// connected.
void CMultiChannelConfig::onUpdateBitRate()
{
    const int rate = estimateBitRate(bitRateTable(), field(kResolution), field(kQuality), field(kIFrameInterval),
        field(kFrameRate), fullFrameRate());
    setField(kBitRate, rate);
    m_comboBitRate->clear();
    m_comboBitRate->addItem(QString::number(rate));
    m_comboBitRate->setCurrentIndex(0);
}

void CMultiChannelConfig::onChangeCurrentIndexCompression(int index)
{
    if (!m_ready)
        return;
    const int code = m_comboCompression->itemData(index).toInt();
    // Must be updated before onUpdateBitRate, which may switch between the general and H.265
    // tables because of it.
    m_h265 = code == EncodeRecord::kCompressionH265;
    setField(kCompression, code);
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexFrameRate(int index)
{
    if (!m_ready)
        return;
    setField(kFrameRate, index + 1);
    onUpdateBitRate();
}

void CMultiChannelConfig::onChangeCurrentIndexQuality(int index)
{
    if (!m_ready)
        return;
    setField(kQuality, index + 1);
    onUpdateBitRate();
}

// The items carry no entry number, so the handler walks the table with the filter used in
// showEvent and takes the offered entry at that position. If entries 0, 3 and 14 are offered,
// index 1 stores 3. A change to the order or filter in one place must be made in the other.
void CMultiChannelConfig::onChangeCurrentIndexResolution(int index)
{
    if (!m_ready || index < 0)
        return;
    int bound = field(kResolution);
    int ceiling = fullFrameRate();
    applyCapacity(bound, ceiling);
    int count = 0;
    for (int r = 0; r < kRows; ++r) {
        if (!offered(r, bound))
            continue;
        if (count++ == index) {
            setField(kResolution, r);
            break;
        }
    }
    onUpdateBitRate();
}

void CMultiChannelConfig::onCheckEnabledChanged(int nState)
{
    const bool enabled = nState == Qt::Checked;
    for (QWidget *child : findChildren<QWidget *>()) {
        // OK and Cancel stay usable so that a switched-off state can be confirmed, and the bit
        // rate box is skipped so that checking the box never makes it editable.
        if (child == m_checkEnable || child == m_comboBitRate || child == m_btnOK || child == m_btnCancel)
            continue;
        child->setEnabled(enabled);
    }
}

// The enabled byte is stored only here, while the combo boxes write their fields as they change.
// After Cancel the block can therefore hold edits, and the dialog's result tells the caller
// whether to use it.
void CMultiChannelConfig::on_btnOK_clicked()
{
    m_previewFormat[kEnabled] = m_checkEnable->isChecked() ? 1 : 0;
    accept();
}

void CMultiChannelConfig::on_btnCancel_clicked()
{
    reject();
}

void CMultiChannelConfig::paintEvent(QPaintEvent *event)
{
    CBoxDialog::paintEvent(event);
}

void CMultiChannelConfig::resizeEvent(QResizeEvent *event)
{
    CBoxDialog::resizeEvent(event);
}
