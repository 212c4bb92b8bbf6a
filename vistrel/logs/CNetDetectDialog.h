// The modal "Net Detect" dialog of one device: three navigation buttons over
// a stack of three pages (drop log, ping tools, traffic). The live page
// creates it once, then for each device calls initDlg, exec() and, once it
// has closed, clearData.
#pragma once

#include "ui/CDialogWidget.h"

#include <QMap>

class CNetDetectBaseWidget;
class CVCenterButton;
class QStackedLayout;

class CNetDetectDialog : public CDialogWidget
{
    Q_OBJECT

public:
    explicit CNetDetectDialog(QWidget *parent = nullptr);

    CNetDetectBaseWidget *page(int index) const { return m_pages.value(index, nullptr); }
    CVCenterButton *button(int index) const { return m_buttons.value(index, nullptr); }
    QWidget *currentPage() const;

public Q_SLOTS:
    void onButtonClicked(int nIndex);
    void setCurrentIndex(int nIndex);
    // Gives the device to the three pages and opens on the drop log.
    void initDlg(long lDeviceID);
    // Stops and empties every page.
    void clearData();

private:
    QMap<int, CVCenterButton *> m_buttons;
    QMap<int, CNetDetectBaseWidget *> m_pages;
    QStackedLayout *m_stack = nullptr;
};
