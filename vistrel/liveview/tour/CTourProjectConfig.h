// The dialog that composes one tour project: name, stay time, window layout
// and the channel (and stream) each window shows. The project list page
// makes one and reuses it: initProject prepares it for an existing project
// or a new one of a group, then the page shows it (not modal).
//
// A channel opened from the device pane binds to the active window, a view
// project double-clicked in the pane brings its layout and channels, a
// window's close button unbinds it. Every save is reported by projectEdited;
// a save the library refuses keeps the dialog open with the reason.
#pragma once

#include "tesralink/TesraLink.h"
#include "ui/CBoxDialog.h"
#include "ui/video/VideoWndTypes.h"

#include <QString>

#include <array>

class CDeviceTreeWidget;
class CVToolBtnPanel;
class CVideoWnd;
class QLineEdit;
class QToolButton;

class CTourProjectConfig : public CBoxDialog
{
    Q_OBJECT

public:
    CTourProjectConfig(QWidget *parent, int group);
    ~CTourProjectConfig() override;

    // project: a TourIndex, or -1 for a new project of the group.
    void initProject(int project, int group);
    // Binds device channel/stream to window i; false when the device cannot
    // be read or another window shows that channel already.
    bool bindChannel(int window, long device, int channel, int stream);

    int currentProject() const { return m_currentProject; }
    int group() const { return m_group; }
    const Tesra_ProjectInfo &project() const { return m_project; }
    // The text window i shows (the channel it is bound to, or "Unbinding Channel").
    QString windowText(int window) const;

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *stayTimeEdit() const { return m_stayEdit; }
    CVideoWnd *videoGrid() const { return m_grid; }
    CDeviceTreeWidget *devicePane() const { return m_devicePane; }
    CVToolBtnPanel *splitBar() const { return m_toolBar; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *continueButton() const { return m_continue; }
    QToolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void projectEdited(Tesra_ProjectInfo project);

public Q_SLOTS:
    void onSave();
    void onContinue();
    void onBindChannel(long device, int channel, int stream, int source);
    void onUnBindWindow(int window);
    void onBindView(int view);
    void onVideoOpration(void *handle, Btn_Type_EX kind);
    void onSetShowWndNum(int count);
    void onWindowModeChanged(int count);
    void onBtnClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The checks and the store shared by Save and Save And Continue: 1 or
    // more stored, 0 or less refused by the library, and no value (with a
    // toast shown) when a check refused the form.
    bool saveProject(int *result);
    void setWindowText(int window, const QString &text);
    QString channelText(const Tesra_DeviceInfo &device, int channel, int stream, bool bound) const;

    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_stayEdit = nullptr;
    CVideoWnd *m_grid = nullptr;
    CDeviceTreeWidget *m_devicePane = nullptr;
    int m_currentProject = -1;
    int m_group = 0;
    Tesra_ProjectInfo m_project;

    CVToolBtnPanel *m_toolBar = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_continue = nullptr;
    QToolButton *m_cancel = nullptr;
    std::array<QString, 64> m_texts;
    bool m_placed = false;
};
