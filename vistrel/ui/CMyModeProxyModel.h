// A filter proxy that shows no rows at all.
#pragma once

#include "CMyFilterProxyModel.h"

class CMyModeProxyModel : public CMyFilterProxyModel
{
    Q_OBJECT

public:
    explicit CMyModeProxyModel(int mode, QObject *parent = nullptr);

    int mode() const { return m_mode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_mode;
};
