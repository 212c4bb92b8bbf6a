// The restore defaults, user manager and maintenance pages in one tab
// container with a common Apply, OK and Cancel row. Each page still reads and
// saves its own record through the configuration window. Showing the
// container brings the first tab ("Resume Default") to the front. The
// configuration window shows the pages directly; nothing in the program
// creates this container.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class COtherToolFunctionConfig;
class CResumeDefaultConfig;
class CUserManagerConfig;

class CToolManagerConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CToolManagerConfig(QWidget *parent = nullptr);

    CResumeDefaultConfig *resumeDefaultPage() const { return m_resumeDefault; }
    CUserManagerConfig *userManagerPage() const { return m_userManager; }
    COtherToolFunctionConfig *otherFunctionPage() const { return m_otherFunction; }

Q_SIGNALS:
    void getConfig(int cmd, char *record, int length);
    void saveConfig(int cmd, char *record, int length);
    void getCurrentDeviceID(long &device);
    void updateUserManagerResult(long device, int channel, int cmd, int result);
    void updateUserManagerInfo(long device, int channel, int cmd, char *record, int result);
    void updateDeviceExportConfig(long device, int channel, int cmd, char *record, int result);
    void updateDeviceImportConfigResult(long device, int channel, int cmd, int result);
    void startUpgrade(char *data, int length, int kind);

public Q_SLOTS:
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CResumeDefaultConfig *m_resumeDefault = nullptr;
    CUserManagerConfig *m_userManager = nullptr;
    COtherToolFunctionConfig *m_otherFunction = nullptr;
};
