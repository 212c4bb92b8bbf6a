// The network pages still to be written: each carries its real class name,
// config id and record length, reads its record when shown and sends nothing;
// the five with relays carry the signals and slots the network window
// connects. A page leaves this file when its real one is written (and its
// row in the window's tab table names the real class).
#pragma once

#include "CNetPageBase.h"

class QLabel;

class CNetPendingPage : public CNetPageBase
{
    Q_OBJECT

public:
    CNetPendingPage(QWidget *parent, const char *className, const char *caption, int configId, int length);

public Q_SLOTS:
    void onSaveConfig() override { }
};

class CNetEmailConfig : public CNetPendingPage
{
    Q_OBJECT

public:
    explicit CNetEmailConfig(QWidget *parent = nullptr);

public Q_SLOTS:
    void onUpdateNetEmailTestResult(long, int, int) { }
};

class CNetFTPConfig : public CNetPendingPage
{
    Q_OBJECT

public:
    explicit CNetFTPConfig(QWidget *parent = nullptr);

public Q_SLOTS:
    void onUpdateNetFtpTestResult(long, int, int) { }
};

class CNetDDNSConfig : public CNetPendingPage
{
    Q_OBJECT

public:
    explicit CNetDDNSConfig(QWidget *parent = nullptr);

public Q_SLOTS:
    void onUpdateConfigByType(long, int, int, char *, int) { }
};

class CNetWifiConfig : public CNetPendingPage
{
    Q_OBJECT

public:
    explicit CNetWifiConfig(QWidget *parent = nullptr);

public Q_SLOTS:
    void ongetSeviceWifiDevices(char *) { }

Q_SIGNALS:
    void emitSearchWifiDevices(char *buffer);
};

class CNetPMSConfig : public CNetPendingPage
{
    Q_OBJECT

public:
    explicit CNetPMSConfig(QWidget *parent = nullptr);

public Q_SLOTS:
    void onUpdateNetPMSClearPhoneInfoNum(int) { }

Q_SIGNALS:
    void emitclearPhoneInfoNum(int cmd, char *record, int length);
};
