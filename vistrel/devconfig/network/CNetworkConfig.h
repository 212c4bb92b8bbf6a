// The network window of the device configuration window (function page 17):
// a tab per network service of the bound device, TCP/IP always and every
// other row of the tab table only while its byte of the ability record is
// set, with Apply, OK and Cancel below. A page is built the first time its
// tab is needed and kept for the window's life; Apply and OK save the page
// of the current tab only.
//
// The tabs are laid out again on every Show (TCP/IP current) and whenever
// the bound device's ability record arrives while the window shows, so they
// follow the device and not the record of the one bound before.
//
// Requests outside the page pattern (Wi-Fi search, PMS clear, mail, FTP and
// dynamic-DNS results) pass through the seven relay signals: the frame
// connects its side once; a page's side is connected right after the page
// is built.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CNetworkConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    // Rows of the tab table: row 0 is TCP/IP.
    static constexpr int kRows = 27;

    explicit CNetworkConfig(QWidget *parent = nullptr);

    // The page of a row once built; null before.
    void setVisible(bool visible) override;
    QWidget *page(int row) const { return row >= 0 && row < kRows ? m_pages[row] : nullptr; }
    // The tab title of a row, as shown.
    static QString rowTitle(int row);
    // The ability byte that switches a row on; -1 for TCP/IP.
    static int rowAbility(int row);

Q_SIGNALS:
    void emitSearchWifiDevices(char *buffer);
    void getSeviceWifiDevices(char *record);
    void emitclearPhoneInfoNum(int cmd, char *record, int length);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateNetEmailTestResult(long login, int channel, int result);
    void updateNetFtpTestResult(long login, int channel, int result);
    void updateDDNSStatus(long login, int channel, int cmd, char *record, int result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *pageOfRow(int row);
    // Makes the tabs those the ability record allows. Unchanged tabs stay;
    // otherwise TCP/IP is made current first, so no other page comes up (and
    // reads) on the way.
    void layOutTabs();
    void followAbilities();
    void listenToFrame();

    QWidget *m_pages[kRows] = {};
    bool m_listening = false;
};
