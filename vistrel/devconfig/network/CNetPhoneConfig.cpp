/*
 * Builds the form for three phone numbers and a send count; loading, saving and the Enable switch
 * run in CNetPhoneMsgPage, driven by the rows added here.
 */
#include "CNetPhoneConfig.h"

#include <QCheckBox>
#include <QLineEdit>

CNetPhoneConfig::CNetPhoneConfig(QWidget *parent)
    : CNetPhoneMsgPage(parent, "CNetPhoneConfig", "update NetPhoneConfig")
{
    setWindowTitle(tr("CNetPhoneConfig"));
    enableCheck()->setText(tr("Enable"));
    const char *labels[3][3] = { { QT_TR_NOOP("PhoneNum1"), "labelPhoneNum1", "lineEditPhoneNum1" },
        { QT_TR_NOOP("PhoneNum2"), "labelPhoneNum2", "lineEditPhoneNum2" },
        { QT_TR_NOOP("PhoneNum3"), "labelPhoneNum3", "lineEditPhoneNum3" } };
    for (int n = 0; n < 3; ++n) {
        // The numbers lie end to end at bytes 1, 17 and 33, so the third ends with byte 48, ahead
        // of the count at 52.
        m_phones[n] = addRow(tr(labels[n][0]), labels[n][1], labels[n][2], kPhone + n * kPhoneWidth, kPhoneWidth);
        m_phones[n]->setMaxLength(kPhoneWidth);
    }
    m_sendTimes = addRow(tr("SendTimes"), "labelSendTimes", "lineEditSendTimes", kSendTimes, 0);
    finishForm(kConfigId, kLength, 3);
}
