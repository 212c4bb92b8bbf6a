/*
 * Edits the picture settings of one camera channel in the record m_record. onUpdateConfig fills
 * the widgets from the record, and saveCameraParam, run by OK and Apply, writes them back and
 * passes the record on through the base page. Flags in the record and g_deviceAbility decide which
 * rows and list entries are offered, so the day/night and fisheye lists carry the device's value
 * as item data instead of relying on position. The selectors' slots show or enable the fields that
 * depend on them. The debug row leaves the record alone and sends bytes through CGlobalLogic, with
 * m_book keeping each text until its answer.
 */
#include "CCameraParamConfig.h"

#include "CameraPtzLayout.h"
#include "core/CGlobalLogic.h"
#include "core/CLiveRequestBook.h"
#include "core/VistrelLog.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

using namespace camera_layout;
using namespace RecordFields;

namespace {

// The day/night values in list order: 0 to 2 the plain modes, 3 the motion
// mode, 4 and 5 the warm-light modes, 6 the plate mode.
constexpr int kDayNightValues = 7;

// Values the DNC threshold row belongs to; the others take the adjustment row.
bool usesDncRow(int dayNightValue)
{
    return dayNightValue >= 0 && dayNightValue <= 2;
}

// The number edits' validator: 0 to 100. (A trailing letter once let "50d"
// through, which a save stored as 0.)
const QString kNumberPattern = QStringLiteral("100|[0-9]{1,2}");
// Takes 100, or a decimal with up to two digits before the point and one to three after it, such
// as "80.0" or ".5". The saved range is narrower and is tested in saveCameraParam.
const QString kTimePattern = QStringLiteral("100|([0-9]{0,2}[.][0-9]{1,3})");

// Microseconds from a time edit in milliseconds, as the device counts them.
int microseconds(const QString &text)
{
    // Most decimals have no exact float form and int() cuts downwards, so a product just below a
    // whole number would lose a microsecond. The added tenth of a microsecond prevents this:
    // "0.100" becomes 100.1 and then 100. Text that is no number gives 0.
    const float ms = text.toFloat();
    return int((ms + 0.0001f) * 1000.0f);
}

// An unsigned decimal number; text that is no number gives 0.
int32_t unsignedNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? int32_t(value) : 0;
}

// Signed counterpart, used for the defog level; empty text gives 0 here too.
int32_t signedNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// The order matters: buildForm reads m_dayNightNames, applyScaledSizes needs the finished layout
// and labels, and the slots are connected last so that filling the form does not run them.
CCameraParamConfig::CCameraParamConfig(QWidget *parent)
    : CConfigPageBase(parent)
    , m_book(new CLiveRequestBook(this))
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CCameraParamConfig"));
    // The position in this list is the device's day/night value, so the order is fixed and the
    // length must match kDayNightValues.
    m_dayNightNames = QStringList { tr("Star IR"), tr("Full Color"), tr("BlackAndWhiteMode"), tr("IntellMotionDetect"),
        tr("WarmLight"), tr("IntelligentInfrared"), tr("LicensePlateMode") };
    buildForm();
    applyScaledSizes();
    // Registers m_record with the base page under kConfigId; loading and saving below work on this
    // same memory.
    setConfigBuffer(kConfigId, &m_record, kLength);

    connect(m_ok, &QToolButton::clicked, this, &CCameraParamConfig::onOK);
    connect(m_apply, &QToolButton::clicked, this, &CCameraParamConfig::onApply);
    connect(m_cancel, &QToolButton::clicked, this, &CCameraParamConfig::returnToMainPanel);
    connect(m_dnc, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedDNCT);
    connect(m_aeSensitivity, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedAE);
    connect(m_adjust, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedSP);
    connect(m_ldc, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedLDC);
    connect(m_exposureMode, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexChangedScene);
    connect(m_agc, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexAGC);
    connect(m_wideDynamic, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexWideDynamic);
    connect(m_defog, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexClearFogChanged);
    connect(m_dayNight, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexDayNightModeChanged);
    connect(m_exposureMin, &QLineEdit::textChanged, this, &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(m_exposureMax, &QLineEdit::textChanged, this, &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(m_debugSend, &QToolButton::clicked, this, &CCameraParamConfig::on_btnSend_clicked);
    connect(m_debugSave, &QToolButton::clicked, this, &CCameraParamConfig::on_btnSave_clicked);
    // Replaces the separate names given in buildForm, so from here on these five buttons cannot be
    // told apart by object name.
    for (QToolButton *button : { m_apply, m_ok, m_cancel, m_debugSend, m_debugSave })
        button->setObjectName(QStringLiteral("CommonToolButton"));
}

// The book is a child object and would be deleted with the page, together with texts a pending
// write may still read. It is therefore detached before orphan() is called.
CCameraParamConfig::~CCameraParamConfig()
{
    // Texts still out go with their answers.
    m_book->setParent(nullptr);
    m_book->orphan();
}

// Creates each widget once, with start values that stand until the first onUpdateConfig. The
// nested row layouts do not change parents: the widgets stay direct children of the page, which
// setChildWidgetsEnabled relies on.
void CCameraParamConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CCameraParamConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // The range comes before the value, because setValue clamps to the range in force.
    auto slider = [this](const char *name, int low, int high, int value) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    const QStringList offOn { tr("OFF"), tr("ON") };
    const QStringList levels { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5") };

    // Row 0: exposure.
    m_exposureMode = combo("comboBoxExposureMode", {});
    m_exposureTimeLabel = label(tr("Time"), "labelExposureTime");
    m_exposureMin = edit("lineEditExposureMin");
    m_exposureDash = label(QStringLiteral("--"), "labelExposureDash");
    m_exposureMax = edit("lineEditExposureMax");
    m_exposureUnit = label(tr("ms"), "labelExposureUnit");
    grid->addWidget(label(tr("Exposure Mode"), "labelExposureMode"), 0, 0);
    grid->addWidget(m_exposureMode, 0, 1);
    auto *exposureRow = new QHBoxLayout();
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_exposureTimeLabel, m_exposureMin, m_exposureDash, m_exposureMax, m_exposureUnit })
        exposureRow->addWidget(w);
    exposureRow->addStretch();
    grid->addLayout(exposureRow, 0, 2, 1, 3);

    // Row 1: day/night with its adjustment level or DNC threshold.
    m_dayNight = combo("comboBoxDayNightMode", {});
    // Each entry carries its value as data. Here position and value agree, but fillDayNightList
    // may leave entries out, and then only the data is right.
    for (int value = 0; value < kDayNightValues; ++value)
        m_dayNight->addItem(m_dayNightNames.at(value), value);
    m_adjustLabel = label(tr("Dayandnightadjustment"), "labelDayNightAdjustment");
    m_adjust = slider("horizontalSliderDayNightAdjustment", 1, 5, 3);
    m_adjust->setPageStep(1);
    // The slider slots are not connected yet, so each value label gets its slider's start value by
    // hand, here 3.
    m_adjustValue = label(QStringLiteral("3"), "labelDayNightAdjustmentValue");
    m_dncLabel = label(tr("DNC Threshold"), "labelDncThreshold");
    m_dnc = slider("horizontalSliderDncThreshold", 10, 50, 20);
    m_dncValue = label(QStringLiteral("20"), "labelDncThresholdValue");
    // Matches the first day/night entry, value 0, which belongs to the DNC threshold row.
    for (QWidget *w : std::initializer_list<QWidget *> { m_adjustLabel, m_adjust, m_adjustValue })
        w->hide();
    grid->addWidget(label(tr("Day/Night Mode"), "labelDayNightMode"), 1, 0);
    grid->addWidget(m_dayNight, 1, 1);
    auto *dayNightRow = new QHBoxLayout();
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_adjustLabel, m_adjust, m_adjustValue, m_dncLabel, m_dnc, m_dncValue })
        dayNightRow->addWidget(w);
    dayNightRow->addStretch();
    grid->addLayout(dayNightRow, 1, 2, 1, 3);

    m_scene = combo("comboBoxScene", { tr("Auto"), tr("Indoor"), tr("Outdoor") });
    grid->addWidget(label(tr("Scene Mode"), "labelScene"), 2, 0);
    grid->addWidget(m_scene, 2, 1);

    m_videoStyle = combo("comboBoxVideoProfile", { tr("Style1"), tr("Style2"), tr("Style3") });
    m_slowShutter = combo("comboBoxSlowShutter", { tr("None"), tr("Low"), tr("Middle"), tr("Strong") });
    grid->addWidget(label(tr("Video Profile"), "labelVideoProfile"), 3, 0);
    grid->addWidget(m_videoStyle, 3, 1);
    grid->addWidget(label(tr("Slow shutter"), "labelSlowShutter"), 3, 2);
    grid->addWidget(m_slowShutter, 3, 3);

    m_dayNoise = combo("comboBoxDayNtLevel", levels);
    m_nightNoise = combo("comboBoxNightNtLevel", levels);
    grid->addWidget(label(tr("Day NT Level"), "labelDayNtLevel"), 4, 0);
    grid->addWidget(m_dayNoise, 4, 1);
    grid->addWidget(label(tr("Night NT Level"), "labelNightNtLevel"), 4, 2);
    grid->addWidget(m_nightNoise, 4, 3);

    m_agc = combo("comboBoxAgc", offOn);
    m_agcUpper = edit("lineEditAgcUpper");
    grid->addWidget(label(tr("AGC"), "labelAgc"), 5, 0);
    grid->addWidget(m_agc, 5, 1);
    grid->addWidget(label(tr("Upper"), "labelAgcUpper"), 5, 2);
    grid->addWidget(m_agcUpper, 5, 3);

    m_wideDynamicLabel = label(tr("Wide Dynamic"), "labelWideDynamic");
    m_wideDynamic = combo("comboBoxWideDynamic", offOn);
    m_wideDynamicUpperLabel = label(tr("Upper"), "labelWideDynamicUpper");
    m_wideDynamicUpper = edit("lineEditWideDynamicUpper");
    grid->addWidget(m_wideDynamicLabel, 6, 0);
    grid->addWidget(m_wideDynamic, 6, 1);
    grid->addWidget(m_wideDynamicUpperLabel, 6, 2);
    grid->addWidget(m_wideDynamicUpper, 6, 3);

    m_aeReference = edit("lineEditAeReference");
    grid->addWidget(label(tr("AE Reference"), "labelAeReference"), 7, 0);
    grid->addWidget(m_aeReference, 7, 1);
    grid->addWidget(label(tr("(Default 50)"), "labelAeReferenceDefault"), 7, 2);

    m_aeSensitivity = slider("horizontalSliderAeSensitivity", 1, 10, 5);
    m_aeSensitivityValue = label(QStringLiteral("5"), "labelAeSensitivityValue");
    grid->addWidget(label(tr("AE Sensitivity"), "labelAeSensitivity"), 8, 0);
    grid->addWidget(m_aeSensitivity, 8, 1);
    grid->addWidget(m_aeSensitivityValue, 8, 2);

    m_corridorLabel = label(tr("Mode"), "labelCorridorMode");
    m_corridor = combo(
        "comboBoxCorridorMode", { tr("NormalMode"), tr("CorridorMode1"), tr("Reflection"), tr("CorridorMode2") });
    grid->addWidget(m_corridorLabel, 9, 0);
    grid->addWidget(m_corridor, 9, 1);

    m_irCut = combo("comboBoxIrCut", { tr("SyncSwitch"), tr("AutoSwitch") });
    grid->addWidget(label(tr("IR_CUT"), "labelIrCut"), 10, 0);
    grid->addWidget(m_irCut, 10, 1);

    m_ldcLabel = label(tr("LDC"), "labelLdc");
    m_ldc = slider("horizontalSliderLdc", 0, 99, 0);
    m_ldcValue = label(QStringLiteral("0"), "labelLdcValue");
    grid->addWidget(m_ldcLabel, 11, 0);
    grid->addWidget(m_ldc, 11, 1);
    grid->addWidget(m_ldcValue, 11, 2);

    m_defogLabel = label(tr("Clear Fog"), "labelClearFog");
    m_defog = combo("comboBoxClearFog", offOn);
    // No selection until a read supplies one; a save leaves the defog switch in the record alone
    // while the index is -1.
    m_defog->setCurrentIndex(-1);
    m_defogLevelLabel = label(tr("Level"), "labelClearFogLevel");
    m_defogLevel = edit("lineEditClearFogLevel");
    grid->addWidget(m_defogLabel, 12, 0);
    grid->addWidget(m_defog, 12, 1);
    grid->addWidget(m_defogLevelLabel, 12, 2);
    grid->addWidget(m_defogLevel, 12, 3);

    m_fisheyeViewLabel = label(tr("Fisheye Secene"), "labelFisheyeView");
    // These entries have no data and only stand in until fillFisheyeViews rebuilds the list with
    // the device's view values.
    m_fisheyeView = combo("comboBoxFisheyeView",
        { QStringLiteral("ORIG"), QStringLiteral("R"), QStringLiteral("P360_SEPE"), QStringLiteral("RRRR_R") });
    m_fisheyeMountLabel = label(tr("Fisheye App"), "labelFisheyeMount");
    // The mount value selects by position: 0 is Ceil, 1 Table and 2 Wall.
    m_fisheyeMount = combo("comboBoxFisheyeMount", { tr("Ceil"), tr("Table"), tr("Wall") });
    m_fisheyeMount->setCurrentIndex(0);
    // It only shows how the device is mounted.
    m_fisheyeMount->setEnabled(false);
    grid->addWidget(m_fisheyeViewLabel, 13, 0);
    grid->addWidget(m_fisheyeView, 13, 1);
    grid->addWidget(m_fisheyeMountLabel, 13, 2);
    grid->addWidget(m_fisheyeMount, 13, 3);

    // Rows 14 and 15: the switches.
    m_backlight = combo("comboBoxBacklight", offOn);
    m_mirror = combo("comboBoxMirror", offOn);
    m_antiFlicker = combo("comboBoxAntiFlashing", offOn);
    auto *switches1 = new QHBoxLayout();
    switches1->addWidget(label(tr("Backlight"), "labelBacklight"));
    switches1->addWidget(m_backlight);
    switches1->addWidget(label(tr("Mirror"), "labelMirror"));
    switches1->addWidget(m_mirror);
    switches1->addWidget(label(tr("Anti flashing"), "labelAntiFlashing"));
    switches1->addWidget(m_antiFlicker);
    switches1->addStretch();
    grid->addLayout(switches1, 14, 0, 1, 4);

    m_autoIris = combo("comboBoxAutoIris", offOn);
    m_flip = combo("comboBoxFlip", offOn);
    m_irSwap = combo("comboBoxIrSwap", offOn);
    m_noRedFaceLabel = label(tr("NoRedFaceExposure"), "labelNoRedFaceExposure");
    m_noRedFace = combo("comboBoxNoRedFaceExposure", offOn);
    auto *switches2 = new QHBoxLayout();
    switches2->addWidget(label(tr("Auto Iris"), "labelAutoIris"));
    switches2->addWidget(m_autoIris);
    switches2->addWidget(label(tr("Flip"), "labelFlip"));
    switches2->addWidget(m_flip);
    switches2->addWidget(label(tr("IR Swap"), "labelIrSwap"));
    switches2->addWidget(m_irSwap);
    switches2->addWidget(m_noRedFaceLabel);
    switches2->addWidget(m_noRedFace);
    switches2->addStretch();
    grid->addLayout(switches2, 15, 0, 1, 6);

    // Row 16: the debug row of type-2 devices.
    m_debugLabel = label(tr("BugInformation"), "labelBugInformation");
    m_debugText = edit("lineEditBugInformation");
    m_debugSend = new QToolButton(this);
    m_debugSend->setObjectName(QStringLiteral("btnSend"));
    m_debugSend->setText(tr("Send"));
    m_debugSave = new QToolButton(this);
    m_debugSave->setObjectName(QStringLiteral("btnSave"));
    m_debugSave->setText(tr("Save"));
    grid->addWidget(m_debugLabel, 16, 0);
    grid->addWidget(m_debugText, 16, 1);
    grid->addWidget(m_debugSend, 16, 2);
    grid->addWidget(m_debugSave, 16, 3);
    // Stays hidden until onUpdateConfig finds device type 2.
    for (QWidget *w : std::initializer_list<QWidget *> { m_debugLabel, m_debugText, m_debugSend, m_debugSave })
        w->hide();

    // The expanding row 17 takes spare height, keeping the settings at the top and the buttons at
    // the bottom; column 5 does the same for spare width.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 17, 0);
    grid->setColumnStretch(5, 1);

    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        buttons->addWidget(button);
    grid->addLayout(buttons, 18, 0, 1, 6);

    // Each validator is a child of its edit and goes with it. It restrains typing only: a stored
    // 120 set through setText is still shown.
    for (QLineEdit *number : { m_aeReference, m_agcUpper, m_wideDynamicUpper, m_defogLevel })
        number->setValidator(new QRegularExpressionValidator(QRegularExpression(kNumberPattern), number));
    for (QLineEdit *time : { m_exposureMin, m_exposureMax })
        time->setValidator(new QRegularExpressionValidator(QRegularExpression(kTimePattern), time));
}

// Needs the layout and widgets from buildForm. Fixed sizes keep the columns steady when rows are
// shown or hidden.
void CCameraParamConfig::applyScaledSizes()
{
    auto *grid = static_cast<QGridLayout *>(layout());
    const int margin = scaledPixels(20);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));
    const int h = scaledPixels(22);
    for (QLineEdit *time : { m_exposureMin, m_exposureMax })
        time->setFixedSize(scaledPixels(80), h);
    for (QSlider *s : { m_adjust, m_dnc })
        s->setFixedHeight(h);
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_exposureMode, m_dayNight, m_scene, m_videoStyle, m_slowShutter, m_dayNoise,
            m_nightNoise, m_agc, m_agcUpper, m_wideDynamic, m_wideDynamicUpper, m_aeReference, m_aeSensitivity,
            m_corridor, m_irCut, m_ldc, m_defog, m_defogLevel, m_fisheyeView, m_fisheyeMount, m_debugText })
        w->setFixedSize(scaledPixels(150), h);
    for (QComboBox *c : { m_backlight, m_mirror, m_antiFlicker, m_autoIris, m_flip, m_irSwap, m_noRedFace })
        c->setFixedSize(scaledPixels(50), h);
    // The labels are found by the names given in buildForm and used without a null test, so a name
    // changed there must be changed here as well.
    for (const char *name :
        { "labelBacklight", "labelMirror", "labelAntiFlashing", "labelAutoIris", "labelFlip", "labelIrSwap" })
        findChild<QLabel *>(QLatin1String(name))->setFixedSize(scaledPixels(110), h);
    m_noRedFaceLabel->setFixedSize(scaledPixels(140), h);
    for (QToolButton *b : { m_debugSend, m_debugSave })
        b->setFixedSize(scaledPixels(75), h);
    for (QToolButton *b : { m_apply, m_ok, m_cancel })
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
}

// The flags live in the record, so the answer means something only once a read has filled it.
bool CCameraParamConfig::feature(int index) const
{
    return readFlag(m_record, index);
}

// Cancel is left out so the user can always leave, the overlay keeps its own state, and the
// fisheye mount stays disabled because it only displays. Enabling also reaches edits that their
// selector should keep disabled, so onUpdateConfig sets those again afterwards.
void CCameraParamConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_cancel || child == overlay() || child == m_fisheyeMount)
            continue;
        child->setEnabled(enabled);
    }
}

// Shows one of the two slider groups and hides the other: mode 1 gives the DNC threshold, mode 4
// the adjustment level.
void CCameraParamConfig::showDayNightRow(int value)
{
    const bool dnc = usesDncRow(value);
    for (QWidget *w : std::initializer_list<QWidget *> { m_dncLabel, m_dnc, m_dncValue })
        w->setVisible(dnc);
    for (QWidget *w : std::initializer_list<QWidget *> { m_adjustLabel, m_adjust, m_adjustValue })
        w->setVisible(!dnc);
}

// Builds "Auto" followed by one entry per exposure time of the device. Since the sorted times go
// back into the record, entry n stands for time n - 1 there, and the stored exposure mode is
// simply the list position. Times of 10000 and 40000 are listed as 1/25 and then 1/100.
void CCameraParamConfig::fillExposureList(int channel)
{
    // The list's slot is live here: clearing reports -1 and hides the time edits, adding "Auto"
    // reports 0 and shows them again. The selection at the end settles which state remains.
    m_exposureMode->clear();
    m_exposureMode->addItem(tr("Auto"));
    // The device's count may claim more than the list has room for.
    const int count = std::clamp(readI32(m_record, kExposureCount), 0, kMaxExposureTimes);
    std::vector<uint32_t> times(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        times[size_t(i)] = readU32(m_record, exposureTime(i));
    // Longest time first; the record keeps this order and a save sends it so.
    std::sort(times.begin(), times.end(), std::greater<uint32_t>());
    for (int i = 0; i < count; ++i)
        writeU32(m_record, exposureTime(i), times[size_t(i)]);
    for (uint32_t t : times) {
        // A time of 0 has no reciprocal to show.
        QString text = tr("HandOper");
        // Whole-number division from microseconds to a fraction of a second: 33333 gives 1/30, and
        // 30000 gives 1/33 with the rest dropped.
        if (t != 0)
            text += QStringLiteral("1/") + QString::number(1000000u / t);
        m_exposureMode->addItem(text);
    }
    // A stored mode outside the list shows no selection, and a save then keeps the record's value.
    const int mode = readI32(m_record, basic(channel, kExposureMode));
    m_exposureMode->setCurrentIndex(mode >= 0 && mode < m_exposureMode->count() ? mode : -1);
}

// Offers only the modes the device supports. With ability 216 and the warm-light feature alone,
// the list holds values 4 and 5 at positions 0 and 1, so callers must read the item data. Without
// an ability object the three plain modes are offered and the plate mode is not.
void CCameraParamConfig::fillDayNightList()
{
    m_dayNight->clear();
    auto add = [this](int value) { m_dayNight->addItem(m_dayNightNames.at(value), value); };
    if (!(g_deviceAbility && g_deviceAbility->has(216))) {
        add(0);
        add(1);
        add(2);
    }
    if (feature(kFeatureMotionDayNight))
        add(3);
    if (feature(kFeatureWarmLight)) {
        add(4);
        add(5);
    }
    if (g_deviceAbility && g_deviceAbility->has(178))
        add(6);
}

// The views depend on the mount. "ORIG" has the value 0 for mount 0 but 3 for mount 2, so the text
// does not identify the view. Other mounts leave the list empty, and a save then writes 0.
void CCameraParamConfig::fillFisheyeViews(int mount)
{
    m_fisheyeView->clear();
    if (mount == 0) {
        m_fisheyeView->addItem(QStringLiteral("ORIG"), 0);
        m_fisheyeView->addItem(QStringLiteral("R"), 1);
        m_fisheyeView->addItem(QStringLiteral("P360_SEPE"), 6);
        m_fisheyeView->addItem(QStringLiteral("RRRR_R"), 10);
    } else if (mount == 2) {
        m_fisheyeView->addItem(QStringLiteral("ORIG"), 3);
    }
}

// Ignores answers meant for another page, then fills the widgets from the record and calls the
// base last. The fill also runs after a failed read (nResult 0); the page is simply disabled again
// at the end.
void CCameraParamConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcVistrelDevConfig) << "Update CameraParam Config";

    // No slice for this channel: nothing to show and nothing to send.
    if (nChannel < 0 || nChannel >= kChannels) {
        setChildWidgetsEnabled(false);
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
        return;
    }
    // Comes before the fill, because it enables all edits alike and would undo the finer
    // setEnabled calls further down.
    setChildWidgetsEnabled(nResult != 0);
    const int c = nChannel;
    // Both readers are tied to this answer's channel; basic() and extended() give the offsets of
    // its two sets of fields.
    auto field = [this, c](int offset) { return readI32(m_record, basic(c, offset)); };
    auto extendedField = [this, c](int offset) { return readI32(m_record, extended(c, offset)); };
    // An index a list has no item for shows no selection.
    auto select
        = [](QComboBox *box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); };

    fillExposureList(c);
    select(m_scene, field(kScene));
    const int low = field(kExposureMin);
    const int high = field(kExposureMax);
    // When neither limit is set, the widest range is shown instead of two zeros.
    if (low == 0 && high == 0) {
        m_exposureMin->setText(QStringLiteral("0"));
        m_exposureMax->setText(QStringLiteral("80.0"));
    } else {
        // The minimum has to go in first. Its change runs onLeExposureModeTimeChanged, which may
        // raise the old maximum, and the next line then puts the record's maximum in place. In the
        // other order the old minimum could overwrite the new maximum. Three decimals keep whole
        // microseconds: 33333 is shown as 33.333 and is read back as 33333.
        m_exposureMin->setText(QString::asprintf("%0.3f", low / 1000.0));
        m_exposureMax->setText(QString::asprintf("%0.3f", high / 1000.0));
    }
    select(m_backlight, field(kBacklight));
    select(m_autoIris, field(kAutoIris));

    fillDayNightList();
    const bool debugRow = g_configDeviceType == 2;
    for (QWidget *w : std::initializer_list<QWidget *> { m_debugLabel, m_debugText, m_debugSend, m_debugSave })
        w->setVisible(debugRow);
    const bool warmLight = feature(kFeatureWarmLight);
    for (QWidget *w : std::initializer_list<QWidget *> { m_adjustLabel, m_adjust, m_adjustValue })
        w->setVisible(warmLight);
    if (warmLight) {
        m_adjust->setValue(extendedField(kDayNightLevel));
        m_adjustValue->setText(QString::number(extendedField(kDayNightLevel)));
    }
    const int dayNight = field(kDayNightMode);
    // Decides both slider groups from the stored mode and so overrides the visibility set just
    // above for warm light.
    showDayNightRow(dayNight);
    // Searched by item data, because the positions depend on which modes the device offers.
    for (int i = 0; i < m_dayNight->count(); ++i) {
        if (m_dayNight->itemData(i).toInt() == dayNight) {
            m_dayNight->setCurrentIndex(i);
            break;
        }
    }

    select(m_agc, field(kAgc));
    // The slot runs only when the index changes, and setChildWidgetsEnabled may have enabled the
    // edit in the meantime, so the state is set directly. Only OFF disables it; -1, no selection,
    // does not.
    m_agcUpper->setEnabled(m_agc->currentIndex() != 0);
    m_agcUpper->setText(QString::number(field(kAgcUpper)));
    m_aeReference->setText(QString::number(field(kAeReference)));

    // Loaded even when the row is hidden, since saveCameraParam writes both wide dynamic values
    // without asking for the feature.
    select(m_wideDynamic, extendedField(kWideDynamic));
    m_wideDynamicUpper->setEnabled(m_wideDynamic->currentIndex() != 0);
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_wideDynamicLabel, m_wideDynamic, m_wideDynamicUpperLabel, m_wideDynamicUpper })
        w->setVisible(feature(kFeatureWideDynamic));

    const bool corridor = feature(kFeatureCorridor);
    m_corridorLabel->setVisible(corridor);
    m_corridor->setVisible(corridor);
    if (corridor)
        select(m_corridor, extendedField(kCorridorMode));

    const bool noRedFace = readFlag(m_record, kNoRedFaceSupported);
    m_noRedFaceLabel->setVisible(noRedFace);
    m_noRedFace->setVisible(noRedFace);
    if (noRedFace)
        select(m_noRedFace, extendedField(kNoRedFace));

    const bool ldc = readFlag(m_record, kLdcSupported);
    for (QWidget *w : std::initializer_list<QWidget *> { m_ldcLabel, m_ldc, m_ldcValue })
        w->setVisible(ldc);
    if (ldc) {
        // The limits come from the record and must be set before the level, which is clamped to
        // them: with 0 to 50, a stored 80 becomes 50. The label is set by hand because an
        // unchanged value sends no signal.
        m_ldc->setRange(readI16(m_record, kLdcMin), readI16(m_record, kLdcMax));
        m_ldc->setValue(extendedField(kLdcLevel));
        m_ldcValue->setText(QString::number(m_ldc->value()));
    }

    m_wideDynamicUpper->setText(QString::number(extendedField(kWideDynamicUpper)));
    // Slow shutter is stored as twice its level.
    select(m_slowShutter, field(kSlowShutter) >> 1);
    select(m_irCut, field(kIrCut));
    select(m_dayNoise, field(kDayNoiseLevel));
    select(m_nightNoise, field(kNightNoiseLevel));
    select(m_antiFlicker, field(kAntiFlicker));
    select(m_flip, field(kFlip));
    select(m_mirror, field(kMirror));
    select(m_irSwap, field(kIrSwap));
    select(m_videoStyle, extendedField(kVideoStyle));
    // The slider clamps to 10 to 50 and a save writes the slider, so a stored 5 is shown and later
    // saved as 10. The sensitivity below behaves the same within 1 to 10.
    m_dnc->setValue(field(kDncThreshold));
    m_aeSensitivity->setValue(field(kAeSensitivity));

    const bool defog = feature(kFeatureDefog);
    for (QWidget *w : std::initializer_list<QWidget *> { m_defogLabel, m_defog, m_defogLevelLabel, m_defogLevel })
        w->setVisible(defog);
    if (defog) {
        // The switch is a single byte. Without the cast, a value above 127 could turn negative
        // where char is signed.
        select(m_defog, uint8_t(m_record[defogBlock(c, kDefogSwitch)]));
        m_defogLevel->setEnabled(m_defog->currentIndex() != 0);
        m_defogLevel->setText(QString::number(readI32(m_record, defogBlock(c, kDefogLevel))));
    }

    const bool fisheye = feature(kFeatureFisheye);
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_fisheyeViewLabel, m_fisheyeView, m_fisheyeMountLabel, m_fisheyeMount })
        w->setVisible(fisheye);
    if (fisheye) {
        // The mount comes first because it decides which views the list holds; only then can the
        // stored view be looked up by its data.
        const int mount = readI32(m_record, kFisheyeMount);
        select(m_fisheyeMount, mount);
        fillFisheyeViews(mount);
        const int view = readI32(m_record, kFisheyeView);
        for (int i = 0; i < m_fisheyeView->count(); ++i) {
            if (m_fisheyeView->itemData(i).toInt() == view) {
                m_fisheyeView->setCurrentIndex(i);
                break;
            }
        }
    }

    // The selectors' slots enable their edits; after a failed read only
    // Cancel is usable.
    if (nResult == 0)
        setChildWidgetsEnabled(false);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Copies the widgets into the record and starts the save. False means nothing was sent: the
// channel has no slice, a request is still waiting, or the exposure range was refused, and only
// the last shows a message. True means the save was handed to the base, not that the device has
// accepted it.
bool CCameraParamConfig::saveCameraParam()
{
    const int c = g_configChannel;
    if (c < 0 || c >= kChannels || isWaiting())
        return false;
    auto put = [this, c](int offset, int32_t value) { writeI32(m_record, basic(c, offset), value); };
    auto putExtended = [this, c](int offset, int32_t value) { writeI32(m_record, extended(c, offset), value); };
    // A list without a selection leaves the record's value as read.
    auto putIndex = [&put](int offset, const QComboBox *box) {
        if (box->currentIndex() >= 0)
            put(offset, box->currentIndex());
    };
    auto putExtendedIndex = [&putExtended](int offset, const QComboBox *box) {
        if (box->currentIndex() >= 0)
            putExtended(offset, box->currentIndex());
    };

    putIndex(kScene, m_scene);
    // The range belongs to "Auto" alone; with a fixed time or no selection the record keeps its
    // limits. Both ends are accepted, so "0.1" (100) and "80.0" (80000) pass while "0.099" is
    // refused. At that point only the scene has been written to the record.
    if (m_exposureMode->currentIndex() == 0) {
        const int low = microseconds(m_exposureMin->text());
        const int high = microseconds(m_exposureMax->text());
        if (low < 100 || low > 80000 || high < 100 || high > 80000) {
            showFancyMessage(tr("The exposure time must be more than 0.1 ms and less than 80 ms"));
            return false;
        }
        put(kExposureMin, low);
        put(kExposureMax, high);
    }

    // Takes the value from the item data; a list without a selection saves mode 0.
    const int dayNight = m_dayNight->currentIndex() >= 0 ? m_dayNight->currentData().toInt() : 0;
    put(kDayNightMode, dayNight);
    // Motion mode also raises this channel's entry flag. Other modes leave the flag as it was
    // read.
    if (dayNight == 3)
        writeFlag(m_record, channelEntry(c), true);

    putIndex(kAutoIris, m_autoIris);
    putIndex(kAgc, m_agc);
    // Number edits are written even while disabled, and an empty one is stored as 0.
    put(kAgcUpper, unsignedNumber(m_agcUpper->text()));
    putIndex(kBacklight, m_backlight);
    put(kAeReference, unsignedNumber(m_aeReference->text()));
    putExtendedIndex(kWideDynamic, m_wideDynamic);
    putExtended(kWideDynamicUpper, unsignedNumber(m_wideDynamicUpper->text()));

    if (g_deviceAbility && g_deviceAbility->has(174))
        putExtendedIndex(kCorridorMode, m_corridor);
    if (readFlag(m_record, kNoRedFaceSupported))
        putExtendedIndex(kNoRedFace, m_noRedFace);
    if (readFlag(m_record, kLdcSupported))
        putExtended(kLdcLevel, m_ldc->value());

    // Reverses the halving done on load: Strong, index 3, is stored as 6.
    if (m_slowShutter->currentIndex() >= 0)
        put(kSlowShutter, m_slowShutter->currentIndex() * 2);
    putIndex(kIrCut, m_irCut);
    putIndex(kDayNoiseLevel, m_dayNoise);
    putIndex(kNightNoiseLevel, m_nightNoise);
    put(kDncThreshold, m_dnc->value());
    put(kAeSensitivity, m_aeSensitivity->value());
    putIndex(kAntiFlicker, m_antiFlicker);
    putIndex(kMirror, m_mirror);
    putIndex(kFlip, m_flip);
    putIndex(kIrSwap, m_irSwap);
    putExtendedIndex(kVideoStyle, m_videoStyle);
    // Stores the list position, 0 for "Auto" and n for the nth time in the order fillExposureList
    // left in the record.
    putIndex(kExposureMode, m_exposureMode);

    // Written only with the feature, as it was loaded only then. The level goes out even when the
    // switch has no selection.
    if (feature(kFeatureDefog)) {
        if (m_defog->currentIndex() >= 0)
            writeFlag(m_record, defogBlock(c, kDefogSwitch), m_defog->currentIndex() != 0);
        writeI32(m_record, defogBlock(c, kDefogLevel), signedNumber(m_defogLevel->text()));
    }
    if (feature(kFeatureFisheye))
        writeI32(m_record, kFisheyeView, m_fisheyeView->count() > 0 ? m_fisheyeView->currentData().toInt() : 0);
    // Without the feature the slider was never loaded and still holds an unrelated value, so it
    // must not reach the record.
    if (feature(kFeatureWarmLight))
        putExtended(kDayNightLevel, m_adjust->value());

    // Comes last, since the record has to be complete before the base takes it over.
    CConfigPageBase::onSaveConfig();
    return true;
}

// Runs for the user's moves and for setValue in onUpdateConfig alike, so the label follows both.
// The next three slots do the same for their sliders.
void CCameraParamConfig::onSliderValueChangedDNCT(int value)
{
    m_dncValue->setText(QString::number(value));
}

void CCameraParamConfig::onSliderValueChangedAE(int value)
{
    m_aeSensitivityValue->setText(QString::number(value));
}

void CCameraParamConfig::onSliderValueChangedSP(int value)
{
    m_adjustValue->setText(QString::number(value));
}

void CCameraParamConfig::onSliderValueChangedLDC(int value)
{
    m_ldcValue->setText(QString::number(value));
}

// Serves the exposure mode list. Only "Auto" at index 0 uses a time range; a fixed time, or -1
// after the list is cleared, hides the whole group.
void CCameraParamConfig::onCurrentIndexChangedScene(int index)
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_exposureTimeLabel, m_exposureMin, m_exposureDash, m_exposureMax, m_exposureUnit })
        w->setVisible(index == 0);
}

// Only OFF at index 0 locks the limit. The wide dynamic and defog slots follow the same rule.
void CCameraParamConfig::onCurrentIndexAGC(int index)
{
    m_agcUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexWideDynamic(int index)
{
    m_wideDynamicUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexClearFogChanged(int index)
{
    m_defogLevel->setEnabled(index != 0);
}

// Goes through the item data, as positions vary by device. A cleared list reports -1 and falls
// back to value 0, the DNC threshold row.
void CCameraParamConfig::onCurrentIndexDayNightModeChanged(int index)
{
    showDayNightRow(index >= 0 ? m_dayNight->itemData(index).toInt() : 0);
}

void CCameraParamConfig::onLeExposureModeTimeChanged()
{
    if (m_exposureMin->text().toDouble() > m_exposureMax->text().toDouble())
        m_exposureMax->setText(m_exposureMin->text());
}

void CCameraParamConfig::onApply()
{
    saveCameraParam();
}

// Leaves the page only once the save was accepted for sending, so a refused exposure time can
// still be corrected. It does not wait for the device's answer.
void CCameraParamConfig::onOK()
{
    if (saveCameraParam())
        Q_EMIT returnToMainPanel();
}

// Sends raw bytes outside the record. setDeviceConfig gets the book's copy, because the caller's
// QByteArray may be gone before the device answers. Device, channel -1 and command identify the
// copy, so they must be the same when it is added and when it is taken out.
void CCameraParamConfig::sendDebug(int command, const QByteArray &bytes)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Connects once, at the first send; a connection per send would take out several writes for
    // one answer. With the page as context, the connection ends when the page is destroyed.
    if (!m_listening) {
        // The texts are the library's to read until the device answers.
        m_listening = true;
        connect(facade, &CGlobalLogic::deviceConfigSaved, this, [this](long device, int channel, int cmd, int) {
            // Other commands reported by this signal have no text in the book and are passed over.
            if (cmd == kDebugSendCommand || cmd == kDebugSaveCommand)
                m_book->takeWrite(device, channel, cmd);
        });
    }
    char *copy = m_book->addWrite(g_configLogin, -1, command, bytes.constData(), int(bytes.size()));
    // A result of 0 or below means the request did not start, so no answer will release the copy
    // and it is taken out at once.
    if (facade->setDeviceConfig(g_configLogin, -1, command, copy, int(bytes.size())) <= 0)
        m_book->takeWrite(g_configLogin, -1, command);
}

// Empty text sends nothing. The length is the UTF-8 byte count without a terminator: "ab" goes out
// as 2 bytes, and a letter outside ASCII counts for more than one.
void CCameraParamConfig::on_btnSend_clicked()
{
    const QByteArray text = m_debugText->text().toUtf8();
    if (text.isEmpty())
        return;
    sendDebug(kDebugSendCommand, text);
}

// Sends a fixed text and ignores the edit. The explicit size matters: without it QByteArray would
// stop before the terminator and send 9 bytes.
void CCameraParamConfig::on_btnSave_clicked()
{
    // The nine letters and their terminator.
    sendDebug(kDebugSaveCommand, QByteArray("debugsave", 10));
}
