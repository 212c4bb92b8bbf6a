// The per-channel alarm settings page: a device pane to pick a channel and
// one CAlarmLinkWidget tab per alarm type. A pick reads the channel's
// linkage record from the library; Apply on a tab stores the whole record
// with that tab's entry and the others as loaded. Only the maker's own
// devices (vendor 0, 8, 9) keep linkage records.
//
// GUI thread only.
#pragma once

#include "tesralink/TesraLink.h"

#include <QWidget>

#include <memory>

class CAlarmLinkWidget;
class CDeviceTreeWidget;
class CTabWidget;
class QFrame;

class CALarmSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CALarmSetWidget(QWidget *parent = nullptr);
    ~CALarmSetWidget() override;

    CDeviceTreeWidget *deviceTree() const { return m_tree; }
    QFrame *mainFrame() const { return m_frame; }
    CTabWidget *tabs() const { return m_tabs; }
    // The tab of an alarm type, null when the type has none.
    CAlarmLinkWidget *tabOfType(int type) const;

public Q_SLOTS:
    void onClickedDeviceChannel(long device, int channel);
    void onSaveAlarmUnit(int type);

private:
    CDeviceTreeWidget *m_tree = nullptr;
    QFrame *m_frame = nullptr;
    CTabWidget *m_tabs = nullptr;
    std::unique_ptr<Tesra_AlarmSettingsInfo> m_settings;
    int m_device = 0;
    int m_channel = 0;
};
