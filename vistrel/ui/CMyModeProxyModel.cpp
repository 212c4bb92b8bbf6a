/*
 * Rejects each row whatever the pattern or hide-all says; the mode is only stored.
 */
#include "CMyModeProxyModel.h"

CMyModeProxyModel::CMyModeProxyModel(int mode, QObject *parent)
    : CMyFilterProxyModel(parent)
    , m_mode(mode)
{ }

bool CMyModeProxyModel::filterAcceptsRow(int, const QModelIndex &) const
{
    return false;
}
