/*
 * Keeps a filter proxy between the view and whatever model it is given, and turns typed patterns
 * into the proxy's expression. A filter change can drop rows and with them their expanded state,
 * so setHideAll and searchActived expand again afterwards; patternChanged alone does not. Mouse
 * presses and releases are turned into signals after or instead of the base handling.
 */
#include "CMyFilterTreeView.h"

#include "CMyFilterProxyModel.h"
#include "core/CMainIni.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// The check box strip: from the row's left edge to 25 pixels right of it.
const int kCheckStrip = 25;

} // namespace

CMyFilterTreeView::CMyFilterTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("FileterTreeView"));
    m_proxy = new CMyFilterProxyModel(this);
    // Calls the base version, since the override would make the proxy its own source.
    QTreeView::setModel(m_proxy);
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    setHeaderHidden(true);
    setAutoScroll(true);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont f = font();
    f.setPointSize(CMainIni::getFontSize());
    setFont(f);
    connect(this, &QTreeView::collapsed, this, &CMyFilterTreeView::onexpand_collapse);
    connect(this, &QTreeView::expanded, this, &CMyFilterTreeView::onexpand_collapse);
}

void CMyFilterTreeView::setModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
}

QSize CMyFilterTreeView::sizeHint() const
{
    QSize size = QAbstractScrollArea::sizeHint();
    size.setWidth(200);
    return size;
}

void CMyFilterTreeView::setHideAll(bool on)
{
    m_proxy->setHideAll(on);
    // Clears the pattern as well, so switching hide-all off shows every row rather than the last
    // search.
    patternChanged(QString());
    expand();
}

void CMyFilterTreeView::expand()
{
    const int rows = m_proxy->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (!isExpanded(index))
            QTreeView::expand(index);
    }
}

void CMyFilterTreeView::onexpand_collapse()
{
    resizeColumnToContents(0);
}

void CMyFilterTreeView::patternChanged(const QString &pattern)
{
    QString expression = pattern;
    // Typing 10.0 gives the expression 10\.0, which does not match 1050.
    expression.replace(QLatin1String("."), QLatin1String("\\."));
    m_proxy->setFilterRegularExpression(QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption));
}

void CMyFilterTreeView::searchActived(const QString &text)
{
    patternChanged(text);
    expand();
}

void CMyFilterTreeView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    // The base class has just moved the current index to the pressed row. A press on empty space
    // may leave an older one, which the rectangle test rejects.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !visualRect(current).contains(event->position().toPoint()))
        return;
    if (event->buttons() == Qt::RightButton)
        Q_EMIT rightClicked(current);
    else if (event->buttons() == Qt::LeftButton)
        Q_EMIT leftClicked(current);
}

void CMyFilterTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QVariant state = index.data(Qt::CheckStateRole);
        const QRect rect = visualRect(index);
        if (state.isValid() && pos.x() >= rect.x() && pos.x() <= rect.x() + kCheckStrip) {
            // Only an unchecked row becomes checked; a partially checked one becomes unchecked.
            const Qt::CheckState next
                = static_cast<Qt::CheckState>(state.toInt()) == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
            // model() is the proxy, which passes the new state on to the source model.
            model()->setData(index, next, Qt::CheckStateRole);
            Q_EMIT checkChanged(index);
            // Skips the base handler, whose delegate could toggle a checkable row a second time.
            return;
        }
    }
    QTreeView::mouseReleaseEvent(event);
}

void CMyFilterTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
}
