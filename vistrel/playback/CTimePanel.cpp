/*
 * Ties a time axis, a tree of rows and the mouse together. The axis and the rows pass their events
 * through eventFilter first, which drags or zooms the axis, keeps the pointer's position and time,
 * and turns a short press on a row into currentTimeChanged. The axis is laid out to start where
 * the tree's second column starts, so an x from either means the same time. addRow appends to the
 * tree, m_rows and m_rowNames together, so one index reaches all three.
 */
#include "CTimePanel.h"

#include "CTimeAxle.h"
#include "CTimePanelItem.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace {

// Compared with the net horizontal movement since the press: 4 pixels is still a click, 5 is a
// drag.
constexpr double kClickSlop = 5;

double scale()
{
    return CMainIni::getScale();
}

} // namespace

CTimePanel::CTimePanel(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_axis = new CTimeAxle(this);
    m_axis->installEventFilter(this);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TimeLinePanel"));
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setIndentation(0);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnCount(2);
    m_tree->setColumnWidth(0, int(190 * scale()));
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_tree->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_tree->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));

    addRows(4);
    setCurrentRow(0);
    // Connected after the first row is made current, so building the panel does not run the slot.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CTimePanel::onCurrentChuanged);
}

// ---- Rows ----

void CTimePanel::addRow(const QString &name)
{
    // The count before appending is the new row's index, and the fallback name is one higher: the
    // first row has index 0 and shows "(1)". Only a null name gets the fallback; an empty but
    // non-null one is kept as it is.
    const int n = rowCount();
    const QString rowName = name.isNull() ? QStringLiteral("(%1)").arg(n + 1) : name;
    auto *item = new QTreeWidgetItem(m_tree);
    item->setText(0, rowName);
    item->setTextAlignment(0, Qt::AlignCenter);

    auto *row = new CTimePanelItem;
    row->setObjectName(rowName);
    row->setAxis(m_axis);
    row->setRowIndex(n);
    // Without tracking, moves would arrive only while a button is held, and the time under a
    // hovering pointer would not follow.
    row->setMouseTracking(true);
    row->installEventFilter(this);
    item->setSizeHint(1, QSize(-1, row->height()));
    // The tree takes ownership of the row widget here, so m_rows holds plain pointers that are not
    // deleted by the panel.
    m_tree->setItemWidget(item, 1, row);
    m_rows.append(row);
    m_rowNames.append(rowName);
}

void CTimePanel::addRows(int count)
{
    for (int i = 0; i < count; ++i)
        addRow(QString());
}

void CTimePanel::addRows(const QStringList &names)
{
    for (const QString &name : names)
        addRow(name);
}

CTimePanelItem *CTimePanel::row(int index) const
{
    // Null for an index out of range; the slots below rely on this to ignore rows that do not
    // exist.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

QString CTimePanel::rowText(int index) const
{
    QTreeWidgetItem *item = m_tree->topLevelItem(index);
    return item ? item->text(0) : QString();
}

void CTimePanel::setDate(const QDate &d)
{
    m_axis->setDate(d);
}

void CTimePanel::setRowText(int index, const QString &text)
{
    if (index < 0 || index >= m_rowNames.size())
        return;
    QTreeWidgetItem *item = m_tree->topLevelItem(index);
    if (!item)
        return;
    const QString &base = m_rowNames.at(index);
    // The text is joined to the stored name, not to the label on show, so repeated calls do not
    // pile up: "(1)" with "Gate" gives "(1) Gate", then with "Yard" gives "(1) Yard". Empty text
    // brings the bare name back.
    item->setText(0, text.isEmpty() ? base : QStringLiteral("%1 %2").arg(base, text));
}

int CTimePanel::currentRow() const
{
    return m_tree->indexOfTopLevelItem(m_tree->currentItem());
}

void CTimePanel::setNameColumnWidth(int w)
{
    m_tree->setColumnWidth(0, w);
}

QDateTime CTimePanel::xToTime(int x) const
{
    return m_axis->xToTime(x);
}

// ---- Slots ----

void CTimePanel::clear(int index)
{
    // A valid index empties that row alone and leaves its label. An index that names no row, such
    // as the default -1, empties all the rows and also resets their labels.
    if (CTimePanelItem *one = row(index)) {
        one->clear();
        one->update();
        return;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->clear();
        m_rows.at(i)->update();
        setRowText(i, QString());
    }
}

void CTimePanel::addTime(int nIndex, QDateTime nStart, QDateTime nEnd, QColor color)
{
    if (CTimePanelItem *one = row(nIndex)) {
        one->addTime(nStart, nEnd, color);
        one->update();
    }
}

void CTimePanel::addHighlight(int nIndex, QDateTime nStart, QDateTime nEnd)
{
    if (CTimePanelItem *one = row(nIndex))
        one->addHighlight(nStart, nEnd);
}

void CTimePanel::clearHighlight(int index)
{
    if (CTimePanelItem *one = row(index))
        one->clearHighlight();
}

void CTimePanel::setCurrentTime(int nIndex, QDateTime nTime)
{
    if (CTimePanelItem *one = row(nIndex))
        one->setCurrentTime(nTime);
}

void CTimePanel::setCurrentRow(int row)
{
    // A change of current item comes back through onCurrentChuanged, so currentRowChanged is
    // emitted for calls from code as well as for the user's clicks.
    if (QTreeWidgetItem *item = m_tree->topLevelItem(row))
        m_tree->setCurrentItem(item);
}

void CTimePanel::onCurrentChuanged(QTreeWidgetItem *item)
{
    Q_EMIT currentRowChanged(item ? m_tree->indexOfTopLevelItem(item) : -1);
}

// ---- Input ----

bool CTimePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Both m_axis and known rows go on from here. A row installs the filter before it joins
    // m_rows, so events sent in between take the plain path.
    auto *rowWidget = qobject_cast<CTimePanelItem *>(watched);
    if (rowWidget && !m_rows.contains(rowWidget))
        rowWidget = nullptr;
    if (watched != m_axis && !rowWidget)
        return QFrame::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_lastPos = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_dragDistance = 0;
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pointerPos = mouse->position().toPoint();
        const int dx = m_pointerPos.x() - m_lastPos.x();
        // dx is the step since the last event, and the sum is signed: a press at 100 with moves to
        // 102 and 103 adds 2 and 1, giving 3, which still counts as a click. Moves without a
        // button add up too, which is why each press starts again from 0.
        m_dragDistance += dx;
        m_lastPos = m_pointerPos;
        // Exactly the left button: a move with a second button held as well does not drag the
        // axis.
        if (mouse->buttons() == Qt::LeftButton)
            m_axis->drag(dx);
        // Read after the drag, so the text matches the axis as it now stands.
        m_pointerTimeText = xToTime(m_pointerPos.x()).toString(QStringLiteral("hh:mm:ss"));
        update();
        break;
    }
    case QEvent::MouseButtonRelease: {
        // The release's own position: a click that no move came before (the
        // rows scrolled under a resting pointer) still names its place.
        m_pointerPos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (std::fabs(m_dragDistance) < kClickSlop && rowWidget)
            Q_EMIT currentTimeChanged(rowWidget->rowIndex(), xToTime(m_pointerPos.x()));
        break;
    }
    case QEvent::Wheel: {
        const int steps = static_cast<QWheelEvent *>(event)->angleDelta().y() / 8;
        if (steps > 0)
            m_axis->zoomOut();
        else
            m_axis->zoomIn();
        // The pointer has not moved, but zooming changed the time under it.
        m_pointerTimeText = xToTime(m_pointerPos.x()).toString(QStringLiteral("hh:mm:ss"));
        update();
        // The event ends here; passed on, it could also scroll the tree.
        return true;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void CTimePanel::enterEvent(QEnterEvent *event)
{
    QFrame::enterEvent(event);
    m_hover = true;
}

void CTimePanel::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    m_hover = false;
    update();
}

// ---- Geometry and painting ----

void CTimePanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w0 = m_tree->columnWidth(0);
    const int h40 = int(40 * scale());
    // The axis begins at the name column's right edge, which gives it the same x origin as the row
    // widgets below.
    m_axis->setGeometry(w0, 0, width() - w0, h40);
    m_tree->setGeometry(0, h40, width(), int(height() - 40 * scale()));
}

void CTimePanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const double s = scale();
    const int h40 = int(40 * s);
    QPainter painter(this);
    painter.fillRect(QRect(1, 1, width(), int(16 * s)), skinColor(SkinPlayBackTimeBack));
    painter.setPen(skinColor(SkinTitleTextColor));
    painter.drawLine(0, h40, width(), h40);
    QPen pen(Qt::white);
    pen.setStyle(Qt::DashDotLine);
    painter.setPen(pen);
    if (m_hover) {
        const int w0 = m_tree->columnWidth(0);
        painter.drawText(int(m_pointerPos.x() + 127 * s), h40, m_pointerTimeText);
        // The stored x counts from the left edge of a row or the axis, so the name column's width
        // turns it into a panel x: 50 with a 190 pixel column is drawn at 240.
        painter.drawLine(m_pointerPos.x() + w0, h40, m_pointerPos.x() + w0, height());
    }
}
