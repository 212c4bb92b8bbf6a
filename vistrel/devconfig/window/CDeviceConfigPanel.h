// The first widget of the device configuration window: four groups of
// function buttons, one per configuration page. It is itself a page (config
// id 0) whose record is the device's ability record, reached by every page
// through g_deviceAbility. Binding a device or channel writes the
// configuration context, decides the buttons from the device record and the
// abilities held so far, and asks for the device's abilities; their answer
// decides the buttons again. The rules are the function table's.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"

#include <map>

class CButtonPanel;
namespace configfunctions {
struct Facts;
}

class CDeviceConfigPanel : public CConfigPageBase
{
    Q_OBJECT

public:
    enum Group { GeneralGroup = 3, AlarmGroup = 4, StorageGroup = 5, ToolGroup = 6 };

    explicit CDeviceConfigPanel(QWidget *parent = nullptr);

    // Adds a button to group 3-6; -1 for any other group.
    int addFunctionButton(
        int group, const QString &text, const QString &tip, const QIcon &icon, int functionId, const QString &name);
    void setButtonHidden(int group, int functionId, bool hidden);
    CButtonPanel *groupPanel(int group) const;
    long boundLogin() const { return m_boundLogin; }

public Q_SLOTS:
    void onBindDeviceChannel(long login, int channel);
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onUpdateDeviceUpgradeProgress(long login, long extra, int channel, int progress, int state, int data);
    void updateButtonPanel();

Q_SIGNALS:
    void functionSelected(int functionId);

private:
    void setGroupsEnabled(bool enabled);
    void setShown(int functionId, bool shown);
    // The rules of the function table: a binding's or the abilities' answer's.
    void applyRules(const configfunctions::Facts &f, bool answer);

    CButtonPanel *m_groups[4] = {};
    long m_boundLogin = 0;
    // The device whose abilities the buffer holds (0: none yet).
    long m_abilityLogin = 0;
    // The group of each function's button.
    std::map<int, int> m_buttonGroup;
};
