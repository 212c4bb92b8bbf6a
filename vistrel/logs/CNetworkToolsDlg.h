// The "Network Tools" dialog: the ping page alone, opened from the drop log's
// detail for one camera. The caller creates it once and for each use calls
// setPingTarget, exec() and stopPing.
#pragma once

#include "ui/CDialogWidget.h"

class CNetworkTools;

class CNetworkToolsDlg : public CDialogWidget
{
    Q_OBJECT

public:
    explicit CNetworkToolsDlg(QWidget *parent = nullptr);

    void setPingTarget(long lDeviceID, const QString &address, const QString &gateway);
    void stopPing();
    CNetworkTools *page() const { return m_page; }

private:
    CNetworkTools *m_page = nullptr;
};
