/*
 * Tests the setting before the account and returns null at the first that fails; the wizard is
 * connected before it is shown.
 */
#include "FirstStartWizard.h"

#include "CVistrelMainWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "devices/wizard/CWizardDlg.h"

#include <cstring>

CWizardDlg *showFirstStartWizard(CVistrelMainWidget *window)
{
    if (!CMainIni::getShowWizard())
        return nullptr;
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    // A result of 0 or less counts as no log-in.
    if (CGlobalLogic::Instance()->getLoginedUser(&user) <= 0 || user.AccountType != 0)
        return nullptr;
    auto *wizard = new CWizardDlg(window);
    QObject::connect(wizard, &CWizardDlg::sig_action, window, &CVistrelMainWidget::onSelectedFuction);
    wizard->show();
    return wizard;
}
