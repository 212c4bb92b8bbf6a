// The channel mode page (config id 71): the recorder's channel modes as a
// table of channel counts per resolution with one check mark for the active
// mode, the playback numbers of the selected mode and, where the device can
// do it, a custom channel module: a channel count and, per channel, analog
// ("A") or digital ("D"). The page edits CurrentMode, CustomModule,
// ModuleChannelCount and ChannelStates of the record in place; every other
// byte goes back as the device sent it.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"
#include "tesralink/TesraConfigRecords.h"

#include <QMap>
#include <QModelIndex>
#include <QStringList>

class CChnDAModeWnd;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
struct CHANNEL_MODE_CONFIG;
struct CHANNEL_MODULE_ENTRY;

class CChannelModeConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CChannelModeConfig(QWidget *parent = nullptr);
    static constexpr int kConfigId = tesraconfig::kChannelMode;
    static constexpr int kLength = tesraconfig::kChannelModeLength;

    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    QCheckBox *customCheckBox() const { return m_checkBoxCustom; }
    QFrame *radioFrame() const { return m_radioFrame; }
    QFrame *moduleFrame() const { return m_moduleFrame; }
    QGridLayout *moduleLayout() const { return m_moduleLayout; }
    QButtonGroup *countButtons() const { return m_countGroup; }
    QLabel *label(const char *objectName) const;
    QToolButton *applyButton() const { return m_btnApply; }
    QToolButton *okButton() const { return m_btnOK; }
    QToolButton *cancelButton() const { return m_btnCancel; }
    // The widget of channel k (1, 2, …), null when none was made yet.
    CChnDAModeWnd *channelWidget(int channel) const { return m_channels.value(channel, nullptr); }
    int channelWidgetCount() const { return int(m_channels.size()); }
    int selectedRow() const { return m_selectedRow; }
    int selectedCount() const { return m_selectedCount; }

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onClickedDevicesTable(const QModelIndex &index);
    void onCheckBoxCustomClicked();
    void onButtonGroupClicked(int id);
    void onOK();
    void onApply();
    void SetChannelMode(int nChnNum);
    void RefushAllChannelMode();
    void RefushChannelMode(int nChm);
    bool CheckChannelModule(int nChannel);
    void onUpdateChannelMode(int nId);
    void ChangeChannelMode(int nChm);

Q_SIGNALS:
    void returnToMainPanel();

private:
    void buildForm();
    void adjustLayout();
    void fillModeTable();
    void showPlaybackInfo(int row);
    void setChildWidgetsEnabled(bool enabled);
    void updateCountButtons(int row);
    void layoutChannelWidgets(int count);
    void restoreCustomModule();

    CHANNEL_MODE_CONFIG *record() const;
    int modeCount() const;
    // The module entry of the selected row; null when no row is selected.
    const CHANNEL_MODULE_ENTRY *selectedModule() const;
    int stateOf(int channel) const;
    bool customAbility() const;
    bool analogAsXpoe() const;
    CChnDAModeWnd *makeChannelWidget(int channel);

    char *m_buffer = nullptr;
    int m_selectedRow = -1;
    int m_selectedCount = 0;
    int m_bound = 0;
    int m_analogCount = 0;
    bool m_anyCount = false;
    QStringList m_headers;
    QStandardItemModel *m_model = nullptr;
    QButtonGroup *m_countGroup = nullptr;
    QMap<int, CChnDAModeWnd *> m_channels;
    QGridLayout *m_moduleLayout = nullptr;

    QGridLayout *m_pageLayout = nullptr;
    QLabel *m_labelVirtualChannel = nullptr;
    QWidget *m_widgetSpace = nullptr;
    QLabel *m_labelNetChannel = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_labelPlayback = nullptr;
    QLabel *m_labelPlsybackNum = nullptr;
    QLabel *m_labelPlaybackDefault = nullptr;
    QLabel *m_labelPlaybackDefaultNum = nullptr;
    QCheckBox *m_checkBoxCustom = nullptr;
    QFrame *m_radioFrame = nullptr;
    QFrame *m_moduleFrame = nullptr;
    QToolButton *m_btnApply = nullptr;
    QToolButton *m_btnOK = nullptr;
    QToolButton *m_btnCancel = nullptr;
};
