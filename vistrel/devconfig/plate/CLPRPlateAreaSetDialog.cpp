/*
 * Edits a device's plate area record in a form, with requests whose answers arrive later in slots.
 * Showing the dialog sends a read; its answer fills m_buffer and m_area, then the widgets and the
 * picture label. Applying goes the other way: widgets and label are gathered into m_area, which is
 * laid into m_buffer, and the whole buffer is written. m_area is the working copy, while m_buffer
 * also carries the bytes around it. Device and channel must be set before showing, since requests
 * carry them and answers are matched against them.
 */
#include "CLPRPlateAreaSetDialog.h"

#include "CLabelPlateArea.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CCheckCombox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFieldWidth = 120;
constexpr int kMinPlateWidth = 50;
constexpr int kMaxPlateWidth = 250;
// Plate type items past this one have no bit in the record's 8-bit mask.
constexpr int kPlateTypeBits = 8;

int numberOf(const QString &text)
{
    return text.toInt(); // 0 for an empty or non-numeric text
}

} // namespace

CLPRPlateAreaSetDialog::CLPRPlateAreaSetDialog(QWidget *parent)
    : CBoxDialog(parent)
    , m_buffer(std::make_unique<PLATE_CHECK_ALARM_CONFIG_INFO>())
    , m_table(std::make_unique<PlateProvinceInfo[]>(PlateProvinceTable::kRows))
{
    std::memset(m_buffer.get(), 0, sizeof(PLATE_CHECK_ALARM_CONFIG_INFO));
    std::memset(m_table.get(), 0, sizeof(PlateProvinceInfo) * PlateProvinceTable::kRows);
    buildForm();
    setWindowTitle(tr("Plate Area and Config"));
    setMaximumSize(scaledPixels(940), scaledPixels(550));
    PlateProvinceTable::build(m_table.get());

    // Each item carries its table row as data. The slots look the province up by that row, and the
    // same number goes into the record's Province field.
    for (int r = 0; r < PlateProvinceTable::kProvinceRows; ++r) {
        m_province->addItem(
            QStringLiteral("%1_%2").arg(QString::fromUtf8(m_table[r].name), QString::fromUtf8(m_table[r].abbreviation)),
            r);
    }
    // Adding the first item to an empty combo box selects it, so without this reset the
    // setCurrentIndex(0) below would emit nothing. The change from -1 to 0 fills the city list
    // and, through it, the prefix; both slots must be connected by then.
    m_province->setCurrentIndex(-1);
    connect(m_province, &QComboBox::currentIndexChanged, this, &CLPRPlateAreaSetDialog::onCurrentProvinecNameChanged);
    connect(m_city, &QComboBox::currentIndexChanged, this, &CLPRPlateAreaSetDialog::onCurrentCityNameChanged);
    m_province->setCurrentIndex(0);

    // The position in each of these arrays is the id given to the item and so its bit in the mask:
    // Plate Yellow, fourth here, is bit 3. An entry inserted in the middle would shift the meaning
    // of the later bits.
    const char *const plateTypes[] = { QT_TR_NOOP("Plate Unknown"), QT_TR_NOOP("Plate Blue"), QT_TR_NOOP("Plate Black"),
        QT_TR_NOOP("Plate Yellow"), QT_TR_NOOP("Plate Yellow2"), QT_TR_NOOP("Plate Police"),
        QT_TR_NOOP("Plate Army Police"), QT_TR_NOOP("Plate Individuality"), QT_TR_NOOP("Plate Army"),
        QT_TR_NOOP("Plate Army2") };
    for (int i = 0; i < int(std::size(plateTypes)); ++i)
        m_plateType->addCheckItem(tr(plateTypes[i]), false, i, 0);
    if (auto *model = qobject_cast<QStandardItemModel *>(m_plateType->model())) {
        for (int i = kPlateTypeBits; i < m_plateType->count(); ++i)
            model->item(i)->setEnabled(false);
    }
    const char *const brands[] = { "Unknown", "Toyota", "Volkswagen", "Honda", "Peugeot", "Hyundai", "Buick", "Audi",
        "Kia", "Jeep", "Tord", "Benz", "BMW", "Mazda", "Suzuki", "Citroen", "Nissan", "Mitsubishi", "Lexus",
        "Chevrolet", "Volvo", "Fiat", "BYD", "Chery" };
    for (int i = 0; i < int(std::size(brands)); ++i)
        m_brand->addCheckItem(QString::fromLatin1(brands[i]), false, i, 0);
    const char *const sizes[] = { QT_TR_NOOP("Car"), QT_TR_NOOP("Minibus") };
    for (int i = 0; i < int(std::size(sizes)); ++i)
        m_size->addCheckItem(tr(sizes[i]), false, i, 0);
    const char *const colours[]
        = { QT_TR_NOOP("Bule"), QT_TR_NOOP("Yellow"), QT_TR_NOOP("White"), QT_TR_NOOP("Black"), QT_TR_NOOP("Other") };
    for (int i = 0; i < int(std::size(colours)); ++i)
        m_colour->addCheckItem(tr(colours[i]), false, i, 0);

    m_maxWidth->setText(QStringLiteral("160"));
    m_minWidth->setText(QStringLiteral("100"));
    m_enable->hide();
    m_plateColourLabel->hide();
    m_plateColour->hide();
    m_apply->hide();
    // The range starts at 0, so an entry such as 30 passes the validator and is refused only by
    // onApply.
    m_maxWidth->setValidator(new QIntValidator(0, kMaxPlateWidth, m_maxWidth));
    m_minWidth->setValidator(new QIntValidator(0, kMaxPlateWidth, m_minWidth));

    connect(m_ok, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onCancel);
    connect(m_apply, &QToolButton::clicked, this, &CLPRPlateAreaSetDialog::onApply);
    connect(m_enable, &QCheckBox::stateChanged, this, &CLPRPlateAreaSetDialog::onStateChanged);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateGetDeviceConfigByFunction_LPRAreaSetConfig, this,
        &CLPRPlateAreaSetDialog::onUpdateGetLPRAreaSetConfig);
    connect(logic, &CGlobalLogic::updateSetDeviceConfigByFunction_LPRAreaSetConfig, this,
        &CLPRPlateAreaSetDialog::onUpdateSetLPRAreaSetConfig);
    connect(m_minWidth, &QLineEdit::textChanged, this, &CLPRPlateAreaSetDialog::onMinPlateCodeWidthChanged);
    connect(m_maxWidth, &QLineEdit::textChanged, this, &CLPRPlateAreaSetDialog::onMaxPlateCodeWidthChanged);
    connect(this, &CLPRPlateAreaSetDialog::setMaxOrMinPlateSize, m_label, &CLabelPlateArea::onSetMaxOrMinPlateSize);
    // The edits were filled before the connection: the boxes take their sizes now.
    m_label->onSetMaxOrMinPlateSize(numberOf(m_maxWidth->text()), numberOf(m_minWidth->text()));
}

CLPRPlateAreaSetDialog::~CLPRPlateAreaSetDialog() = default;

// Creates the widgets with the dialog as parent, so Qt deletes them with it. The constructor must
// call this before it uses a widget pointer; it fills the lists and connects the signals
// afterwards.
void CLPRPlateAreaSetDialog::buildForm()
{
    setObjectName(QStringLiteral("BoxDialog_CLPRPlateAreaSetDialog"));
    resize(scaledPixels(940), scaledPixels(500));
    setMinimumSize(scaledPixels(750), scaledPixels(500));
    auto *top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("gridLayout_3"));
    top->setSpacing(10);
    // 50 at the default band of 35: the top margin keeps the painted title band free.
    top->setContentsMargins(0, std::max(50, CMainIni::getBoxDialogTitleHeight() + 15), 0, 10);

    m_label = new CLabelPlateArea(this);
    m_label->setObjectName(QStringLiteral("labelPicture"));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setMinimumSize(640, 360);
    m_label->setMaximumSize(640, 360);
    top->addWidget(m_label, 0, 0);
    top->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto *buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(15);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        return b;
    };
    m_apply = button("toolButtonApply", tr("Apply"));
    m_ok = button("toolButtonOK", tr("OK"));
    m_cancel = button("toolButtonCancel", tr("Cancel"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addWidget(m_apply, 0, 1);
    buttons->addWidget(m_ok, 0, 2);
    buttons->addWidget(m_cancel, 0, 3);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    top->addLayout(buttons, 2, 0, 1, 2);

    auto *settings = new QGridLayout();
    settings->setObjectName(QStringLiteral("gridLayout_2"));
    settings->setSpacing(10);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setFixedWidth(scaledPixels(kFieldWidth));
        return l;
    };
    auto fixed = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        w->setFixedWidth(scaledPixels(kFieldWidth));
        return w;
    };
    m_enable = new QCheckBox(tr("Enable"), this);
    fixed(m_enable, "checkBoxEnable");
    settings->addWidget(m_enable, 0, 0);
    m_province = new QComboBox(this);
    settings->addWidget(label("labelProvince", tr("Province Name")), 1, 0);
    settings->addWidget(fixed(m_province, "comboBoxProvinceName"), 1, 1);
    m_city = new QComboBox(this);
    settings->addWidget(label("label_2", tr("City Name")), 2, 0);
    settings->addWidget(fixed(m_city, "comboBoxCityName"), 2, 1);
    settings->addWidget(label("labelLicensePlatePrefix", tr("License plate prefix")), 3, 0);
    m_prefix = label("labellabelLicensePlatePrefixShow", QString());
    settings->addWidget(m_prefix, 3, 1);
    m_plateType = new CCheckCombox(this);
    settings->addWidget(label("labelPlateType", tr("Plate Type")), 4, 0);
    settings->addWidget(fixed(m_plateType, "comboBoxPlateType"), 4, 1);
    m_plateColourLabel = label("labellabelPlateColor", tr("Plate Color"));
    m_plateColour = new CCheckCombox(this);
    settings->addWidget(m_plateColourLabel, 5, 0);
    settings->addWidget(fixed(m_plateColour, "comboBoxPlateColorType"), 5, 1);
    m_brand = new CCheckCombox(this);
    settings->addWidget(label("labelVehicleBrondType", tr("Vehicle Brond Type")), 6, 0);
    settings->addWidget(fixed(m_brand, "comboBoxVehicleBrondType"), 6, 1);
    m_size = new CCheckCombox(this);
    settings->addWidget(label("labelVehicleSizeType", tr("Vehicle Size Type")), 7, 0);
    settings->addWidget(fixed(m_size, "comboBoxVehicleSizeType"), 7, 1);
    m_colour = new CCheckCombox(this);
    settings->addWidget(label("labelVehicleColorType", tr("Vehicle Color Type")), 8, 0);
    settings->addWidget(fixed(m_colour, "comboBoxVehicleColorType"), 8, 1);
    m_maxWidth = new QLineEdit(this);
    settings->addWidget(label("label", tr("Max Width")), 9, 0);
    settings->addWidget(fixed(m_maxWidth, "lineEditMaxWidth"), 9, 1);
    m_minWidth = new QLineEdit(this);
    settings->addWidget(label("label_3", tr("Min Width")), 10, 0);
    settings->addWidget(fixed(m_minWidth, "lineEditMinWidth"), 10, 1);
    settings->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 11, 0, 1, 2);
    top->addLayout(settings, 0, 1, 2, 1);
}

void CLPRPlateAreaSetDialog::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// A null area leaves m_area as it is, so a caller can hand over a picture alone. Otherwise the
// pointer must lead to at least sizeof m_area bytes. An empty path is stored too and replaces the
// former one.
int CLPRPlateAreaSetDialog::setAreaConfig(const void *area, const QString &picturePath)
{
    if (area)
        std::memcpy(&m_area, area, sizeof m_area);
    m_picturePath = picturePath;
    if (!m_picturePath.isEmpty())
        onUpdateCapturePic(m_picturePath);
    return 1;
}

int CLPRPlateAreaSetDialog::getAreaConfig(void *area) const
{
    if (area)
        std::memcpy(area, &m_area, sizeof m_area);
    return 1;
}

// A label at x 0 with width 640 still accepts x 640, one more than QRect::contains would, because
// the far edge is computed as x plus width.
bool CLPRPlateAreaSetDialog::isInPictureLabel(const QPoint &point) const
{
    const QRect g = m_label->geometry();
    return point.x() >= g.x() && point.x() <= g.x() + g.width() && point.y() >= g.y()
        && point.y() <= g.y() + g.height();
}

// Refills the city list. Clearing it reports index -1, which the city slot ignores; the first
// addItem then selects city 0 and runs that slot, so the prefix is renewed without a call here.
// The item data is the city's own index, the number kept in the record's City field, not its list
// position.
void CLPRPlateAreaSetDialog::onCurrentProvinecNameChanged(int index)
{
    if (index < 0)
        return;
    const int row = m_province->itemData(index).toInt();
    if (row < 0 || row >= PlateProvinceTable::kRows)
        return;
    m_city->clear();
    const PlateProvinceInfo &info = m_table[row];
    for (int i = 0; i < info.cityCount; ++i) {
        const PlateCityInfo &city = info.cities[i];
        m_city->addItem(
            QStringLiteral("%1_%2").arg(QString::fromUtf8(city.name), QString(QLatin1Char(city.letter))), city.index);
    }
}

// The list position serves directly as the index into cities, because the list was filled in that
// order; it is checked against cityCount before use.
void CLPRPlateAreaSetDialog::onCurrentCityNameChanged(int index)
{
    if (m_province->currentIndex() < 0 || index < 0)
        return;
    const int row = m_province->currentData().toInt();
    if (row < 0 || row >= PlateProvinceTable::kRows || index >= m_table[row].cityCount)
        return;
    m_prefix->setText(QStringLiteral("%1%2").arg(
        QString::fromUtf8(m_table[row].abbreviation), QString(QLatin1Char(m_table[row].cities[index].letter))));
}

void CLPRPlateAreaSetDialog::onUpdateCapturePic(QString) { }

// Reads each item's UserRole text, whose fields are parted by colons: the first is the bit number,
// the third the check state. A text of 3:0:1 sets bit 3 and adds 8, while 3:0:0 adds nothing. A
// missing or non-numeric third field reads as 0, so the item counts as unchecked.
unsigned CLPRPlateAreaSetDialog::maskOf(const QComboBox *combo)
{
    unsigned mask = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QStringList fields = combo->itemData(i, Qt::UserRole).toString().split(QLatin1Char(':'));
        if (fields.value(2).toInt() != 0)
            mask |= 1u << (fields.value(0).toInt() % 32);
    }
    return mask;
}

// The reverse of maskOf: an item is checked when the bit named by its id is set, and unchecked
// otherwise. With mask 5, items 0 and 2 end up checked. Plate type masks are 8 bits wide, so items
// 8 and 9 come out unchecked.
void CLPRPlateAreaSetDialog::setMask(CCheckCombox *combo, unsigned mask)
{
    for (int i = 0; i < combo->count(); ++i) {
        const int bit = combo->itemData(i, Qt::UserRole).toString().split(QLatin1Char(':')).value(0).toInt() % 32;
        combo->setItemChecked(i, (mask >> bit) & 1u);
    }
}

// Fills the widgets from m_area and ignores its arguments, which is why the read answer passes
// zeros. A changed width text runs the width slots, so the label follows. A province or city not
// found in its list leaves the present choice standing.
void CLPRPlateAreaSetDialog::onUpdateConfig(int, long, int, char *, int)
{
    m_minWidth->setText(QString::number(m_area.MinPlateWidth));
    m_maxWidth->setText(QString::number(m_area.MaxPlateWidth));
    // The province goes first, because changing it rebuilds the city list that the lookup below
    // searches.
    const int province = m_province->findData(m_area.Province);
    if (province >= 0)
        m_province->setCurrentIndex(province);
    const int city = m_city->findData(m_area.City);
    if (city >= 0)
        m_city->setCurrentIndex(city);
    setMask(m_plateType, m_area.PlateTypeMask);
    setMask(m_brand, unsigned(m_area.VehicleBrandMask));
    setMask(m_size, m_area.VehicleSizeMask);
    setMask(m_colour, m_area.VehicleColorMask);
}

// Does not close the dialog itself: it stays open until the answer to the write arrives, so the
// entries are still there if the device refuses them.
void CLPRPlateAreaSetDialog::onOK()
{
    onApply();
}

// The widths are checked before m_area is touched, so a refused entry leaves the record as it was.
// Both must be 50 to 250 and the minimum strictly smaller: 100 and 160 pass, 160 and 160 do not.
// An empty edit counts as 0 and is refused.
void CLPRPlateAreaSetDialog::onApply()
{
    const int maximum = numberOf(m_maxWidth->text());
    const int minimum = numberOf(m_minWidth->text());
    if (maximum < kMinPlateWidth || maximum > kMaxPlateWidth || minimum < kMinPlateWidth || minimum > kMaxPlateWidth
        || minimum >= maximum) {
        showFancyMessage(tr("MaxWidth or MinWidth error."));
        return;
    }
    m_area.MaxPlateWidth = maximum;
    m_area.MinPlateWidth = minimum;
    m_area.Province = m_province->currentIndex() >= 0 ? m_province->currentData().toInt() : 0;
    m_area.City = m_city->currentIndex() >= 0 ? m_city->currentData().toInt() : 0;
    m_area.PlateTypeMask = uint8_t(maskOf(m_plateType) & 0xFF);
    m_area.VehicleBrandMask = int32_t(maskOf(m_brand));
    m_area.VehicleSizeMask = uint8_t(maskOf(m_size));
    m_area.VehicleColorMask = uint8_t(maskOf(m_colour));
    // The label adds its shapes to m_area before the copy into m_buffer; in the other order the
    // write would carry the previous shapes.
    m_label->storeAreaToRecord(&m_area);
    std::memcpy(&m_buffer->Area, &m_area, sizeof m_area);
    m_requests.write(m_device, m_channel, TESRA_FUNC_PLATE_AREA, *m_buffer);
}

void CLPRPlateAreaSetDialog::onCancel()
{
    reject();
}

void CLPRPlateAreaSetDialog::onStateChanged(int state)
{
    const bool on = state > 0;
    for (QWidget *w : { static_cast<QWidget *>(m_city), static_cast<QWidget *>(m_plateType),
             static_cast<QWidget *>(m_province), static_cast<QWidget *>(m_maxWidth), static_cast<QWidget *>(m_minWidth),
             static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_prefix) })
        w->setEnabled(on);
}

// The label's slot takes both widths, so the unchanged one is read from its edit. Half-typed
// values go through unchecked, with an empty text as 0.
void CLPRPlateAreaSetDialog::onMaxPlateCodeWidthChanged(QString text)
{
    Q_EMIT setMaxOrMinPlateSize(numberOf(text), numberOf(m_minWidth->text()));
}

void CLPRPlateAreaSetDialog::onMinPlateCodeWidthChanged(QString text)
{
    Q_EMIT setMaxOrMinPlateSize(numberOf(m_maxWidth->text()), numberOf(text));
}

// A null answer, or one for a device or channel the dialog has since left, is dropped without a
// message. A failed read is reported but leaves m_buffer, m_area and the widgets unchanged.
void CLPRPlateAreaSetDialog::onUpdateGetLPRAreaSetConfig(long device, int channel, int, int result)
{
    const std::unique_ptr<char[]> answer
        = m_requests.take(CPlateRequestBook::Read, device, channel, TESRA_FUNC_PLATE_AREA);
    if (!answer || device != m_device || channel != m_channel)
        return;
    if (result <= 0) {
        showFancyMessage(tr("Get Area Set Config Failed"));
        return;
    }
    showFancyMessage(tr("Get Area Set Config Success"));
    std::memcpy(m_buffer.get(), answer.get(), sizeof *m_buffer);
    std::memcpy(&m_area, &m_buffer->Area, sizeof m_area);
    onUpdateConfig(0, 0, 0, nullptr, 0);
    // Fits the in-line to the area before the label gets it: with Area[0] at 100 and Area[2] at
    // 400, InLine[0] becomes 100 and InLine[2] 500, and InLine[1] takes the value of InLine[3].
    // Only m_area changes; m_buffer keeps the line as read until the next apply.
    m_area.InLine[0] = m_area.Area[0];
    m_area.InLine[2] = m_area.Area[0] + m_area.Area[2];
    m_area.InLine[1] = m_area.InLine[3];
    m_label->loadAreaAndPicture(&m_area, m_picturePath);
}

// Being first in the condition, take runs even for a device the dialog has left. Success closes
// the dialog with accept; a failure keeps it open so that the user can try again.
void CLPRPlateAreaSetDialog::onUpdateSetLPRAreaSetConfig(long device, int channel, int, int result)
{
    if (!m_requests.take(CPlateRequestBook::Write, device, channel, TESRA_FUNC_PLATE_AREA) || device != m_device
        || channel != m_channel)
        return;
    if (result <= 0) {
        showFancyMessage(tr("Set Area Set Config Failed"));
        return;
    }
    showFancyMessage(tr("Set Area Set Config Success"));
    accept();
}

void CLPRPlateAreaSetDialog::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    if (!m_picturePath.isEmpty())
        onUpdateCapturePic(m_picturePath);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Reading again then would overwrite entries the user has not applied yet.
    if (!event->spontaneous())
        m_requests.read(m_device, m_channel, TESRA_FUNC_PLATE_AREA, *m_buffer);
}
