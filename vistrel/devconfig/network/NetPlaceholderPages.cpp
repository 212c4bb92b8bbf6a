/*
 * CNetPendingPage does the work: it shows a centred caption and registers a config id with a
 * record length. The five classes below only hand it their class name, caption, id and length.
 */
#include "NetPlaceholderPages.h"

#include "NetConfigFields.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

CNetPendingPage::CNetPendingPage(QWidget *parent, const char *className, const char *caption, int configId, int length)
    : CNetPageBase(parent, className)
{
    auto *layout = new QVBoxLayout(this);
    const int margin = NetConfigFields::scaled(20);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The caption is looked up in the window's context, not the page's, so the marked literals
    // below name CNetworkConfig; a caption without a translation shows as written.
    auto *label = new QLabel(QCoreApplication::translate("CNetworkConfig", caption), this);
    label->setObjectName(QStringLiteral("PlaceholderCaption"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    // The pointer is not kept, as no code of these pages uses the record's bytes.
    char *record = nullptr;
    setConfigBuffer(configId, &record, length);
}

CNetEmailConfig::CNetEmailConfig(QWidget *parent)
    : CNetPendingPage(parent, "CNetEmailConfig", QT_TRANSLATE_NOOP("CNetworkConfig", "Email"), 5, 716)
{ }

CNetFTPConfig::CNetFTPConfig(QWidget *parent)
    : CNetPendingPage(parent, "CNetFTPConfig", "FTP", 7, 472)
{ }

CNetDDNSConfig::CNetDDNSConfig(QWidget *parent)
    : CNetPendingPage(parent, "CNetDDNSConfig", "DDNS", 8, 2048)
{ }

CNetWifiConfig::CNetWifiConfig(QWidget *parent)
    : CNetPendingPage(parent, "CNetWifiConfig", "Wifi", 21, 452)
{ }

CNetPMSConfig::CNetPMSConfig(QWidget *parent)
    : CNetPendingPage(parent, "CNetPMSConfig", QT_TRANSLATE_NOOP("CNetworkConfig", "PMS"), 24, 232)
{ }
