/*
 * Shows or hides the function buttons of the four groups for the bound device. A binding goes
 * through three steps in onBindDeviceChannel: the binding rules run, the g_config values are
 * overwritten, and command 0 is requested; onUpdateConfig then runs the answer rules on the
 * ability record. Buttons have to be added through addFunctionButton first, since setShown finds a
 * button's group only in the map filled there.
 */
#include "CDeviceConfigPanel.h"

#include "ConfigFunctions.h"

#include "core/CGlobalLogic.h"
#include "ui/CButtonPanel.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include <QIcon>
#include <QVBoxLayout>

#include <cstring>

using configfunctions::Facts;

CDeviceConfigPanel::CDeviceConfigPanel(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigPanel"));
    setConfigBuffer(0, &g_deviceAbility, Tesra_DeviceAbility::kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    const QString titles[4] = { tr("General Config"), tr("Alarm Config"), tr("Storage Config"), tr("System Tool") };
    for (int i = 0; i < 4; ++i) {
        m_groups[i] = new CButtonPanel(this);
        m_groups[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_groups[i]->setTitle(titles[i]);
        layout->addWidget(m_groups[i]);
        connect(m_groups[i], &CButtonPanel::btnClicked, this, &CDeviceConfigPanel::functionSelected);
    }
    setGroupsEnabled(false);
}

CButtonPanel *CDeviceConfigPanel::groupPanel(int group) const
{
    // Groups 3 to 6 map to indexes 0 to 3, so AlarmGroup (4) gives m_groups[1]; any other number
    // gives null, which the callers test.
    return group >= GeneralGroup && group <= ToolGroup ? m_groups[group - GeneralGroup] : nullptr;
}

int CDeviceConfigPanel::addFunctionButton(
    int group, const QString &text, const QString &tip, const QIcon &icon, int functionId, const QString &name)
{
    CButtonPanel *panel = groupPanel(group);
    if (!panel)
        return -1;
    const QIcon sizing(skinPath() + QStringLiteral("/buttons/") + name + QStringLiteral("_normal.png"));
    const QList<QSize> sizes = sizing.availableSizes();
    // The button takes the size of its normal-state picture in the skin, or 100 by 100 when no
    // size can be read from it.
    const QSize size = sizes.isEmpty() ? QSize(100, 100) : sizes.first();
    m_buttonGroup[functionId] = group;
    return panel->addButton(text, tip, icon, functionId, size, name);
}

void CDeviceConfigPanel::setButtonHidden(int group, int functionId, bool hidden)
{
    if (CButtonPanel *panel = groupPanel(group))
        panel->setButtonHidden(functionId, hidden);
}

void CDeviceConfigPanel::setShown(int functionId, bool shown)
{
    const auto it = m_buttonGroup.find(functionId);
    if (it != m_buttonGroup.end())
        setButtonHidden(it->second, functionId, !shown);
}

void CDeviceConfigPanel::setGroupsEnabled(bool enabled)
{
    for (CButtonPanel *group : m_groups)
        group->setEnabled(enabled);
}

void CDeviceConfigPanel::updateButtonPanel()
{
    for (CButtonPanel *group : m_groups)
        group->updateVisibility();
}

void CDeviceConfigPanel::onBindDeviceChannel(long login, int channel)
{
    m_boundLogin = login;
    // A login of 0 or less only disables the groups and leaves the g_config values of the last
    // binding in place.
    setGroupsEnabled(login > 0);
    if (login <= 0)
        return;
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    CGlobalLogic::Instance()->getDeviceInfo(login, &info);
    if (!isMakersDevice(info.Vendor))
        setGroupsEnabled(false);

    // The counts and abilities are still the previous binding's here.
    Facts f;
    std::memcpy(f.a.Flags, g_deviceAbility->Flags, Tesra_DeviceAbility::kSize);
    f.ipc = info.DeviceType == 2;
    f.channel = channel >= 0;
    f.ch = channel;
    f.analog = g_configAnalogChannels;
    f.digital = g_configDigitalChannels;
    f.alarmIn = g_configAlarmInputs;
    f.alarmOut = g_configAlarmOutputs;
    applyRules(f, false);

    // Written before the request below, because onUpdateConfig builds its facts from these values
    // when the answer comes.
    g_configLogin = login;
    g_configChannel = channel;
    g_configAlarmOutputs = info.AlarmChan;
    g_configAnalogChannels = info.AnalogChan;
    g_configDigitalChannels = info.DigitalChan;
    g_configAlarmInputs = info.AlarmInputChan;
    g_configDeviceType = info.DeviceType;
    std::memset(g_configDeviceSerial, 0, sizeof g_configDeviceSerial);
    std::strncpy(g_configDeviceSerial, info.CloudID, sizeof g_configDeviceSerial);

    updateButtonPanel();
    Q_EMIT getConfig(0, configBuffer(), Tesra_DeviceAbility::kSize);
}

void CDeviceConfigPanel::applyRules(const Facts &f, bool answer)
{
    for (const configfunctions::Row &row : configfunctions::rows()) {
        const configfunctions::Rule rule = answer ? row.onAnswer : row.onBinding;
        // A row marked keep leaves its button as it was before this pass.
        if (rule != configfunctions::keep)
            setShown(row.function, rule(f));
    }
}

void CDeviceConfigPanel::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    if (ok) {
        // Remembered so that a later failed read for the same device keeps its abilities: after a
        // good read for login 7, a failure for 7 changes nothing, while one for 8 clears the
        // flags.
        m_abilityLogin = login;
    } else if (m_abilityLogin != login) {
        // A failed read leaves the buffer as it was: another device's
        // abilities must not decide this one's buttons.
        std::memset(g_deviceAbility->Flags, 0, Tesra_DeviceAbility::kSize);
        m_abilityLogin = 0;
    }
    Facts f;
    std::memcpy(f.a.Flags, g_deviceAbility->Flags, Tesra_DeviceAbility::kSize);
    f.channel = g_configChannel >= 0;
    f.ch = g_configChannel;
    f.ipc = g_configDeviceType == 2;
    f.analog = g_configAnalogChannels;
    f.digital = g_configDigitalChannels;
    f.alarmIn = g_configAlarmInputs;
    f.alarmOut = g_configAlarmOutputs;
    // For channel 0 and up, either noSource or available is true; for channel -1, the device as a
    // whole, both are false, so a rule can tell an unavailable channel from no channel.
    f.noSource
        = g_configChannel != -1 && !CModelManager::Instance()->isChannelAvailable(g_configLogin, g_configChannel);
    f.available = f.channel && CModelManager::Instance()->isChannelAvailable(g_configLogin, g_configChannel);
    applyRules(f, true);
    updateButtonPanel();
    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CDeviceConfigPanel::onUpdateDeviceUpgradeProgress(
    long login, long extra, int channel, int progress, int state, int data)
{
    setUpgradeProgress(login, extra, channel, progress, state, data);
    // The groups stay disabled until a new binding with a login above 0 enables them.
    if (login == m_boundLogin)
        setGroupsEnabled(false);
}
