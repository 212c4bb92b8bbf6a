// "Plate Config": the plate camera's configuration pages under tabs (entry and
// exit, automatic gate, LED texts, list mode, list import and export) in a
// frameless box dialog. It exchanges nothing with the device itself; the
// owner calls setDeviceChannel before every opening, and each page reads its
// record when it is shown. Closing hides the dialog; the pages keep their
// state and the current tab between openings.
#pragma once

#include "ui/CBoxDialog.h"

class CLPRAutoConrolGateWidget;
class CLPRBlackWhiteListImportOrExportWidget;
class CLPREntryExitSetWidget;
class CLPRLedShowConfigWidget;
class CLprBlackWhiteListConfigWidget;
class QTabWidget;
class QToolButton;

class CLprConfigDialog : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CLprConfigDialog(QWidget *parent = nullptr);
    ~CLprConfigDialog() override;

    // Hands the device and channel to every page, the entry and exit page first.
    void setDeviceChannel(long device, int channel);

    QTabWidget *tabWidget() const { return m_tabs; }
    QToolButton *closeButton() const { return m_close; }
    CLPREntryExitSetWidget *entryExitPage() const { return m_entryExit; }
    CLPRLedShowConfigWidget *ledPage() const { return m_led; }
    CLprBlackWhiteListConfigWidget *listModePage() const { return m_listMode; }
    CLPRBlackWhiteListImportOrExportWidget *importExportPage() const { return m_importExport; }
    CLPRAutoConrolGateWidget *gatePage() const { return m_gate; }

private:
    QTabWidget *m_tabs = nullptr;
    CLPREntryExitSetWidget *m_entryExit = nullptr;
    CLPRLedShowConfigWidget *m_led = nullptr;
    CLprBlackWhiteListConfigWidget *m_listMode = nullptr;
    CLPRBlackWhiteListImportOrExportWidget *m_importExport = nullptr;
    CLPRAutoConrolGateWidget *m_gate = nullptr;
    QToolButton *m_close = nullptr;
};
