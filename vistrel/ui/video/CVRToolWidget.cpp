/*
 * Builds a grid of checkable shape buttons for one fisheye type and keeps the checked one in step
 * with the current mount and shape. The type fixes the button set once, in the constructor; both a
 * click and an outside call then go through setMountAndShape, which stores the pair and redoes the
 * checks. Only a click is also reported by signal. Button ids carry the pair, so no separate
 * lookup table is needed.
 */
#include "CVRToolWidget.h"

#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// Image names; also the source texts of the tool tips.
const char *const kShapeNames[] = { QT_TRANSLATE_NOOP("CVRToolWidget", "Ball"),
    QT_TRANSLATE_NOOP("CVRToolWidget", "Ball_Hat"), QT_TRANSLATE_NOOP("CVRToolWidget", "Ball_Bowl"),
    QT_TRANSLATE_NOOP("CVRToolWidget", "Cylinder"), QT_TRANSLATE_NOOP("CVRToolWidget", "Cylinders"),
    QT_TRANSLATE_NOOP("CVRToolWidget", "Rectangle"), QT_TRANSLATE_NOOP("CVRToolWidget", "Rectangle_2R"),
    QT_TRANSLATE_NOOP("CVRToolWidget", "Grid_4R"), QT_TRANSLATE_NOOP("CVRToolWidget", "Grid_1O_5R"),
    QT_TRANSLATE_NOOP("CVRToolWidget", "Grid_1L_2R"), QT_TRANSLATE_NOOP("CVRToolWidget", "Grid_3R") };
const int kShapes = 11;
const int kOneRow = 4; // mount row of the one-row set

bool isTwoRowType(int type)
{
    return type == 1 || type == 2 || type == 4;
}

bool isOneRowType(int type)
{
    return type == 3 || type == 5;
}

} // namespace

CVRToolWidget::CVRToolWidget(int fishType, int mount, int shape, QWidget *parent)
    : QWidget(parent)
    , m_fishType(fishType)
    , m_mount(mount)
    , m_shape(shape)
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setObjectName(QStringLiteral("VRtoolWidget"));
    m_group = new QButtonGroup(this);
    // Checks are set by setMountAndShape alone, so the group must not fight it.
    m_group->setExclusive(false);
    // idClicked comes from clicks and not from setChecked, so redoing the checks in
    // setMountAndShape cannot lead back into onBtnClicked.
    connect(m_group, &QButtonGroup::idClicked, this, &CVRToolWidget::onBtnClicked);
    // The buttons must exist before setMountAndShape looks them up by id to check one.
    buildButtons();
    setMountAndShape(mount, shape);
}

QToolButton *CVRToolWidget::makeButton(const QString &image, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    const int side = scaledPixels(20);
    button->setMaximumSize(side, side);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    button->setChecked(false);
    const QString folder = skinPath() + QStringLiteral("/icons");
    // Both arguments go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the skin folder is not taken for a place marker.
    button->setStyleSheet(QStringLiteral("QToolButton{border:0px;background: transparent;border-image:url(%1/Faskel/"
                                         "VR_%2_Normal.png)}QToolButton:hover{border:0px;background: "
                                         "transparent;border-image:url(%1/Faskel/VR_%2_Select.png)}QToolButton:press{"
                                         "border:0px;background: transparent;border-image:url(%1/Faskel/"
                                         "VR_%2_Select.png)}QToolButton:checked{border:0px;background: "
                                         "transparent;border-image:url(%1/Faskel/VR_%2_Select.png);color:rgb(250,"
                                         "250,250)}")
                              .arg(folder, image));
    return button;
}

// The id carries mount and shape, while shape alone picks the tool tip. The image is passed
// separately because it can differ from the shape's own name.
void CVRToolWidget::addShapeButton(int id, int shape, const QString &image, int row, int column)
{
    QToolButton *button = makeButton(image, tr(kShapeNames[shape]));
    m_group->addButton(button, id);
    m_layout->addWidget(button, row, column);
}

void CVRToolWidget::buildButtons()
{
    // Type 0 gets no buttons and stays hidden; a type outside 0 to 5 gets none either, so later
    // lookups in the group return null.
    if (m_fishType == 0) {
        hide();
        return;
    }
    if (isOneRowType(m_fishType)) {
        const int shapes[] = { 0, 3, 5, 7, 10 };
        for (int column = 0; column < 5; ++column) {
            const int shape = shapes[column];
            // The one-row set shows its first shape with the double panorama picture.
            const QString image = shape == 0 ? QStringLiteral("Cylinders") : QLatin1String(kShapeNames[shape]);
            // With 4 x 11 = 44 as the base, the five ids are 44, 47, 49, 51 and 54.
            addShapeButton(kOneRow * kShapes + shape, shape, image, 0, column);
        }
    } else if (isTwoRowType(m_fishType)) {
        m_ceiling = makeButton(QStringLiteral("Ceiling"), tr("Ceiling"));
        m_layout->addWidget(m_ceiling, 0, 0);
        // Column 0 holds the mount button, so shape s lands in column s + 1 with id s. Shape 10 is
        // not offered here.
        for (int shape = 0; shape <= 9; ++shape)
            addShapeButton(shape, shape, QLatin1String(kShapeNames[shape]), 0, shape + 1);
        m_wall = makeButton(QStringLiteral("Wall"), tr("Wall"));
        m_layout->addWidget(m_wall, 1, 0);
        // The wall row offers two shapes only, with ids 11 + 0 = 11 and 11 + 5 = 16.
        addShapeButton(kShapes + 0, 0, QLatin1String(kShapeNames[0]), 1, 1);
        addShapeButton(kShapes + 5, 5, QLatin1String(kShapeNames[5]), 1, 2);
    }
}

int CVRToolWidget::layoutKind() const
{
    if (isTwoRowType(m_fishType))
        return 1;
    if (isOneRowType(m_fishType))
        return 2;
    return 0;
}

void CVRToolWidget::setMountAndShape(int mount, int shape)
{
    // The pair is stored even when no button matches it, so mount() and shape() return what was
    // last set.
    m_mount = mount;
    m_shape = shape;
    if (m_fishType > 5)
        return;
    if (m_fishType == 0) {
        hide();
        return;
    }
    // Ids 0 to 43 span mount rows 0 to 3 and 44 to 54 the one-row set. Most ids in these ranges
    // have no button, hence the null check in the loop.
    int first = 0;
    int last = 43;
    if (isOneRowType(m_fishType)) {
        first = 44;
        last = 54;
    } else if (m_ceiling && m_wall) {
        m_ceiling->setChecked(mount == 0);
        m_wall->setChecked(mount == 1);
    }
    for (int id = first; id <= last; ++id) {
        if (QAbstractButton *button = m_group->button(id))
            button->setChecked(false);
    }
    // A pair without a button, such as mount 1 with shape 3 (id 14), leaves every shape button
    // unchecked.
    if (QAbstractButton *button = m_group->button(mount * kShapes + shape))
        button->setChecked(true);
}

void CVRToolWidget::setSmall(int mode)
{
    // m_sizeMode starts at -1, so the first call with 0 or 1 always sets the sizes.
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    const int side = scaledPixels(mode == 1 ? 10 : 20);
    const QSize size(side, side);
    if (m_ceiling)
        m_ceiling->setFixedSize(size);
    if (m_wall)
        m_wall->setFixedSize(size);
    // The upper bound is inclusive because row 4 holds the one-row set.
    for (int row = 0; row <= kOneRow; ++row) {
        for (int shape = 0; shape < kShapes; ++shape) {
            if (QAbstractButton *button = m_group->button(row * kShapes + shape))
                button->setFixedSize(size);
        }
    }
}

void CVRToolWidget::onBtnClicked(int id)
{
    if (id < 0)
        return;
    // Id 16 splits into mount 1, shape 5, and id 49 into mount 4, shape 5. In a non-exclusive
    // group a click on the checked button unchecks it; this call checks it again before the choice
    // is reported.
    setMountAndShape(id / kShapes, id % kShapes);
    Q_EMIT sig_setVRMountAndShapeType(id / kShapes, id % kShapes);
}

void CVRToolWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Alpha 200 of 255 lets about a fifth of what lies behind show through.
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
}
