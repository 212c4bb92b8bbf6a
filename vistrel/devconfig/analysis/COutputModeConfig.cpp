/*
 * Edits a channel's name, title, time, OSD and mask overlays above a captured picture, plus a few
 * settings of the whole device. onUpdateConfig fills the controls from m_record and places the
 * overlay widgets over the picture; onSaveConfig writes controls and widget positions back into
 * it, then calls the base class. The record keeps positions as ratios of 8192 and the screen uses
 * page pixels, so each load and save converts between them. m_channel selects the block in use,
 * and control visibility decides which fields a save touches. The two Setting dialogs write to the
 * record as soon as they are accepted.
 */
#include "COutputModeConfig.h"

#include "CChannelNameSet.h"
#include "COsdInfoDlg.h"
#include "COsdInfoWidget.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "OverlayDotMatrix.h"
#include "OverlayLayout.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "devconfig/kit/ConfigCaptureBook.h"
#include "devconfig/kit/RecordFields.h"
#include "tesralink/TesraLink.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace overlay_layout;
using namespace RecordFields;

namespace {

// Counted in UTF-8 bytes, so 42 ASCII letters or 14 ideographs of three bytes fit.
constexpr int kNameBytes = 42;
constexpr int kRatio = 8192;

// Whole-byte width of an overlay label's text plus one byte of margin.
int labelWidth(const QLabel *label)
{
    // An advance of 61 gives 56 + 8 = 64 and one of 64 gives 72, so the result is always wider
    // than the text.
    return QFontMetrics(label->font()).horizontalAdvance(label->text()) / 8 * 8 + 8;
}

// A stored ratio (x 8192) as pixels of a side; a device's garbage ratio
// stays a representable number.
int ratioToPixels(int size, int32_t ratio)
{
    // On a 550 pixel side a ratio of 4096 gives 275. The clamp works on the double, because
    // converting one outside the range of int is undefined.
    return static_cast<int>(std::clamp(double(size) * ratio / 8192.0, -1e9, 1e9));
}

// A position in pixels from the picture's edge as a ratio x 8192, truncated
// toward zero (in 64 bits: a mask the device placed far off the picture
// must not overflow).
int32_t pixelsToRatio(int offset, int size)
{
    // The size must not be zero; both callers check the picture first. An offset of 275 on 550
    // pixels gives 4096, and -1 gives -14.
    const int64_t ratio = int64_t(offset) * kRatio / size;
    return int32_t(std::clamp<int64_t>(ratio, INT32_MIN, INT32_MAX));
}

// Refuses a backslash or a double quote. Loading and typing share this test, so they agree on
// which names are acceptable.
bool unsupportedName(const QString &text)
{
    return text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('"'));
}

} // namespace

COutputModeConfig::COutputModeConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_COutputModeConfig"));
    setMouseTracking(true);
    buildForm();
    applyScaledSizes();
    // This limit counts UTF-16 units, not bytes, so onChannelNameChanged still has to check the
    // encoded length.
    m_nameEdit->setMaxLength(kNameBytes);
    // The base class gets the address of the pointer, so m_record can change outside this class.
    // Code that runs a nested event loop tests it again afterwards.
    setConfigBuffer(kConfigId, &m_record, kLength, RecordKept::WhileShown);

    connect(m_apply, &QToolButton::clicked, this, &COutputModeConfig::onApply);
    connect(m_ok, &QToolButton::clicked, this, &COutputModeConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &COutputModeConfig::onCancel);
    connect(m_addMask, &QToolButton::clicked, this, &COutputModeConfig::onAddReginMask);
    connect(m_maskBox, &QCheckBox::stateChanged, this, &COutputModeConfig::onReginMaskStateChanged);
    connect(m_channelDisplay, &QCheckBox::stateChanged, this, &COutputModeConfig::onChannelStateChanegd);
    connect(m_osdEnable, &QCheckBox::stateChanged, this, &COutputModeConfig::onOsdStateChanged);
    connect(m_timeDisplay, &QCheckBox::stateChanged, this, &COutputModeConfig::onTimeStateChanged);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &COutputModeConfig::onChannelNameChanged);
    // The signal is looked up by its signature first, since not every parent widget has it and a
    // string-based connect to a missing signal only fails at run time with a warning.
    if (parent && parent->metaObject()->indexOfSignal("deviceChanged(long,int)") >= 0)
        connect(parent, SIGNAL(deviceChanged(long, int)), this, SLOT(onDeviceChanged(long, int)));
    connect(m_namesSetting, &QToolButton::clicked, this, &COutputModeConfig::onChannelNameSetting);
    connect(m_osdSetting, &QToolButton::clicked, this, &COutputModeConfig::onOsdInfoSetting);
}

// Creates the widgets and layouts without scaled sizes. applyScaledSizes finds some of the layouts
// again by the object names given here, so the names must stay in step.
void COutputModeConfig::buildForm()
{
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("CEncodeOverlayConfig"));
    m_container->setWindowTitle(QStringLiteral("CEncodeOverlayConfig"));
    auto *form = new QGridLayout(m_container);
    form->setObjectName(QStringLiteral("formLayout"));

    m_video = new QLabel(tr("Video"), m_container);
    m_video->setObjectName(QStringLiteral("labelVideo"));
    m_video->setFrameShape(QFrame::Box);
    m_video->setFrameShadow(QFrame::Raised);
    m_video->setAlignment(Qt::AlignCenter);
    // The picture keeps its place whatever the page's width: overlays are
    // positioned on it.
    form->addWidget(m_video, 0, 0, 13, 1, Qt::AlignLeft | Qt::AlignTop);

    auto *column = new QGridLayout;
    column->setObjectName(QStringLiteral("controlLayout"));
    form->addLayout(column, 0, 1, 13, 1, Qt::AlignLeft | Qt::AlignTop);
    form->setColumnStretch(2, 1);
    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, m_container);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto check = [this](const QString &text, const char *name) {
        auto *c = new QCheckBox(text, m_container);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto tool = [this](const QString &text, const char *name) {
        auto *b = new QToolButton(m_container);
        b->setText(text);
        // The tool buttons share one object name, so the name that tells them apart goes into a
        // property.
        b->setProperty("formName", QLatin1String(name));
        b->setObjectName(QStringLiteral("CommonToolButton"));
        return b;
    };

    m_channelLabel = label(tr("Channel"), "labelChannel");
    m_channelSelector = new QComboBox(m_container);
    m_channelSelector->setObjectName(QStringLiteral("comboBoxChannel"));
    column->addWidget(m_channelLabel, 0, 0);
    column->addWidget(m_channelSelector, 0, 1);

    m_nameLabel = label(tr("Channel Name"), "labelChannelName");
    m_nameEdit = new QLineEdit(m_container);
    m_nameEdit->setObjectName(QStringLiteral("lineEditChannelName"));
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_nameLabel, 1, 0);
    column->addWidget(m_nameEdit, 1, 1);

    m_namesLabel = label(tr("Channel Name"), "labelChannelNames");
    m_namesSetting = tool(tr("Setting"), "toolButtonNames");
    column->addWidget(m_namesLabel, 2, 0);
    column->addWidget(m_namesSetting, 2, 1);

    m_channelDisplay = check(tr("Channel Display"), "checkBoxChannelDisplay");
    m_timeDisplay = check(tr("Time Display"), "checkBoxTimeDisplay");
    column->addWidget(m_channelDisplay, 3, 0, 1, 2);
    column->addWidget(m_timeDisplay, 4, 0, 1, 2);

    m_transparencyLabel = label(tr("Transparency"), "labelTransparency");
    m_transparency = new QSlider(Qt::Horizontal, m_container);
    m_transparency->setObjectName(QStringLiteral("sliderTransparency"));
    // The slider clamps what setValue gives it, so a save writes a transparency from 128 to 255.
    m_transparency->setRange(128, 255);
    m_transparencyValue = label(QStringLiteral("175"), "labelTransparencyValue");
    column->addWidget(m_transparencyLabel, 5, 0);
    column->addWidget(m_transparency, 5, 1);
    column->addWidget(m_transparencyValue, 5, 2);

    m_recordStatus = check(tr("Record Status"), "checkBoxRecordStatus");
    m_alarmStatus = check(tr("Alarm Status"), "checkBoxAlarmStatus");
    m_antiShake = check(tr("Anti Shake"), "checkBoxAntiShake");
    column->addWidget(m_recordStatus, 6, 0, 1, 2);
    column->addWidget(m_alarmStatus, 7, 0, 1, 2);
    column->addWidget(m_antiShake, 8, 0, 1, 2);

    m_resolutionLabel = label(tr("Resolution"), "labelResolution");
    m_resolution = new QComboBox(m_container);
    m_resolution->setObjectName(QStringLiteral("comboBoxResolution"));
    column->addWidget(m_resolutionLabel, 9, 0);
    column->addWidget(m_resolution, 9, 1);

    auto *maskRow = new QHBoxLayout;
    maskRow->setObjectName(QStringLiteral("maskLayout"));
    m_maskBox = check(tr("Region Mask Overlay"), "checkBoxRegionMask");
    m_addMask = tool(QStringLiteral("+"), "toolButtonAddMask");
    maskRow->addWidget(m_maskBox);
    maskRow->addWidget(m_addMask);
    maskRow->addStretch();
    column->addLayout(maskRow, 10, 0, 1, 2);

    m_osdEnable = check(tr("OSD Enable"), "checkBoxOsdEnable");
    m_osdSetting = tool(tr("Setting"), "toolButtonOsd");
    column->addWidget(m_osdEnable, 11, 0);
    column->addWidget(m_osdSetting, 11, 1);
    column->setRowStretch(12, 1);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("pageLayout"));
    grid->addWidget(m_container, 0, 0, 4, 12);
    m_apply = new QToolButton(this);
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    int at = 9;
    // Apply, OK and Cancel take columns 9, 10 and 11 of row 7, under the right end of the
    // 12-column container.
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        grid->addWidget(button, 7, at++);
    }
    grid->setRowStretch(4, 1);
}

// Needs buildForm to have run: the casts rely on grid layouts being installed, and a layout name
// that is not found would give a null pointer.
void COutputModeConfig::applyScaledSizes()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->setContentsMargins(0, 0, scaledPixels(30), 0);
    grid->setSpacing(scaledPixels(10));
    auto *form = static_cast<QGridLayout *>(m_container->layout());
    form->setContentsMargins(scaledPixels(20), scaledPixels(30), scaledPixels(20), scaledPixels(10));
    auto *column = m_container->findChild<QGridLayout *>(QStringLiteral("controlLayout"));
    column->setHorizontalSpacing(scaledPixels(10));
    column->setVerticalSpacing(scaledPixels(10));
    m_container->findChild<QHBoxLayout *>(QStringLiteral("maskLayout"))->setSpacing(scaledPixels(10));
    // This fixed size is the base for all overlay ratios: at scale 1 the picture is 550 by 500
    // pixels.
    m_video->setFixedSize(scaledPixels(550), scaledPixels(500));
    m_nameLabel->setFixedSize(scaledPixels(100), scaledPixels(22));
    m_nameEdit->setFixedSize(scaledPixels(120), scaledPixels(22));
    m_namesSetting->setFixedSize(scaledPixels(75), scaledPixels(25));
    m_resolution->setMinimumWidth(scaledPixels(140));
    m_resolution->setFixedSize(scaledPixels(140), scaledPixels(22));
    m_addMask->setFixedSize(scaledPixels(25), scaledPixels(25));
    m_osdSetting->setFixedSize(scaledPixels(75), scaledPixels(25));
    m_transparency->setFixedHeight(scaledPixels(25));
    for (QCheckBox *box :
        { m_channelDisplay, m_timeDisplay, m_recordStatus, m_alarmStatus, m_antiShake, m_maskBox, m_osdEnable })
        box->setFixedHeight(scaledPixels(22));
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
}

// The label lies inside m_container while overlays and masks are children of the page, so its
// corner is mapped to page coordinates.
QRect COutputModeConfig::pictureRect() const
{
    return QRect(m_video->mapTo(this, QPoint(0, 0)), m_video->size());
}

// Guards the code that uses m_channel to compute an offset into the record.
bool COutputModeConfig::channelValid() const
{
    return m_channel >= 0 && m_channel < kChannels;
}

// Each count is clamped before the addition, so stray values in the record can neither overflow
// the sum nor go below zero.
int COutputModeConfig::channelCount() const
{
    const int analog = std::clamp(readI32(m_record, kAnalogCount), 0, kChannels);
    const int digital = std::clamp(readI32(m_record, kDigitalCount), 0, kChannels);
    return std::min(analog + digital, kChannels);
}

// Only direct children are visited; disabling m_container disables its controls with it. Cancel is
// skipped, so the page can still be left after a failed read. Overlays and masks are direct
// children too and follow the same state.
void COutputModeConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_cancel || child == overlay())
            continue;
        child->setEnabled(enabled);
    }
}

// Formats the clock stored in the record, not the local time. Order 0 with separator 1 turns year
// 2024, month 3, day 7 into 2024-3-7, without zero padding. An unknown separator, order or format
// leaves its part empty.
QString COutputModeConfig::timeText(const char *record)
{
    const auto n = [record](int offset) { return QString::number(readI32(record, offset)); };
    QString separator;
    switch (readI32(record, kDateSeparator)) {
    case 0:
        separator = QStringLiteral(".");
        break;
    case 1:
        separator = QStringLiteral("-");
        break;
    case 2:
        separator = QStringLiteral("/");
        break;
    default:
        break;
    }
    // The five-argument arg() replaces all markers in one pass, so inserted text is not searched
    // for markers.
    const QString pattern = QStringLiteral("%1%2%3%4%5");
    QString date;
    switch (readI32(record, kDateOrder)) {
    case 0:
        date = pattern.arg(n(kClockYear), separator, n(kClockMonth), separator, n(kClockDay));
        break;
    case 1:
        date = pattern.arg(n(kClockMonth), separator, n(kClockDay), separator, n(kClockYear));
        break;
    case 2:
        date = pattern.arg(n(kClockDay), separator, n(kClockMonth), separator, n(kClockYear));
        break;
    default:
        break;
    }
    QString time;
    const int hour = readI32(record, kClockHour);
    switch (readI32(record, kTimeFormat)) {
    case 0:
        time = QStringLiteral("%1:%2:%3").arg(n(kClockHour), n(kClockMinute), n(kClockSecond));
        break;
    case 1:
        time = QStringLiteral("%1:%2:%3 %4")
                   .arg(QString::number(hour > 12 ? hour - 12 : hour), n(kClockMinute), n(kClockSecond),
                       hour > 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
        break;
    default:
        break;
    }
    return date + QLatin1Char(' ') + time;
}

// Rebuilds the page for one reply. The order matters: the selector and row visibility come first,
// then the layouts are run, and only then are overlays placed, because their positions depend on
// the final picture rectangle and on which rows are shown.
void COutputModeConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    setChildWidgetsEnabled(nResult != 0);
    m_device = lDeviceID;
    // The whole-device selection (-1) falls back to channel 0, so m_channel can still index a
    // block.
    m_channel = nChannel == -1 ? 0 : nChannel;
    m_namesLabel->hide();
    m_namesSetting->hide();

    // Clearing and refilling the selector changes its index. With the slot still connected, each
    // change could request another configuration while this one is loading.
    disconnect(m_channelSelector, &QComboBox::currentIndexChanged, this, &COutputModeConfig::onChannelNoChanged);
    m_selectorDevice = lDeviceID;
    m_channelSelector->clear();
    const int count = channelCount();
    for (int i = 0; i < count; ++i)
        m_channelSelector->addItem(QString::number(i + 1), i);
    // Items show numbers from 1 but carry the channel from 0 as data; ALL carries -1 and appears
    // only when there is a choice.
    if (m_channelSelector->count() > 1)
        m_channelSelector->addItem(tr("ALL"), -1);
    const int found = m_channelSelector->findData(nChannel);
    if (found >= 0)
        m_channelSelector->setCurrentIndex(found);
    connect(m_channelSelector, &QComboBox::currentIndexChanged, this, &COutputModeConfig::onChannelNoChanged);

    // The transparency row is hidden, yet its slider is still loaded below and written back on
    // save.
    for (QWidget *w : std::initializer_list<QWidget *> { m_transparencyLabel, m_transparency, m_transparencyValue })
        w->hide();

    const int analog = std::clamp(readI32(m_record, kAnalogCount), 0, kChannels);
    const bool osdOffered = readFlag(m_record, kOsdOffered);
    const auto setShown = [](std::initializer_list<QWidget *> widgets, bool shown) {
        for (QWidget *w : widgets)
            w->setVisible(shown);
    };
    const std::initializer_list<QWidget *> statusRows { m_recordStatus, m_alarmStatus, m_antiShake };
    // The full-controls flag takes precedence over the channel. Otherwise the whole device gets
    // the status rows and the names dialog, an analog channel its name and overlays, and a digital
    // channel, numbered after the analog ones, its name alone.
    if (readFlag(m_record, kFullControls)) {
        setShown({ m_nameLabel, m_nameEdit, m_channelDisplay, m_timeDisplay, m_maskBox, m_addMask }, true);
        setShown({ m_osdEnable, m_osdSetting }, osdOffered);
        setShown(statusRows, true);
    } else if (nChannel < 0) {
        setShown({ m_nameLabel, m_nameEdit, m_channelDisplay, m_timeDisplay, m_maskBox, m_addMask, m_osdEnable,
                     m_osdSetting },
            false);
        setShown(statusRows, true);
        setShown({ m_namesLabel, m_namesSetting }, true);
    } else if (nChannel < analog) {
        setShown({ m_nameLabel, m_nameEdit, m_channelDisplay, m_timeDisplay, m_maskBox, m_addMask }, true);
        setShown({ m_osdEnable, m_osdSetting }, osdOffered);
        setShown(statusRows, false);
    } else if (nChannel < count) {
        setShown({ m_nameLabel, m_nameEdit }, true);
        setShown({ m_channelDisplay, m_timeDisplay, m_maskBox, m_addMask, m_osdEnable, m_osdSetting }, false);
        setShown(statusRows, false);
    }

    // The rows just shown or hidden move the picture only once the layouts
    // run; the overlays are placed on where it will be.
    m_container->layout()->activate();
    layout()->activate();

    if (channelValid()) {
        // isHidden() tells whether this control itself was hidden. isVisible() would also be false
        // while the page is not on screen, and the fields would then be skipped.
        if (!m_nameEdit->isHidden()) {
            const QByteArray own = RecordText::bytes(m_record + nameSlot(m_channel), kNameSize);
            const QString ownText = QString::fromUtf8(own);
            // A stored name the check refuses is still this channel's own:
            // it stays the accepted one (cut to the edit's 42 bytes), so the
            // edit never takes over another channel's name.
            if (unsupportedName(ownText) || own.size() > kNameBytes)
                m_acceptedName = QString::fromUtf8(RecordText::cutUtf8(own, kNameBytes));
            // A changed text runs onChannelNameChanged before this call returns; a refused name is
            // replaced there by m_acceptedName, which is why that was set first.
            m_nameEdit->setText(ownText);
        }
        const int block = channelBlock(m_channel);
        if (!m_channelDisplay->isHidden()) {
            // The box is set before placeOverlay, which takes the overlay's visibility from it.
            // The explicit call is needed since an unchanged box raises no signal, although the
            // channel and so the position may differ.
            m_channelDisplay->setChecked(readFlag(m_record, block + kTitleEntry + kEntryEnable));
            placeOverlay(0);
        } else if (m_title) {
            m_title->hide();
        }
        if (!m_osdEnable->isHidden()) {
            m_osdEnable->setChecked(readFlag(m_record, osdBlock(m_channel) + kOsdEnable));
            placeOverlay(2);
        } else if (m_osd) {
            m_osd->hide();
        }
        if (!m_timeDisplay->isHidden()) {
            m_timeDisplay->setChecked(readFlag(m_record, block + kTimeEntry + kEntryEnable));
            placeOverlay(1);
        } else if (m_time) {
            m_time->hide();
        }
    }

    const int transparency = readI32(m_record, kTransparency);
    m_transparency->setValue(transparency);
    m_transparencyValue->setText(QStringLiteral("%1").arg(transparency));
    m_recordStatus->setChecked(readFlag(m_record, kRecordStatus));
    m_alarmStatus->setChecked(readFlag(m_record, kAlarmStatus));
    m_antiShake->setChecked(readFlag(m_record, kAntiShake));

    // The list is offered only for the whole device. The count is clamped to the number of slots
    // the loop may read.
    const int resolutions = std::clamp(readI32(m_record, kResolutionCount), 0, kMaxResolutions);
    if (resolutions > 0 && nChannel == -1) {
        const QString current = QStringLiteral("%1*%2").arg(QString::number(readI32(m_record, kResolutionFirst)),
            QString::number(readI32(m_record, kResolutionSecond)));
        m_resolution->clear();
        for (int k = 0; k < resolutions; ++k) {
            const QString name = RecordText::text(m_record + kResolutions + kResolutionSize * k, kResolutionSize);
            m_resolution->addItem(name);
            // A stored 704 and 576 form 704*576, which selects an entry with that text or a
            // leading part of it. If several match, the last one stays selected; if none does, the
            // combo box keeps its first entry.
            if (current.startsWith(name))
                m_resolution->setCurrentIndex(k);
        }
        m_resolution->show();
        m_resolutionLabel->show();
    } else {
        m_resolution->hide();
        m_resolutionLabel->hide();
    }

    if (!m_addMask->isHidden() && channelValid()) {
        bool any = false;
        for (int i = 0; i < kMaskEntries; ++i)
            any = any || readFlag(m_record, maskEntry(m_channel, i) + kEntryEnable);
        // The box has no field of its own: it is checked when at least one mask entry is enabled.
        // Masks are placed after it, because unchecking hides them through the slot.
        m_maskBox->setChecked(any);
        m_addMask->setEnabled(m_maskBox->isChecked());
        placeMasks();
    } else {
        for (CRegionalCoverageWidget *mask : m_masks) {
            if (mask)
                mask->hide();
        }
    }

    // Overlays and masks made by this load follow the read's result too.
    if (nResult == 0)
        setChildWidgetsEnabled(false);
    // This code runs on every load, and UniqueConnection keeps a single connection. On the first
    // load the slider was set before it existed, so the value text is set directly above.
    connect(
        m_transparency, &QSlider::valueChanged, this, &COutputModeConfig::onSliderValueChanged, Qt::UniqueConnection);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Kind 0 is the title, 1 the time and any other value the OSD lines. The functions that take a
// kind share this numbering.
QCheckBox *COutputModeConfig::overlayBox(int kind) const
{
    return kind == 0 ? m_channelDisplay : kind == 1 ? m_timeDisplay : m_osdEnable;
}

// Overlays are created on first need and then reused for later channels. The page is their parent
// and deletes them.
void COutputModeConfig::ensureOverlay(int kind)
{
    if (kind == 0 && !m_title)
        m_title = new COverplayOSDWidget(this, 0);
    else if (kind == 1 && !m_time)
        m_time = new COverplayOSDWidget(this, 1);
    else if (kind == 2 && !m_osd)
        m_osd = new COsdInfoWidget(this);
}

// Puts one overlay where the record says, moved back inside the picture when it would stick out on
// the right or at the bottom. It reads the check box for visibility, so that has to be set first.
void COutputModeConfig::placeOverlay(int kind)
{
    if (!channelValid())
        return;
    ensureOverlay(kind);
    const QRect r = pictureRect();
    const float s = CMainIni::getScale();
    const int block = channelBlock(m_channel);
    const char *osd = m_record + osdBlock(m_channel);
    QString text;
    int w = 0;
    int ratioX = 0;
    int ratioY = 0;
    if (kind == 0 || kind == 1) {
        COverplayOSDWidget *widget = kind == 0 ? m_title : m_time;
        text = kind == 0 ? RecordText::text(m_record + block + kTitleText, kTitleTextSize) : timeText(m_record);
        widget->setText(text);
        // The width is measured from the label, so the text must already be set.
        w = labelWidth(widget->label());
        const int entry = block + (kind == 0 ? kTitleEntry : kTimeEntry);
        ratioX = readI32(m_record, entry + kEntryLeft);
        ratioY = readI32(m_record, entry + kEntryTop);
    } else {
        int longest = 0;
        for (int j = 0; j < kOsdLineCount; ++j)
            longest = std::max(longest, int(RecordText::bytes(osd + osdLine(j), kOsdLineSize).size()));
        // An estimate of 8 pixels for each byte of the longest line, used only to limit x; the
        // real width is measured further down.
        w = 8 * longest;
        ratioX = readI32(m_record, osdBlock(m_channel) + kOsdLeft);
        ratioY = readI32(m_record, osdBlock(m_channel) + kOsdTop);
    }
    int x = ratioToPixels(r.width(), ratioX);
    int y = ratioToPixels(r.height(), ratioY);
    const float rows = kind == 2 ? 96 : 24;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // With a 550 pixel picture and a 120 pixel text, a ratio of 8192 gives x = 550, which is
    // pulled back to 430.
    if (x > r.width() - w)
        x = r.width() - w;
    if (y > r.height() - rows * s)
        y = static_cast<int>(r.height() - rows * s);

    QWidget *widget = kind == 0 ? static_cast<QWidget *>(m_title) : kind == 1 ? static_cast<QWidget *>(m_time) : m_osd;
    widget->move(r.x() + x, r.y() + y);
    if (kind != 2) {
        auto *line = static_cast<COverplayOSDWidget *>(widget);
        line->resize(w, scaledPixels(24));
        line->setBoundsAndText(r.x(), r.y(), r.width(), r.height(), text);
    } else {
        // The first call chooses the label text that the resize measures. The second sets the drag
        // area and anchor again once the widget has its final size.
        m_osd->setOsdLines(r.x(), r.y(), r.width(), r.height(), kOsdLineCount, osd);
        m_osd->resize(labelWidth(m_osd->label()), scaledPixels(96));
        m_osd->setOsdLines(r.x(), r.y(), r.width(), r.height(), kOsdLineCount, osd);
    }
    widget->setVisible(overlayBox(kind)->isChecked());
    widget->raise();
}

// Creates missing mask widgets and places those whose entry is enabled. The disabled ones are
// created too but stay hidden, which makes them available to onAddReginMask.
void COutputModeConfig::placeMasks()
{
    if (!channelValid())
        return;
    const QRect r = pictureRect();
    for (int i = 0; i < kMaskEntries; ++i) {
        if (!m_masks[size_t(i)])
            m_masks[size_t(i)] = new CRegionalCoverageWidget(r, this, true);
        CRegionalCoverageWidget *mask = m_masks[size_t(i)];
        // The picture can have moved since the widget was created, so the drag limits are renewed
        // on each placement.
        mask->setBounds(r);
        const int entry = maskEntry(m_channel, i);
        if (!readFlag(m_record, entry + kEntryEnable)) {
            mask->hide();
            continue;
        }
        const auto at
            = [this, entry](int field, int size) { return ratioToPixels(size, readI32(m_record, entry + field)); };
        // A mask entry holds its edges, not a size. Ratios 2048 and 4096 on 550 pixels give left
        // 137 and right 275, so the mask is 138 pixels wide.
        const int left = at(kEntryLeft, r.width());
        const int top = at(kEntryTop, r.height());
        const int right = at(kEntryRight, r.width());
        const int bottom = at(kEntryBottom, r.height());
        // A mask stays inside the picture, as the operator's drags keep it;
        // only a device's stray ratios reach past it.
        QRect g = QRect(r.x() + left, r.y() + top, right - left, bottom - top).intersected(r);
        // An enabled entry with no area left inside the picture still gets a small mask in the top
        // left corner, so the operator has something to see and move.
        if (g.isEmpty())
            g = QRect(r.topLeft(), QSize(25, 25));
        mask->setGeometry(g);
        mask->show();
        mask->raise();
    }
}

// Writes the overlay's position to the record. An unchecked overlay is skipped, so the position
// stored for it survives while it is off.
void COutputModeConfig::saveOverlayPosition(int kind)
{
    if (!channelValid() || !overlayBox(kind)->isChecked())
        return;
    // Keeps pixelsToRatio from dividing by zero.
    const QRect r = pictureRect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPoint p;
    if (kind == 0 && m_title)
        p = m_title->anchor();
    else if (kind == 1 && m_time)
        p = m_time->anchor();
    else if (kind == 2 && m_osd)
        p = m_osd->anchor();
    else
        return;
    // The anchor is in page coordinates, so the picture's corner is taken off first. An anchor at
    // 160 with the picture at 20 leaves 140, and 140 * 8192 / 550 gives 2085.
    const int32_t x = pixelsToRatio(p.x() - r.x(), r.width());
    const int32_t y = pixelsToRatio(p.y() - r.y(), r.height());
    if (kind == 2) {
        writeI32(m_record, osdBlock(m_channel) + kOsdLeft, x);
        writeI32(m_record, osdBlock(m_channel) + kOsdTop, y);
    } else {
        const int entry = channelBlock(m_channel) + (kind == 0 ? kTitleEntry : kTimeEntry);
        writeI32(m_record, entry + kEntryLeft, x);
        writeI32(m_record, entry + kEntryTop, y);
    }
}

// Stores the masks as they stand on screen. Entries whose widget was never created are left alone.
void COutputModeConfig::saveMasks()
{
    const QRect r = pictureRect();
    if (!channelValid() || r.width() <= 0 || r.height() <= 0)
        return;
    for (int i = 0; i < kMaskEntries; ++i) {
        CRegionalCoverageWidget *mask = m_masks[size_t(i)];
        if (!mask)
            continue;
        const int entry = maskEntry(m_channel, i);
        // A hidden mask only loses its enable flag; the edges in the record stay as they were.
        if (mask->isHidden()) {
            writeFlag(m_record, entry + kEntryEnable, false);
            continue;
        }
        writeFlag(m_record, entry + kEntryEnable, true);
        const QRect g = mask->geometry();
        writeI32(m_record, entry + kEntryLeft, pixelsToRatio(g.x() - r.x(), r.width()));
        writeI32(m_record, entry + kEntryTop, pixelsToRatio(g.y() - r.y(), r.height()));
        // Left offset plus width gives the edge just past the mask, matching the right minus left
        // used in placeMasks. QRect::right() would be one pixel less.
        writeI32(m_record, entry + kEntryRight, pixelsToRatio(g.x() - r.x() + g.width(), r.width()));
        writeI32(m_record, entry + kEntryBottom, pixelsToRatio(g.y() - r.y() + g.height(), r.height()));
    }
}

// Renders the title overlay's current text into the title matrix. Without a title widget the
// matrix already in the record stays.
void COutputModeConfig::rasteriseTitle()
{
    if (!m_title)
        return;
    overlay_matrix::store(m_record, kTitleMatrix, kMatrixRoom, overlay_matrix::render({ m_title->text() }));
}

// The lines come from the record rather than the widget, so edits accepted in the OSD dialog are
// included.
void COutputModeConfig::rasteriseOsdLines()
{
    if (!channelValid())
        return;
    QStringList lines;
    for (int j = 0; j < kOsdLineCount; ++j)
        lines << RecordText::text(m_record + osdBlock(m_channel) + osdLine(j), kOsdLineSize);
    overlay_matrix::store(m_record, kOsdMatrix, kMatrixRoom, overlay_matrix::render(lines));
}

// Collects the page into the record and then lets the base class save it. While a request is
// pending nothing is written. Controls that are hidden for this channel are skipped, so their
// fields keep the values that were read.
void COutputModeConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    if (channelValid()) {
        const int block = channelBlock(m_channel);
        if (!m_nameEdit->isHidden()) {
            rasteriseTitle();
            const QByteArray name = RecordText::cutUtf8(m_nameEdit->text().toUtf8(), kNameBytes);
            RecordText::copy(m_record + nameSlot(m_channel), kNameSize, name);
        }
        if (!m_channelDisplay->isHidden()) {
            writeFlag(m_record, block + kTitleEntry + kEntryEnable, m_channelDisplay->isChecked());
            saveOverlayPosition(0);
        }
        if (!m_timeDisplay->isHidden()) {
            writeFlag(m_record, block + kTimeEntry + kEntryEnable, m_timeDisplay->isChecked());
            saveOverlayPosition(1);
        }
        if (!m_osdEnable->isHidden()) {
            writeI32(m_record, kOsdMode, 4);
            const bool on = m_osdEnable->isChecked();
            // Both the enable and the switch field follow the one check box, so they cannot
            // disagree after a save.
            writeFlag(m_record, osdBlock(m_channel) + kOsdEnable, on);
            writeFlag(m_record, osdBlock(m_channel) + kOsdSwitch, on);
            saveOverlayPosition(2);
            rasteriseOsdLines();
        }
    }
    // These four fields lie outside any channel block and are written whatever channel is
    // selected.
    writeI32(m_record, kTransparency, m_transparency->value());
    writeFlag(m_record, kRecordStatus, m_recordStatus->isChecked());
    writeFlag(m_record, kAlarmStatus, m_alarmStatus->isChecked());
    writeFlag(m_record, kAntiShake, m_antiShake->isChecked());
    if (!m_resolution->isHidden()) {
        const QString text = m_resolution->currentText();
        // 704*576 is split into 704 and 576. A text without a star goes whole into both numbers,
        // and toInt() gives 0 for a part that is not a number.
        const int star = text.indexOf(QLatin1Char('*'));
        const int first = (star < 0 ? text : text.left(star)).toInt();
        const int second = (star < 0 ? text : text.mid(star + 1)).toInt();
        writeI32(m_record, kResolutionFirst, first);
        writeI32(m_record, kResolutionSecond, second);
    }
    if (!m_addMask->isHidden() && channelValid()) {
        saveMasks();
        // With the box off every entry is disabled, including those that saveMasks skipped for
        // want of a widget. This has to follow saveMasks, which writes the same flags.
        if (!m_maskBox->isChecked()) {
            for (int i = 0; i < kMaskEntries; ++i)
                writeFlag(m_record, maskEntry(m_channel, i) + kEntryEnable, false);
        }
    }
    // Comes last, so the base class works on a completely updated record.
    CConfigPageBase::onSaveConfig();
}

void COutputModeConfig::onSliderValueChanged(int value)
{
    m_transparencyValue->setText(QStringLiteral("%1").arg(value));
}

// Shows the first hidden mask with whatever geometry the widget last had. Nothing happens when all
// are on show or none has been created yet.
void COutputModeConfig::onAddReginMask()
{
    for (CRegionalCoverageWidget *mask : m_masks) {
        if (mask && mask->isHidden()) {
            mask->show();
            mask->raise();
            return;
        }
    }
}

// A picture that arrives after the page was hidden is ignored. The image must be read before its
// file is removed.
void COutputModeConfig::onUpdateCapturePic(QString path)
{
    if (!isVisible())
        return;
    const QImage image(path);
    // The page's own capture is a background, not the operator's picture:
    // held in memory, its file leaves the capture folder.
    ConfigCaptureBook::removeOwnCapture(path);
    // An unreadable file clears the old picture instead of leaving one that may belong to another
    // channel.
    if (image.isNull()) {
        m_video->setPixmap(QPixmap());
        return;
    }
    // The image is stretched to the full label, so each axis maps to the ratios on its own.
    m_video->setPixmap(
        QPixmap::fromImage(image.scaled(m_video->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Unchecking hides all masks; checking only enables the add button and does not bring them back.
void COutputModeConfig::onReginMaskStateChanged(int state)
{
    m_addMask->setEnabled(state != 0);
    if (state == 0) {
        for (CRegionalCoverageWidget *mask : m_masks) {
            if (mask)
                mask->hide();
        }
    }
}

// The box can change before placeOverlay has created the title, for example during the first load,
// so it is created here if needed.
void COutputModeConfig::onChannelStateChanegd(int state)
{
    ensureOverlay(0);
    m_title->setVisible(state != 0);
}

void COutputModeConfig::onTimeStateChanged(int state)
{
    ensureOverlay(1);
    m_time->setVisible(state != 0);
}

void COutputModeConfig::onOsdStateChanged(int state)
{
    ensureOverlay(2);
    m_osd->setVisible(state != 0);
}

// Needs an existing m_title. The text is set before the width is measured, and the drag area is
// passed again after the size changes.
void COutputModeConfig::resizeTitleTo(const QString &text)
{
    m_title->setText(text);
    m_title->resize(labelWidth(m_title->label()), scaledPixels(24));
    const QRect r = pictureRect();
    m_title->setBoundsAndText(r.x(), r.y(), r.width(), r.height(), text);
}

// Accepts or rolls back each change of the name. m_acceptedName holds the last good text, and a
// refused change returns the edit to it.
void COutputModeConfig::onChannelNameChanged(const QString &text)
{
    const auto restore = [this] {
        // Without the blocker, restoring the text would run this function again.
        const QSignalBlocker blocker(m_nameEdit);
        m_nameEdit->setText(m_acceptedName);
    };
    if (unsupportedName(text)) {
        showFancyMessage(tr("Unsupported character"));
        restore();
        return;
    }
    // The edit allows 42 characters, but 15 ideographs already take 45 bytes and are refused.
    if (text.toUtf8().size() > kNameBytes) {
        restore();
        return;
    }
    if (text != m_acceptedName) {
        m_acceptedName = text;
        if (m_title)
            resizeTitleTo(text);
    }
}

// Follows the device the parent has switched to. A negative channel, meaning the whole device,
// becomes 0 as in onUpdateConfig.
void COutputModeConfig::onDeviceChanged(long device, int channel)
{
    m_device = device;
    m_channel = channel < 0 ? 0 : channel;
    Tesra_DeviceInfo info {};
    // If the device is unknown, the mask controls and m_deviceType keep their previous state.
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) < 0)
        return;
    m_maskBox->setVisible(info.AnalogChan > 0);
    m_addMask->setVisible(info.AnalogChan > 0);
    m_deviceType = info.DeviceType;
}

void COutputModeConfig::onChannelNameSetting()
{
    const int analog = std::clamp(readI32(m_record, kAnalogCount), 0, kChannels);
    const int digital = std::clamp(readI32(m_record, kDigitalCount), 0, kChannels);
    const int count = channelCount();
    auto *dialog = new CChannelNameSet(nullptr);
    dialog->setChannelNames(
        m_record + kNames, m_record + kNamesRegion1, m_record + kNamesRegion2, count, analog, digital);
    // Chooses the divisor for the dialog's height. With k = 2, six names add 6 / 2 * 35 = 105
    // pixels to the scaled 100.
    const int k = count == kChannels ? 4 : 2;
    const float s = CMainIni::getScale();
    dialog->resize(scaledPixels(550), static_cast<int>(100 * s + (count / k) * 35));
    // The page may have been hidden, and its record let go, meanwhile.
    if (dialog->exec() == QDialog::Accepted && m_record)
        dialog->getChannelNames(m_record + kNames);
    delete dialog;
}

// Edits the OSD lines directly in the record and then redraws the overlay from it. The picture
// rendering of the lines is renewed only in onSaveConfig.
void COutputModeConfig::onOsdInfoSetting()
{
    if (!channelValid())
        return;
    COsdInfoDlg dialog;
    // The dialog adds the channel's offset itself, so it gets the start of all blocks; passing
    // this channel's own block would count the offset twice.
    dialog.setOsdLines(kOsdLineCount, m_channel, m_record + kOsdBlocks);
    if (dialog.exec() == QDialog::Accepted && m_record) {
        dialog.getOsdLines(m_record + kOsdBlocks);
        placeOverlay(2);
    }
}

void COutputModeConfig::onCancel()
{
    Q_EMIT returnToMainPanel();
}

void COutputModeConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void COutputModeConfig::onApply()
{
    onSaveConfig();
}

// Requests the configuration of the selected channel. Changes on the page that were not applied
// are not saved here.
void COutputModeConfig::onChannelNoChanged(int nIndex)
{
    // The index is -1 when the selector is empty, and then there is no item data to send.
    if (nIndex < 0 || m_selectorDevice <= 0 || !isVisible())
        return;
    Q_EMIT updateConfigByChannelChanged(m_selectorDevice, m_channelSelector->itemData(nIndex).toInt());
}

// Asks for a new capture each time the page is shown.
void COutputModeConfig::showEvent(QShowEvent *event)
{
    Q_EMIT capture();
    CConfigPageBase::showEvent(event);
}

// Drops the picture, so the next show does not start with an outdated one while the new capture is
// on its way.
void COutputModeConfig::hideEvent(QHideEvent *event)
{
    m_video->setPixmap(QPixmap());
    CConfigPageBase::hideEvent(event);
}

void COutputModeConfig::mouseMoveEvent(QMouseEvent *event)
{
    CConfigPageBase::mouseMoveEvent(event);
}
