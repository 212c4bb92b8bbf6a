/*
 * Edits the parking detection entry of the current channel inside a record that holds the entries
 * of 64 channels. onUpdateConfig fills the form and the area dialog from that entry, and
 * onSaveConfig merges the dialog's values and the form's values back into it before the base class
 * saves. Drawing the area takes two steps: onAreaSet asks for a picture with catchPicture, and
 * onUpdateCapturePic opens the dialog once the path of the picture arrives. Each of these paths
 * finds its entry through entry(), which gives null for a channel the record has no place for.
 */
#include "CCarParkingConfig.h"

#include "CDistrictSetDisplay.h"
#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <cstddef>

// The buffer is read directly as this struct. 9216 bytes over 64 entries makes 144 bytes per
// entry, so one extra field in an entry would shift every channel after the first.
static_assert(sizeof(Tesra_ParkingDetectConfig) == CCarParkingConfig::kLength, "the parking record is 9216 bytes");
static_assert(sizeof(Tesra_ParkingDetectEntry) * CCarParkingConfig::kEntries == CCarParkingConfig::kLength,
    "the parking record holds 64 entries");
// The size checks alone would miss two fields of equal size changing places, so the offsets of the
// fields edited here are pinned as well.
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.CityIndex) == 4, "city at entry offset 4");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.ProvinceIndex) == 8, "province at entry offset 8");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.MaxPlate) == 128, "max plate at entry offset 128");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.MinPlate) == 132, "min plate at entry offset 132");

namespace {

// Plate province prefixes by ProvinceIndex; 0 is the whole country.
const char *const kProvinces[]
    = { "全国", "京", "津", "沪", "渝", "琼", "皖", "粤", "冀", "豫", "云", "辽", "黑", "湘", "鲁", "新", "苏", "浙",
          "赣", "鄂", "桂", "甘", "晋", "蒙", "陕", "吉", "闽", "贵", "青", "藏", "川", "宁", "警", "港", "澳", "学" };
// Valid indexes run from 0 to 35. The position in the table is what the record stores, so
// reordering the entries would change the meaning of saved settings.
static_assert(sizeof(kProvinces) / sizeof(kProvinces[0]) == 36, "36 provinces");

} // namespace

// The order of the table is kept, so an item's position in the combo box equals its ProvinceIndex.
QStringList CCarParkingConfig::provinces()
{
    QStringList texts;
    for (const char *p : kProvinces)
        texts << QString::fromUtf8(p);
    return texts;
}

// buildForm has to come first, since the combo boxes and buttons used below are created there.
CCarParkingConfig::CCarParkingConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfig_PARKING_LOT_DETECT"));
    buildForm();
    setConfigBuffer(kConfigId, &m_record, kLength);
    // The dialog gets no parent here, so the unique_ptr is its owner and no Qt parent deletes it a
    // second time.
    m_dialog = std::make_unique<CDistrictSetDisplay>();

    // The item's position is the stored CityIndex: A is 0 and Z is 25.
    for (char c = 'A'; c <= 'Z'; ++c)
        m_city->addItem(QString(QLatin1Char(c)));
    m_province->addItems(provinces());

    connect(m_enable, &QCheckBox::stateChanged, this, &CCarParkingConfig::onCheckEnabledChanged);
    connect(m_ok, &QPushButton::clicked, this, &CCarParkingConfig::onOK);
    connect(m_cancel, &QPushButton::clicked, this, &CCarParkingConfig::returnToMainPanel);
    connect(m_apply, &QPushButton::clicked, this, &CCarParkingConfig::onApply);
    connect(m_set, &QPushButton::clicked, this, &CCarParkingConfig::onAreaSet);
}

// Defined here, where CDistrictSetDisplay is a complete type, as unique_ptr needs that to delete
// m_dialog.
CCarParkingConfig::~CCarParkingConfig() = default;

void CCarParkingConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setFixedHeight(scaledPixels(22));
        return l;
    };
    auto button = [this](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setMinimumWidth(scaledPixels(75));
        b->setFixedHeight(scaledPixels(25));
        return b;
    };

    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_enable, 0, 0);
    m_set = button(tr("Drawing  parking  recognition area"));
    // Replaces the minimum of 75 set by the helper with one taken from the text, so a longer
    // translation still fits with some margin.
    m_set->setMinimumWidth(m_set->sizeHint().width() + scaledPixels(16));
    grid->addWidget(m_set, 0, 2, 1, 3, Qt::AlignLeft);

    grid->addWidget(label(tr("Province"), "label"), 1, 0);
    m_province = new QComboBox(this);
    m_province->setObjectName(QStringLiteral("comboBoxProvince"));
    m_province->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_province, 1, 1);
    grid->addWidget(label(tr("City"), "label_2"), 1, 2);
    m_city = new QComboBox(this);
    m_city->setObjectName(QStringLiteral("comboBoxCity"));
    m_city->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_city, 1, 3);

    grid->addWidget(label(tr("Max license plate"), "label_3"), 2, 0);
    m_max = new QLineEdit(this);
    m_max->setObjectName(QStringLiteral("lineEditMax"));
    m_max->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_max, 2, 1);
    grid->addWidget(label(tr("Min license plate"), "label_4"), 2, 2);
    m_min = new QLineEdit(this);
    m_min->setObjectName(QStringLiteral("lineEditMin"));
    m_min->setFixedSize(scaledPixels(120), scaledPixels(22));
    grid->addWidget(m_min, 2, 3, 1, 2);

    m_saveLog = new QCheckBox(tr("Save Log"), this);
    m_saveLog->setObjectName(QStringLiteral("checkBoxSaveLog"));
    m_saveLog->setFixedHeight(scaledPixels(22));
    grid->addWidget(m_saveLog, 3, 0);

    // The expanding row takes the spare height and keeps the buttons at the bottom.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(15));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_apply = button(tr("Apply"));
    m_ok = button(tr("OK"));
    m_cancel = button(tr("Cancel"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 5, 0, 1, 6);
    grid->setColumnStretch(5, 1);
}

// A runner set here is called in place of exec() when a picture arrives; an empty one brings
// exec() back.
void CCarParkingConfig::setDialogRunner(DialogRunner runner)
{
    m_runner = std::move(runner);
}

// g_configChannel counts from 0: 0 gives the entry of channel 1, 63 that of channel 64, and 64 or
// a negative value gives null, which callers must test for. The pointer leads into m_record, so
// writing through it edits the record itself.
Tesra_ParkingDetectEntry *CCarParkingConfig::entry() const
{
    if (g_configChannel < 0 || g_configChannel >= kEntries)
        return nullptr;
    return &m_record->Channels[g_configChannel];
}

// Windows are skipped because a dialog parented to the page would also turn up among its direct
// children.
void CCarParkingConfig::setChildrenEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_cancel && w != overlay() && !w->isWindow())
            w->setEnabled(enabled);
    }
    // The loop has just set the city box like the others; it is switched off again so that the
    // city is shown but cannot be changed by the user.
    m_city->setEnabled(false);
}

// Keeps the check box and the buttons usable while the box is cleared, so the off state can be
// saved or undone. The city box stays off in both states.
void CCarParkingConfig::onCheckEnabledChanged(int state)
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w != m_enable && w != m_ok && w != m_apply && w != m_cancel && w != overlay() && !w->isWindow())
            w->setEnabled(state == Qt::Checked);
    }
    m_city->setEnabled(false);
}

void CCarParkingConfig::onUpdateConfig(int cmd, long device, int channel, char *buffer, int valid)
{
    if (!isForThisPage(cmd, device, channel))
        return;
    qCDebug(lcVistrelDevConfig) << "update CCarParkingConfig";
    const Tesra_ParkingDetectEntry *e = entry();
    if (!e) {
        // The record has entries for channels 1 to 64 only.
        setChildrenEnabled(false);
        showFancyMessage(tr("Parking-lot detection is available on channels 1 to 64 only"));
        // The base class is still given the reply, just as on the normal path.
        CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
        return;
    }
    setChildrenEnabled(valid != 0);
    // setChecked below sends no signal when the box already has that state, so the fields are set
    // here explicitly.
    onCheckEnabledChanged(e->Enable != 0 ? Qt::Checked : Qt::Unchecked);
    m_enable->setChecked(e->Enable != 0);
    // An index outside the list selects nothing: a stored city of 40 against 26 letters gives -1,
    // and onSaveConfig then puts the 40 back.
    m_city->setCurrentIndex(e->Param.CityIndex >= 0 && e->Param.CityIndex < m_city->count() ? e->Param.CityIndex : -1);
    m_province->setCurrentIndex(
        e->Param.ProvinceIndex >= 0 && e->Param.ProvinceIndex < m_province->count() ? e->Param.ProvinceIndex : -1);
    m_max->setText(QString::number(e->Param.MaxPlate));
    m_min->setText(QString::number(e->Param.MinPlate));
    m_saveLog->setChecked(e->SaveLog != 0);
    // The dialog is given the stored values on every update, not just when it is opened, because
    // onSaveConfig asks it for them even if the user never drew an area. It receives a copy, so
    // the record's entry is not exposed through this pointer.
    Tesra_PgsDetectParam param = e->Param;
    m_dialog->initPlateInfo(&param, QString());
    CConfigPageBase::onUpdateConfig(cmd, device, channel, buffer, valid);
}

void CCarParkingConfig::onSaveConfig()
{
    if (isWaiting())
        return;
    Tesra_ParkingDetectEntry *e = entry();
    if (!e) {
        showFancyMessage(tr("Parking-lot detection is available on channels 1 to 64 only"));
        return;
    }
    // Kept before getPlateInfo is handed the whole Param, so the fallback below uses the values as
    // read, whatever that call writes.
    const int32_t city = e->Param.CityIndex;
    const int32_t province = e->Param.ProvinceIndex;
    // The dialog goes first and the form second: for city, province and the two plate limits, the
    // form's values have the last word.
    m_dialog->getPlateInfo(&e->Param);
    e->Enable = m_enable->isChecked() ? 1 : 0;
    e->SaveLog = m_saveLog->isChecked() ? 1 : 0;
    // A stored index the lists cannot show goes back as read.
    e->Param.CityIndex = m_city->currentIndex() >= 0 ? m_city->currentIndex() : city;
    e->Param.ProvinceIndex = m_province->currentIndex() >= 0 ? m_province->currentIndex() : province;
    // toInt gives 0 for text that is not a number, an empty field included.
    e->Param.MinPlate = m_min->text().toInt();
    e->Param.MaxPlate = m_max->text().toInt();
    CConfigPageBase::onSaveConfig();
}

// Just asks for a picture; the dialog opens later, in onUpdateCapturePic.
void CCarParkingConfig::onAreaSet()
{
    Q_EMIT catchPicture();
}

// A picture is ignored while the page is hidden or the dialog is already open, so a second one
// cannot reset an area being drawn.
void CCarParkingConfig::onUpdateCapturePic(QString path)
{
    if (!isVisible() || m_dialog->isVisible())
        return;
    Tesra_ParkingDetectEntry *e = entry();
    if (!e)
        return;
    Tesra_PgsDetectParam param = e->Param;
    m_dialog->initPlateInfo(&param, path);
    // exec() blocks until the dialog is closed. Nothing is written to the record here; the
    // dialog's values reach it in onSaveConfig through getPlateInfo.
    if (m_runner)
        m_runner(m_dialog.get());
    else
        m_dialog->exec();
}

void CCarParkingConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

// Saves like onOK but does not emit returnToMainPanel, so the page asks for no return.
void CCarParkingConfig::onApply()
{
    onSaveConfig();
}
