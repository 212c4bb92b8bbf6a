/*
 * Showing the page blocks in a nested event loop until the dialog closes.
 */
#include "CRebootDevcie.h"

void CRebootDevcie::showEvent(QShowEvent *)
{
    CRebootDialog dialog(nullptr);
    dialog.exec();
}
