// Edits the program's one alarm-link project: the operator picks windows of
// a grid and types each one's alarm video number; Save writes the project
// to AlarmGlobal/AlarmSet, AlarmName and AlarmWndNum of the program-wide
// config.ini and reports it through projectEdited.
//
// The stored text keeps one part per window up to the last numbered one
// ("5--7": window 2 has none), so a project reads back window by window.
// Loading takes at most 64 parts and a window count of 0 to 64.
#pragma once

#include "AlarmLinkSetInfo.h"
#include "ui/CBoxDialog.h"
#include "ui/video/VideoWndTypes.h"

class CAlarmLinkChannelSetWidget;
class CVToolBtnPanel;
class CVideoWnd;
class QLineEdit;
class QToolButton;
struct Tesra_ProjectInfo;
struct Tesra_ViewProjectInfo;

class CLinkProjectConfig : public CBoxDialog
{
    Q_OBJECT

public:
    static constexpr int kWindows = 64;

    explicit CLinkProjectConfig(QWidget *parent = nullptr);
    ~CLinkProjectConfig() override;

    // index < 0: a new project; otherwise the stored one.
    void initProject(int index);
    // False for an empty number or a window that has one already.
    bool setVideoNum(int window, const QString &videoNum);
    // Shows the device channel in the window; false for an unknown device.
    bool bindChannel(int window, long device, int channel, int stream);
    static bool hasBoundWindow(const Tesra_ProjectInfo &project);
    static bool hasBoundWindow(const Tesra_ViewProjectInfo &project);

    QString videoNum(int window) const;
    // The text the window shows.
    QString windowText(int window) const;
    int windowCount() const { return m_windowCount; }
    int projectIndex() const { return m_projectIndex; }
    AlarmLinkSetInfo project() const { return m_project; }
    CVideoWnd *videoPanel() const { return m_panel; }
    CAlarmLinkChannelSetWidget *sideEditor() const { return m_sideEditor; }
    CVToolBtnPanel *toolBar() const { return m_toolBar; }
    QLineEdit *stayTimeEdit() const { return m_stayTimeEdit; }
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QToolButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void updateWndNum(const QString &vNum, int wNum);
    void projectEdited(AlarmLinkSetInfo project);

public Q_SLOTS:
    void setWndNum(int nwNum);
    void onUpdateVideoNum(const QString &strvNum, int nvNum);
    void onSave();
    void onBindChannel(long device, int channel, int stream, int source);
    void onUnBindWindow(int window);
    void onBindView(int view);
    void onVideoOpration(void *handle, Btn_Type_EX button);
    void onSetShowWndNum(int count);
    void onBtnClose();

private:
    void setWindowText(int window, const QString &text);
    QString numberText(int window) const;
    // The video numbers of the shown windows, one part per window up to the
    // last numbered one.
    QString joinedVideoNums() const;

    QString m_videoNums[kWindows];
    QString m_windowTexts[kWindows];
    int m_windowCount = 4;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_stayTimeEdit = nullptr;
    CVideoWnd *m_panel = nullptr;
    CAlarmLinkChannelSetWidget *m_sideEditor = nullptr;
    CVToolBtnPanel *m_toolBar = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_cancel = nullptr;
    int m_projectIndex = -1;
    AlarmLinkSetInfo m_project;
};
