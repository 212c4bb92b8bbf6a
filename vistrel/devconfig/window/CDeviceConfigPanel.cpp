#include "CDeviceConfigPanel.h"

#include "core/CGlobalLogic.h"
#include "ui/CButtonPanel.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include <QIcon>
#include <QVBoxLayout>

#include <cstring>

// What the button rules look at.
struct CDeviceConfigPanel::Facts
{
    Tesra_DeviceAbility a {};
    bool channel = false; // a channel, not the device, is bound
    bool ipc = false; // device type 2
    int ch = -1;
    int analog = 0;
    int digital = 0;
    int alarmIn = 0;
    int alarmOut = 0;
    bool noSource = false; // a digital channel without a source

    bool A(int k) const { return a.has(k); }
    bool smart() const { return A(34) || A(36) || A(38); }
    bool videoDetect() const { return A(13) || A(14) || A(15) || A(23); }
};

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
    applyBindingRules(f);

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

void CDeviceConfigPanel::applyBindingRules(const Facts &f)
{
    const bool C = f.channel;
    const bool T2 = f.ipc;
    const int ch = f.ch;
    const bool deviceWide = !(C && !T2);
    const bool noDisk = f.A(133);
    setShown(17, deviceWide);
    setShown(18, (C && (f.A(147) || ch < f.analog)) || T2);
    setShown(19, C && f.analog != 0 && ch < f.analog && f.A(102));
    setShown(20, (f.A(158) && f.digital != 0) || T2);
    setShown(33, deviceWide);
    setShown(34, deviceWide);
    setShown(22, deviceWide);
    setShown(21, f.A(103) && (!C || T2));
    setShown(23, !f.smart());
    setShown(52, f.smart());
    setShown(55, f.A(35));
    setShown(56, f.A(229) && ch < f.analog && f.analog > 0);
    setShown(27, (f.A(16) || f.A(17)) && (C || T2) && (f.alarmIn > ch || (f.alarmIn < ch && ch >= f.analog)));
    setShown(28, f.A(16) && (!C || T2) && f.alarmOut > 0);
    setShown(24, (f.A(29) || f.A(23)) && C && f.alarmOut > 0);
    setShown(25, f.A(206) && f.A(40) && C && !T2);
    setShown(26, f.A(195) && C && ch < f.analog);
    setShown(30, (!C || T2) && !noDisk);
    setShown(31, !noDisk);
    setShown(32, !noDisk && (C || T2 || !f.A(176)));
    setShown(53, !noDisk && (C || T2 || f.A(176)));
    for (int id : { 40, 41, 42 })
        setShown(id, !T2);
    for (int id : { 36, 37, 38 })
        setShown(id, deviceWide);
    setShown(43, f.A(227) && (!C || T2));
}

void CDeviceConfigPanel::applyAnswerRules(const Facts &f)
{
    const bool C = f.channel;
    const bool T2 = f.ipc;
    const int ch = f.ch;
    const bool N = f.noSource;
    const bool noDisk = f.A(133);
    setShown(19, f.analog != 0 && ch < f.analog && f.A(102) && !N);
    setShown(52, f.smart() && f.videoDetect() && (!N || ch == -1));
    setShown(23, !f.smart() && f.videoDetect() && (!N || ch == -1));
    setShown(55, f.A(35) && (!N || ch == -1));
    setShown(24, (f.A(29) || f.A(23)) && C && f.alarmOut >= 0);
    setShown(56, f.A(229) && ch < f.analog && f.analog > 0 && (!N || ch == -1));
    setShown(25, f.A(206) && f.A(40) && C && !N && !T2);
    setShown(26, f.A(195) && C && !N && ch < f.analog);
    setShown(27, (f.A(16) || f.A(17)) && (C || T2) && (f.alarmIn > ch || ch >= f.analog) && !N);
    setShown(28, f.A(16) && (!C || T2) && f.alarmOut > 0 && !N);
    setShown(21, f.A(103) && (!C || T2));
    setShown(44, !N);
    const bool available = C && CModelManager::Instance()->isChannelAvailable(g_configLogin, ch);
    const bool E = T2 || (C && ((f.A(147) && available) || ch < f.analog));
    setShown(18, ((E && !N) || ch == -1) && !(ch == -1 && f.digital > 0));
    if (!E) {
        setShown(52, f.smart() && ch == -1);
        setShown(23, !f.smart() && ch == -1);
        setShown(27, false);
    }
    setShown(32, f.A(2) && f.analog != 0 && !N && !f.A(176) && !noDisk);
    setShown(53, !N && f.A(176) && !noDisk);
    setShown(30, (!C || T2) && !noDisk);
    setShown(20, ((f.A(158) && f.digital != 0 && !T2 && ch >= f.analog) || T2) && C && !N);
    setShown(31, !noDisk);
    const bool Z = (!C && f.digital > 0) || (C && ch >= f.analog);
    setShown(40, Z && !T2);
    setShown(41, !C && !T2 && !N);
    setShown(42, Z);
    for (int id : { 36, 37, 38 })
        setShown(id, (!C || T2) && !N);
    setShown(43, f.A(227) && (!C || T2) && !N);
}

void CDeviceConfigPanel::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    if (ok) {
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
    f.noSource
        = g_configChannel != -1 && !CModelManager::Instance()->isChannelAvailable(g_configLogin, g_configChannel);
    applyAnswerRules(f);
    updateButtonPanel();
    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CDeviceConfigPanel::onUpdateDeviceUpgradeProgress(
    long login, long extra, int channel, int progress, int state, int data)
{
    setUpgradeProgress(login, extra, channel, progress, state, data);
    if (login == m_boundLogin)
        setGroupsEnabled(false);
}
