// The start-up step that offers the first-start wizard: when GUI/showwizard
// is set and the logged-in account is a local one, the wizard is made as a
// child of the main window, its choice opens the window's page, and it is
// shown without waiting for it.
#pragma once

class CVistrelMainWidget;
class CWizardDlg;

// The wizard shown, or null when none is due.
CWizardDlg *showFirstStartWizard(CVistrelMainWidget *window);
