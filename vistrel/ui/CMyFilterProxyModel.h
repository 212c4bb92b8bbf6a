// The proxy of the filter tree: rows whose column-0 text contains a match of
// the filter expression, at every level on its own (a matching child of a
// non-matching parent stays hidden); none at all while hide-all is set.
#pragma once

#include <QSortFilterProxyModel>

class CMyFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CMyFilterProxyModel(QObject *parent = nullptr);

    bool hideAll() const { return m_hideAll; }
    void setHideAll(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_hideAll = false;
};
