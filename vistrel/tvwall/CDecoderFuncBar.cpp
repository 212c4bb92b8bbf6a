/*
 * Draws a bar of three buttons and paints the header rows of a tree. The bar's constructor builds
 * the buttons and passes their clicks on as its own signals; a resize puts them at fixed places
 * and a repaint draws the shape behind them. The delegate sorts rows as they are painted: a row
 * with a parent goes to the standard delegate, a top-level row gets a shaded strip with text from
 * headerText.
 */
#include "tvwall/CDecoderFuncBar.h"

#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QTreeView>

namespace {

// The icon fills the whole button, and the parent widget owns the button.
QToolButton *makeButton(QWidget *parent, const QString &image)
{
    auto *button = new QToolButton(parent);
    button->resize(scaledPixels(42), scaledPixels(42));
    button->setIcon(QIcon(skinPath() + image));
    button->setIconSize(QSize(scaledPixels(42), scaledPixels(42)));
    button->setObjectName(QStringLiteral("CommonToolButton"));
    return button;
}

} // namespace

CDecoderFuncBar::CDecoderFuncBar(QWidget *parent)
    : QFrame(parent)
    , m_save(makeButton(this, QStringLiteral("/icon/PreProgramSave.png")))
    , m_saveAs(makeButton(this, QStringLiteral("/icon/PreProgramResave.png")))
    , m_addTourPlan(makeButton(this, QStringLiteral("/icon/AddTourPlan.png")))
{
    resize(scaledPixels(300), scaledPixels(52));
    connect(m_save, &QToolButton::clicked, this, &CDecoderFuncBar::savePreProgram);
    connect(m_saveAs, &QToolButton::clicked, this, &CDecoderFuncBar::saveAsPreProgram);
    connect(m_addTourPlan, &QToolButton::clicked, this, &CDecoderFuncBar::addTourPlan);
}

QSize CDecoderFuncBar::minimumSizeHint() const
{
    return QSize(scaledPixels(300), scaledPixels(52));
}

void CDecoderFuncBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Left edges 50, 129 and 208 with 42-wide buttons leave gaps of 37 and end at 250, so the
    // 300-wide bar has a margin of 50 on both sides.
    m_save->move(scaledPixels(50), 0);
    m_saveAs->move(scaledPixels(129), 0);
    m_addTourPlan->move(scaledPixels(208), 0);
}

void CDecoderFuncBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // The background keeps its unscaled shape; only the buttons scale.
    QPainterPath path;
    // arcTo draws a line to the start of its arc, then sweeps counterclockwise. The result is a
    // trapezoid, 35 to 265 across near the top and 20 to 280 near the bottom.
    path.moveTo(265, 25);
    path.arcTo(QRectF(245, 20.5, 20, 10), 0, 90);
    path.lineTo(45, 21);
    path.arcTo(QRectF(35, 20, 20, 10), 90, 90);
    path.lineTo(20, 45);
    path.arcTo(QRectF(20, 40, 10, 10), 180, 90);
    path.lineTo(275, 50);
    path.arcTo(QRectF(270, 40, 10, 10), 270, 90);
    path.closeSubpath();

    QLinearGradient gradient(0, 0, 0, 52);
    gradient.setColorAt(0, QColor(42, 68, 63, 255));
    gradient.setColorAt(1, QColor(25, 25, 25, 255));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen = painter.pen();
    pen.setColor(Qt::red);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(gradient);
    painter.drawPath(path);
}

SheetDelegate::SheetDelegate(QTreeView *view, QObject *parent)
    : QItemDelegate(parent)
    , m_view(view)
{ }

QString SheetDelegate::headerText(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QRect textRect = option.rect.adjusted(18, 0, -4, 0); // left + 18, width - 22
    return option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
}

void SheetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QAbstractItemModel *model = index.model();
    if (!model || model->parent(index).isValid()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    QColor base(230, 230, 230);
    const QBrush button = option.palette.button();
    // A gradient or texture brush has no single colour to shade, so the light grey stays.
    if (!button.gradient() && button.texture().isNull())
        base = button.color();
    const QColor outline = base.darker(150);
    const QColor highlight = base.lighter(130);
    // If the previous row is expanded, its children lie just above this strip, which then needs
    // its own top line and a highlight one pixel lower.
    const bool topLine = index.row() > 0 && m_view
        && m_view->isExpanded(model->index(index.row() - 1, index.column(), index.parent()));

    const QRect r = option.rect;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(102));
    gradient.setColorAt(1, base.darker(106));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRect(r);

    const int shift = topLine ? 1 : 0;
    painter->setPen(highlight);
    painter->drawLine(r.topLeft() + QPoint(0, shift), r.topRight() + QPoint(0, shift));
    painter->setPen(outline);
    if (topLine)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();

    // After restore() the text uses the caller's pen. This rectangle must match the one in
    // headerText, or the elided text would not fit: a width of 200 leaves 178.
    const QRect textRect = r.adjusted(18, 0, -4, 0);
    const bool enabled = !m_view || m_view->isEnabled();
    QStyle *style = m_view ? m_view->style() : nullptr;
    if (style)
        style->drawItemText(painter, textRect, Qt::AlignCenter, option.palette, enabled, headerText(option, index));
}

QSize SheetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Child rows grow by this amount too.
    return QItemDelegate::sizeHint(option, index) + QSize(2, 4);
}
