/*
 * Narrows the inherited expression filter with a switch that rejects all rows.
 */
#include "CMyFilterProxyModel.h"

CMyFilterProxyModel::CMyFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void CMyFilterProxyModel::setHideAll(bool on)
{
    m_hideAll = on;
    // Rows already filtered keep their old result until this reruns the filter.
    invalidateFilter();
}

bool CMyFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return !m_hideAll && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
