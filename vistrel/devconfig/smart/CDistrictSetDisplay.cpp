/*
 * Lets the operator place up to three rectangles over a picture and converts them between pixels
 * and 1/8192 units of the picture's size. A caller loads the parameters with initPlateInfo, runs
 * the dialog and fetches the result with getPlateInfo. Dragging changes only the CCoverArea
 * children; m_param takes over their geometry in onOK, so cancelling leaves it as loaded. The
 * count combo decides how many areas are visible and how many are written back.
 */
#include "CDistrictSetDisplay.h"

#include "CCoverArea.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cstring>

namespace {

// The labels of districts 1 to 3: left, middle, right.
QString districtText(int i)
{
    // The index counts from 0. The labels are spelled as UTF-8 bytes, so they do not depend on the
    // source file's encoding.
    switch (i) {
    case 0:
        return QString::fromUtf8("\xE5\xB7\xA6"); // 左
    case 1:
        return QString::fromUtf8("\xE4\xB8\xAD"); // 中
    case 2:
        return QString::fromUtf8("\xE5\x8F\xB3"); // 右
    default:
        return QString();
    }
}

// 1/8192 units of an area side to pixels, truncated toward zero.
int toPixels(int side, int32_t units)
{
    // The product is formed in 64 bits before the division. A side of 630 and 4096 units give 315
    // pixels.
    return int(double(qint64(side) * units) / 8192.0);
}

// Pixels to 1/8192 units of an area side, in 32-bit arithmetic.
int32_t toUnits(int pixels, int side)
{
    // Both directions truncate, so a value can shrink on the way: on a side of 630, 1000 units
    // become 76 pixels, and 76 pixels become 988 units. The product fits 32 bits up to 262143
    // pixels. An empty side gives 0 instead of a division by zero.
    return side > 0 ? int32_t(pixels * 8192) / side : 0;
}

} // namespace

CDistrictSetDisplay::CDistrictSetDisplay(QWidget *parent)
    : CBoxDialog(parent)
    , m_param(std::make_unique<Tesra_PgsDetectParam>())
{
    // Until initPlateInfo or onOK changes them, the parameters read as zero, with no districts.
    std::memset(m_param.get(), 0, sizeof(Tesra_PgsDetectParam));
    setObjectName(QStringLiteral("BoxDialog_CDistrictSetDisplay"));
    setWindowTitle(tr("Regional Settings"));
    setRoundedCorners(false);
    setTitleGradientHeight(65);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(scaledPixels(10), scaledPixels(40), scaledPixels(10), scaledPixels(10));
    grid->setSpacing(scaledPixels(10));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setFixedSize(scaledPixels(630), scaledPixels(360));
    // The picture spans the whole row so that the buttons' column never
    // pushes it off its place at the margins.
    grid->addWidget(m_picture, 0, 0, 1, 5, Qt::AlignLeft | Qt::AlignTop);

    auto *label = new QLabel(tr("Number of CarParking"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 2, 0);
    m_count = new QComboBox(this);
    m_count->setObjectName(QStringLiteral("comboBox"));
    m_count->setFixedSize(scaledPixels(80), scaledPixels(22));
    m_count->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    grid->addWidget(m_count, 2, 1);
    grid->setColumnStretch(2, 1);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("CommonToolButton"));
    ok->setFixedSize(scaledPixels(75), scaledPixels(25));
    grid->addWidget(ok, 2, 3);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CommonToolButton"));
    cancel->setFixedSize(scaledPixels(75), scaledPixels(25));
    grid->addWidget(cancel, 2, 4);

    m_baseHeight = scaledPixels(470);
    setFixedSize(scaledPixels(660), m_baseHeight);

    m_count->setCurrentIndex(0);
    // Connected after the items and index are set, so building the dialog does not yet run
    // onShowNumChange and create areas.
    connect(m_count, &QComboBox::currentIndexChanged, this, &CDistrictSetDisplay::onShowNumChange);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &CDistrictSetDisplay::onOK);
}

CDistrictSetDisplay::~CDistrictSetDisplay() = default;

// Null for an index outside 0 to 2, and for an area that has not been created yet.
CCoverArea *CDistrictSetDisplay::districtArea(int i) const
{
    return i >= 0 && i < kDistricts ? m_areas[i] : nullptr;
}

CCoverArea *CDistrictSetDisplay::ensureArea(int i, const QString &text)
{
    // The limit and text of the first call stay with the area; later calls ignore the text. The
    // dialog owns the area as its Qt parent.
    if (!m_areas[i])
        m_areas[i] = new CCoverArea(getVideoArea(), this, 0, text);
    return m_areas[i];
}

QRect CDistrictSetDisplay::getVideoArea()
{
    // Before the first layout the label still sits at the origin: its place
    // in the finished layout stands in.
    if (m_picture->x() == 0)
        return QRect(scaledPixels(10), scaledPixels(40), scaledPixels(630), scaledPixels(360));
    return m_picture->geometry();
}

int CDistrictSetDisplay::initPlateInfo(Tesra_PgsDetectParam *config, QString strImage)
{
    // A null config keeps the parameters already held and only places the areas again.
    if (config)
        std::memcpy(m_param.get(), config, sizeof(Tesra_PgsDetectParam));
    const QRect area = getVideoArea();
    // All three areas are placed, even those beyond the count, so raising the count later shows
    // them at their stored positions. This loop also has to create them first, because
    // onShowNumChange would create them without a label.
    for (int i = 0; i < kDistricts; ++i) {
        const Tesra_PgsDistrict &d = m_param->Districts[i];
        // With the picture at (10, 40) and 630 x 360 in size, X 2048 and Y 4096 give 10 + 157 =
        // 167 and 40 + 180 = 220.
        ensureArea(i, districtText(i))
            ->setGeometry(area.x() + toPixels(area.width(), d.X), area.y() + toPixels(area.height(), d.Y),
                toPixels(area.width(), d.Width), toPixels(area.height(), d.Height));
    }
    // A count of 2 selects index 1; a count of 0 gives -1, which clears the selection and hides
    // every area.
    const int index = m_param->DistrictCount - 1;
    m_count->setCurrentIndex(index >= 0 && index < m_count->count() ? index : -1);
    // Called directly because the combo emits nothing when its index stays the same.
    onShowNumChange(index);
    m_picturePath = strImage;
    if (!strImage.isEmpty())
        onUpdateCapturePic(strImage);
    return 1;
}

int CDistrictSetDisplay::getPlateInfo(Tesra_PgsDetectParam *config)
{
    if (config)
        std::memcpy(config, m_param.get(), sizeof(Tesra_PgsDetectParam));
    return 1;
}

void CDistrictSetDisplay::onShowNumChange(int index)
{
    for (int i = 0; i < kDistricts; ++i)
        ensureArea(i, QString())->setVisible(i <= index);
}

void CDistrictSetDisplay::onUpdateCapturePic(QString pic)
{
    // The image supplies the proportions and the pixmap is what gets shown; both have to load. The
    // width test also guards the division below.
    const QImage image(pic);
    const QPixmap pixmap(pic);
    if (image.isNull() || image.width() <= 0 || pixmap.isNull()) {
        // Nothing to show: the label keeps its size, and no earlier
        // picture (perhaps of another channel) stays under the districts.
        m_picture->clear();
        return;
    }
    // The width stays and the height follows the picture. At scale 1, a 640 x 480 picture becomes
    // 630 x 472, and the dialog grows from 470 to 582; a flatter picture keeps it at 470.
    const int width = m_picture->width();
    const int height = int(double(image.height()) / double(image.width()) * width);
    m_picture->setFixedSize(width, height);
    m_picture->setPixmap(pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // A picture taller than the default area grows the dialog, so that the
    // count and the buttons stay below it.
    setFixedHeight(std::max(m_baseHeight, m_baseHeight + height - scaledPixels(360)));
}

void CDistrictSetDisplay::onOK()
{
    const QRect area = getVideoArea();
    const int index = m_count->currentIndex();
    // With no count selected the parameters stay as loaded, and the dialog is still accepted.
    // Districts beyond the chosen count keep their stored values.
    if (index >= 0) {
        m_param->DistrictCount = index + 1;
        for (int i = 0; i < m_param->DistrictCount && i < kDistricts; ++i) {
            const QRect g = m_areas[i] ? m_areas[i]->geometry() : QRect();
            Tesra_PgsDistrict &d = m_param->Districts[i];
            // The areas sit in dialog coordinates, so the picture's origin is taken off before the
            // conversion.
            d.X = toUnits(g.left() - area.x(), area.width());
            d.Y = toUnits(g.top() - area.y(), area.height());
            d.Width = toUnits(g.width(), area.width());
            d.Height = toUnits(g.height(), area.height());
        }
    }
    accept();
}
