/*
 * Lays out three phone numbers and two pairs of domain and port; CNetPhoneMsgPage loads and saves
 * them by the offsets given here.
 */
#include "CNetPhoneMultiMediaMsgConfig.h"

#include <QCheckBox>
#include <QLineEdit>

CNetPhoneMultiMediaMsgConfig::CNetPhoneMultiMediaMsgConfig(QWidget *parent)
    : CNetPhoneMsgPage(parent, "CNetPhoneMultiMediaMsgConfig", "update NetPhoneMultiMediaMsgConfig")
{
    setWindowTitle(tr("CNetPhoneMultiMediaMsgConfig"));
    enableCheck()->setText(tr("Enable"));
    const char *labels[3][3] = { { QT_TR_NOOP("PhoneNum1"), "labelPhoneNum1", "lineEditPhoneNum1" },
        { QT_TR_NOOP("PhoneNum2"), "labelPhoneNum2", "lineEditPhoneNum2" },
        { QT_TR_NOOP("PhoneNum3"), "labelPhoneNum3", "lineEditPhoneNum3" } };
    for (int n = 0; n < 3; ++n)
        m_phones[n] = addRow(tr(labels[n][0]), labels[n][1], labels[n][2], kPhone + n * kPhoneWidth, kPhoneWidth);
    // The domain starts at 49, where the third number ends (33 + 16), and its 43 bytes run up to
    // the port at 92, so widening it would reach into the port.
    m_gateWayDomain = addRow(
        tr("GateWayDomain"), "labelGateWayDomain", "lineEditGateWayDomain", kGateWayDomain, kGateWayDomainWidth);
    m_gateWayPort = addRow(tr("GateWayPort"), "labelGateWayPort", "lineEditGateWayPort", kGateWayPort, 0);
    m_mmscDomain = addRow(tr("MmscDomain"), "labelMmscDomain", "lineEditMmscDomain", kMmscDomain, kMmscDomainWidth);
    // This integer takes bytes 136 to 139, the end of the record.
    m_mmscPort = addRow(tr("MmscPort"), "labelMmscPort", "lineEditMmscPort", kMmscPort, 0);
    finishForm(kConfigId, kLength, 5);
}
