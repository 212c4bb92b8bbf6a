/*
 * Edits a plate parameter block in a dialog: province and city, the two plate widths, and an area
 * dragged over a picture. setPlateParam copies the block in and fills the controls from it, and
 * getPlateParam copies it out. The area goes into the block as soon as a drag ends, while the
 * widths and region wait for onSaveConfig. Stored region codes that the lists cannot show are
 * guarded by m_keepProvince and m_keepCity, which a pick by the operator clears. Drawing needs a
 * visible dialog, so showEvent repeats what setPlateParam could not do while hidden.
 */
#include "CLPRConfig.h"

#include "devconfig/plate/PlateProvinceTable.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

// The area is stored relative to the picture label: 8192 is its full width or height, 4096 half.
constexpr int kFull = 8192;
constexpr int kMinDrag = 5;

// Offsets inside the plate parameter block.
enum : int {
    // Byte offsets of int32 values. City and province hold the item data of the two lists, not
    // positions on the screen.
    kCity = 0,
    kProvince = 4,
    kAreaLeft = 32,
    kAreaTop = 36,
    kAreaWidth = 40,
    kAreaHeight = 44,
    kMaxWidth = 144,
    kMinWidth = 148,
};

// Both limits are themselves allowed, and they apply to the minimum and the maximum width alike.
constexpr int kMinPlateWidth = 50;
constexpr int kMaxPlateWidth = 250;

} // namespace

// The picture with the plate area's outline painted over it; repainted only
// when the picture or the outline changes.
class CPlateAreaLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setOutline(const QPoint &a, const QPoint &b)
    {
        if (a == m_a && b == m_b)
            return;
        m_a = a;
        m_b = b;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        // Equal corners mean that there is no outline. A missing picture does not stop the
        // drawing, so the area also shows on an empty label.
        if (m_a == m_b)
            return;
        QPainter painter(this);
        painter.setPen(QPen(QColor(255, 0, 0), 2));
        painter.drawLine(m_a.x(), m_a.y(), m_a.x(), m_b.y());
        painter.drawLine(m_a.x(), m_b.y(), m_b.x(), m_b.y());
        painter.drawLine(m_b.x(), m_b.y(), m_b.x(), m_a.y());
        painter.drawLine(m_b.x(), m_a.y(), m_a.x(), m_a.y());
    }

private:
    QPoint m_a;
    QPoint m_b;
};

CLPRConfig::CLPRConfig(QWidget *parent)
    : CBoxDialog(parent)
    , m_regions(std::make_unique<PlateProvinceInfo[]>(PlateProvinceTable::kRows))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("CLPRConfig"));
    buildForm();
    setWindowTitle(tr("Plate Area and Config"));

    PlateProvinceTable::build(m_regions.get());
    for (int r = 0; r < PlateProvinceTable::kProvinceRows; ++r) {
        const PlateProvinceInfo &row = m_regions[r];
        // The table row travels as item data, which is what the block stores for the province and
        // what findData looks up later.
        m_province->addItem(
            QStringLiteral("%1_%2").arg(QString::fromUtf8(row.name), QString::fromUtf8(row.abbreviation)), r);
    }
    // Adding the first item made it current on its own. Going back to -1 turns the
    // setCurrentIndex(0) below into a real change, so the connected slot runs and fills the city
    // list and the prefix.
    m_province->setCurrentIndex(-1);
    connect(m_province, &QComboBox::currentIndexChanged, this, &CLPRConfig::onCurrentProvinecNameChanged);
    connect(m_city, &QComboBox::currentIndexChanged, this, &CLPRConfig::onCurrentCityNameChanged);
    // A pick of the item already shown is a pick all the same.
    connect(m_province, &QComboBox::activated, this, [this] { m_keepProvince = m_keepCity = false; });
    connect(m_city, &QComboBox::activated, this, [this] { m_keepCity = false; });
    m_province->setCurrentIndex(0);
    // Starting values inside the allowed range, shown until setPlateParam hands in a block.
    m_maxWidth->setText(QStringLiteral("160"));
    m_minWidth->setText(QStringLiteral("100"));

    m_enable->hide();
    m_typeLabel->hide();
    m_type->hide();
    m_apply->hide();
    connect(m_ok, &QToolButton::clicked, this, &CLPRConfig::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CLPRConfig::onCancel);
    connect(m_apply, &QToolButton::clicked, this, &CLPRConfig::onApply);
    connect(m_enable, &QCheckBox::stateChanged, this, &CLPRConfig::onStateChanged);
}

CLPRConfig::~CLPRConfig() = default;

void CLPRConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(20), scaledPixels(40), scaledPixels(20), scaledPixels(20));
    grid->setSpacing(scaledPixels(10));

    m_label = new CPlateAreaLabel(this);
    m_label->setObjectName(QStringLiteral("labelPicture"));
    // Only the width lasts; once a picture loads, the height follows its proportions.
    m_label->setFixedSize(scaledPixels(540), scaledPixels(360));
    m_label->installEventFilter(this);
    grid->addWidget(m_label, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setSpacing(scaledPixels(10));
    // Returns a plain QWidget pointer, which is why the three helpers below cast the result back
    // to the type they created.
    auto sized = [](QWidget *w) {
        w->setFixedSize(scaledPixels(160), scaledPixels(25));
        return w;
    };
    auto caption = [this, &sized](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return static_cast<QLabel *>(sized(l));
    };
    auto list = [this, &sized](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return static_cast<QComboBox *>(sized(c));
    };
    auto edit = [this, &sized](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return static_cast<QLineEdit *>(sized(e));
    };
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    column->addWidget(sized(m_enable));
    column->addWidget(caption("labelProvinceName", tr("Province Name")));
    m_province = list("comboBoxProvinceName");
    column->addWidget(m_province);
    column->addWidget(caption("labelCityName", tr("City Name")));
    m_city = list("comboBoxCityName");
    column->addWidget(m_city);
    column->addWidget(caption("labelPrefixName", tr("License plate prefix")));
    // An output label, not a caption: onCurrentCityNameChanged writes the prefix into it.
    m_prefix = caption("labelPrefix", QString());
    column->addWidget(m_prefix);
    m_typeLabel = caption("labelPlateType", tr("License plate Type"));
    column->addWidget(m_typeLabel);
    m_type = list("comboBoxPlateType");
    column->addWidget(m_type);
    column->addWidget(caption("labelMaxWidth", tr("Max Width")));
    m_maxWidth = edit("lineEditMaxWidth");
    column->addWidget(m_maxWidth);
    column->addWidget(caption("labelMinWidth", tr("Min Width")));
    m_minWidth = edit("lineEditMinWidth");
    column->addWidget(m_minWidth);
    column->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(column, 0, 1);

    auto *buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(80), scaledPixels(35));
        buttons->addWidget(b);
        return b;
    };
    m_apply = button("toolButtonApply", tr("Apply"));
    m_ok = button("toolButtonOK", tr("OK"));
    m_cancel = button("toolButtonCancel", tr("Cancel"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 1, 0, 1, 2);
    resize(scaledPixels(784), scaledPixels(564));
}

QLabel *CLPRConfig::pictureLabel() const
{
    return m_label;
}

// Copies the bytes out, as the char block need not be aligned for int32_t. The offset must leave
// four bytes inside the block.
int32_t CLPRConfig::blockValue(int offset) const
{
    int32_t value = 0;
    std::memcpy(&value, m_block.data() + offset, sizeof value);
    return value;
}

void CLPRConfig::setBlockValue(int offset, int32_t value)
{
    std::memcpy(m_block.data() + offset, &value, sizeof value);
}

// A null block keeps the present values and controls, and an empty path loads no picture. The
// block is copied before onUpdateConfig runs, because that reads m_block and ignores its
// arguments.
int CLPRConfig::setPlateParam(const char *block, QString picturePath)
{
    if (block) {
        std::memcpy(m_block.data(), block, kBlockSize);
        // The controls show what was handed in, so OK never writes the
        // widths or prefix of an earlier opening over it.
        onUpdateConfig(0, 0, 0, nullptr, 0);
    }
    m_picturePath = picturePath;
    if (!picturePath.isEmpty())
        onUpdateCapturePic(picturePath);
    return 1;
}

// The buffer must have room for kBlockSize bytes. Changes typed into the controls are included
// only after onSaveConfig.
int CLPRConfig::getPlateParam(char *out) const
{
    if (out)
        std::memcpy(out, m_block.data(), kBlockSize);
    return 1;
}

// Rebuilds the city list for the chosen province. Outside onUpdateConfig a change counts as the
// operator's, so the stored codes need no more protection.
void CLPRConfig::onCurrentProvinecNameChanged(int index)
{
    if (!m_filling) {
        m_keepProvince = false;
        m_keepCity = false;
    }
    // For index -1 the item data is empty and toInt() gives 0, a valid row; the test of index
    // below is what stops that case. The cities are cleared before it, so no province means no
    // cities.
    const int row = m_province->itemData(index).toInt();
    m_city->clear();
    if (index < 0 || row < 0 || row >= PlateProvinceTable::kProvinceRows)
        return;
    const PlateProvinceInfo &info = m_regions[row];
    for (int i = 0; i < info.cityCount; ++i) {
        const PlateCityInfo &city = info.cities[i];
        // The first city added becomes current by itself, which runs onCurrentCityNameChanged and
        // updates the prefix without a call here.
        m_city->addItem(
            QStringLiteral("%1_%2").arg(QString::fromUtf8(city.name), QString(QLatin1Char(city.letter))), city.index);
    }
}

// The list is built in the order of info.cities, so the list index also finds the letter. The
// prefix is the province abbreviation followed by that letter. With no valid selection the old
// prefix stays.
void CLPRConfig::onCurrentCityNameChanged(int index)
{
    if (!m_filling)
        m_keepCity = false;
    if (m_province->currentIndex() < 0 || index < 0)
        return;
    const int row = m_province->currentData().toInt();
    if (row < 0 || row >= PlateProvinceTable::kProvinceRows || index >= m_regions[row].cityCount)
        return;
    const PlateProvinceInfo &info = m_regions[row];
    m_prefix->setText(QStringLiteral("%1%2").arg(
        QString::fromUtf8(info.abbreviation), QString(QLatin1Char(info.cities[index].letter))));
}

// Does nothing while the dialog is hidden, and equal corners leave the present outline as it is.
// The points are in label pixels.
void CLPRConfig::onDarwRect(QPoint a, QPoint b, bool remember)
{
    if (!isVisible() || a == b)
        return;
    if (remember) {
        m_rectA = a;
        m_rectB = b;
    }
    m_label->setOutline(a, b);
}

// Returns early while hidden; showEvent calls it again with the stored path.
void CLPRConfig::onUpdateCapturePic(QString path)
{
    if (!isVisible())
        return;
    const QImage image = QImageReader(path).read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // Nothing to show and nothing to measure the area against.
        m_label->clear();
        m_label->setOutline(QPoint(), QPoint());
        return;
    }
    // The width stays and the height follows the picture: 540 wide with a 1280 by 720 picture
    // gives 303.75, cut to 303. The outline is placed afterwards, because it is measured against
    // the new size.
    const int width = m_label->width();
    const int height = int(double(image.height()) / image.width() * width);
    m_label->setFixedSize(width, height);
    m_label->setPixmap(QPixmap::fromImage(image).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    placeRectangleFromBlock();
}

// On a label 540 wide, a stored left of 2048 gives 135 and a width of 4096 gives 270, so the right
// edge is at 405. The product is taken in double and held within 1e8 either way, so adding two
// results still fits an int.
void CLPRConfig::placeRectangleFromBlock()
{
    const QSize size = m_label->geometry().size();
    // Any stored value maps to a point, far off the picture if need be.
    auto pixels = [](int extent, int32_t value) { return int(qBound(-1.0e8, extent * double(value) / kFull, 1.0e8)); };
    const int left = pixels(size.width(), blockValue(kAreaLeft));
    const int top = pixels(size.height(), blockValue(kAreaTop));
    const int right = left + pixels(size.width(), blockValue(kAreaWidth));
    const int bottom = top + pixels(size.height(), blockValue(kAreaHeight));
    onDarwRect(QPoint(left, top), QPoint(right, bottom), true);
}

// Fills the controls from m_block. m_filling tells the list slots that these changes are not the
// operator's; they still run, and the city lookup depends on that.
void CLPRConfig::onUpdateConfig(int, long, int, char *, int)
{
    m_filling = true;
    m_minWidth->setText(QString::number(blockValue(kMinWidth)));
    m_maxWidth->setText(QString::number(blockValue(kMaxWidth)));
    const int province = m_province->findData(blockValue(kProvince));
    // A province code missing from the table leaves the list where it was and marks the code to be
    // kept.
    m_keepProvince = province < 0;
    if (province >= 0)
        m_province->setCurrentIndex(province);
    // The city can be looked up only after the province is set, since that change rebuilds the
    // city list. Without a known province the stored city is kept too.
    const int city = province >= 0 ? m_city->findData(blockValue(kCity)) : -1;
    m_keepCity = city < 0;
    if (city >= 0)
        m_city->setCurrentIndex(city);
    m_filling = false;
    placeRectangleFromBlock();
}

// Checks both widths before writing anything, so a refused pair leaves the whole block unchanged.
// Text that is not a number reads as 0 and fails the range check; 100 and 100 passes, as the two
// may be equal.
void CLPRConfig::onSaveConfig()
{
    const int max = m_maxWidth->text().toInt();
    const int min = m_minWidth->text().toInt();
    if (max < kMinPlateWidth || max > kMaxPlateWidth || min < kMinPlateWidth || min > kMaxPlateWidth || min > max) {
        showFancyMessage(tr("MaxWidth or MinWidth error."));
        return;
    }
    setBlockValue(kMaxWidth, max);
    setBlockValue(kMinWidth, min);
    // A kept code is not overwritten by whatever the list happens to show; only a pick by the
    // operator releases it.
    if (!m_keepProvince && m_province->currentIndex() >= 0)
        setBlockValue(kProvince, m_province->currentData().toInt());
    if (!m_keepCity && m_city->currentIndex() >= 0)
        setBlockValue(kCity, m_city->currentData().toInt());
}

void CLPRConfig::onOK()
{
    onSaveConfig();
    accept();
}

void CLPRConfig::onApply()
{
    onSaveConfig();
}

void CLPRConfig::onCancel()
{
    // A dragged area stays in the block, as with OK.
    accept();
}

// Any state above zero counts as on, a partly checked box included.
void CLPRConfig::onStateChanged(int state)
{
    const bool on = state > 0;
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_city, m_type, m_province, m_maxWidth, m_minWidth, static_cast<QWidget *>(m_label), m_prefix })
        w->setEnabled(on);
}

// The drag is tracked in dialog coordinates, while the outline and the stored area need them
// relative to the picture's corner.
QPoint CLPRConfig::toLabel(const QPoint &dialogPos) const
{
    return dialogPos - m_label->geometry().topLeft();
}

// Returns true for each left press, even one beside the picture, and mousePressEvent then keeps it
// from the base class. The anchor moves with every left press, but a drag opens only on the
// picture.
bool CLPRConfig::pressAt(Qt::MouseButton button, const QPoint &pos)
{
    if (button != Qt::LeftButton)
        return false;
    m_press = pos;
    const QRect g = m_label->geometry();
    // Both ends of the picture count as on it.
    const bool onPicture = pos.x() >= g.left() && pos.x() <= g.left() + g.width() && pos.y() >= g.top()
        && pos.y() <= g.top() + g.height();
    if (!m_dragging && onPicture) {
        m_dragging = true;
        // A null point means no movement yet, which releaseAt checks.
        m_current = QPoint();
    }
    return true;
}

bool CLPRConfig::moveTo(const QPoint &pos)
{
    if (!m_dragging)
        return false;
    // The limits are the dialog's size rounded down to even numbers, so 785 wide allows 0 to 784.
    // The point can therefore lie outside the picture.
    m_current = QPoint(qBound(0, pos.x(), 2 * m_halfWidth), qBound(0, pos.y(), 2 * m_halfHeight));
    // A point on the dialog's left or top edge is remembered but not drawn.
    if (m_current.x() > 0 && m_current.y() > 0)
        onDarwRect(toLabel(m_press), toLabel(m_current), true);
    return true;
}

bool CLPRConfig::releaseAt(Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_dragging)
        return false;
    const QPoint p1 = toLabel(m_press);
    const QPoint p2 = toLabel(m_current);
    // A click without movement, or one below kMinDrag on both axes, stores nothing and leaves the
    // drag open; the next press then only moves the anchor.
    if (m_current.isNull() || (std::abs(p1.x() - p2.x()) < kMinDrag && std::abs(p1.y() - p2.y()) < kMinDrag))
        return true;
    const QSize size = m_label->geometry().size();
    if (size.width() <= 0 || size.height() <= 0)
        return true;
    // Integer division cuts toward zero. On a label 540 wide, a drag from x 135 to 405 stores left
    // 2048 and width 4096; dragged the other way it stores 6144 and -4096, which
    // placeRectangleFromBlock turns back into the same two edges.
    setBlockValue(kAreaLeft, p1.x() * kFull / size.width());
    setBlockValue(kAreaTop, p1.y() * kFull / size.height());
    setBlockValue(kAreaWidth, (p2.x() - p1.x()) * kFull / size.width());
    setBlockValue(kAreaHeight, (p2.y() - p1.y()) * kFull / size.height());
    onDarwRect(p1, p2, true);
    m_press = QPoint();
    m_current = QPoint();
    m_dragging = false;
    return true;
}

bool CLPRConfig::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label)
        return CBoxDialog::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return CBoxDialog::eventFilter(watched, event);
    // Presses on the picture draw the area instead of moving the dialog.
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Brings the position into dialog coordinates, the ones the dialog's own mouse handlers pass
    // on, so both routes share pressAt, moveTo and releaseAt.
    const QPoint pos = m_label->mapTo(this, mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress)
        pressAt(mouse->button(), pos);
    else if (type == QEvent::MouseMove)
        moveTo(pos);
    else
        releaseAt(mouse->button());
    return true;
}

void CLPRConfig::mousePressEvent(QMouseEvent *event)
{
    if (!pressAt(event->button(), event->position().toPoint()))
        CBoxDialog::mousePressEvent(event);
}

// Moves reach the base class whether or not a drag is open, unlike left presses, which stop in
// mousePressEvent.
void CLPRConfig::mouseMoveEvent(QMouseEvent *event)
{
    moveTo(event->position().toPoint());
    CBoxDialog::mouseMoveEvent(event);
}

void CLPRConfig::mouseReleaseEvent(QMouseEvent *event)
{
    releaseAt(event->button());
    CBoxDialog::mouseReleaseEvent(event);
}

// The halves are stored for moveTo, which uses twice their value as its limits. The outline is
// placed again from the block, not from old pixels.
void CLPRConfig::resizeEvent(QResizeEvent *event)
{
    m_halfWidth = event->size().width() / 2;
    m_halfHeight = event->size().height() / 2;
    placeRectangleFromBlock();
    CBoxDialog::resizeEvent(event);
}

// Without a picture the stored area is still outlined, on the empty label.
void CLPRConfig::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    if (!m_picturePath.isEmpty())
        onUpdateCapturePic(m_picturePath);
    else
        placeRectangleFromBlock();
}
