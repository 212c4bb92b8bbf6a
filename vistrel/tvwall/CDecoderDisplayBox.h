// The screen of one hardware decoder: a frameless window with a grid of up to
// 64 video windows, one per decoder channel. Position p is the decoder's
// channel p (analog channels first, then digital channel p - analog count)
// and plays as window number 320 + p. Each window shows what the decoder
// does there (analog, the bound camera's address and channel, multiple
// links, not configured, disabled); a camera dropped from a device list onto
// a digital window is bound to that channel and the decoder's digital
// channel record (63) saved whole; with "SyncWndMode" checked every layout
// change is sent to the decoder as its screen split.
//
// GUI thread only. The 1,239,336-byte record buffer is the box's, reused by
// every read and save and zeroed whenever the box hides (it holds the
// cameras' passwords). A close event stops the previews and deletes the box
// (its owner holds it by a guarded pointer); the title's close button only
// hides it.
#pragma once

#include <QFrame>

#include <memory>

class CDialogTitle;
class CVToolBtnPanel;
class CVideoWnd;
class QAction;
class QCheckBox;
class QDropEvent;
class QMenu;
struct DIGIT_CHANNEL_CONFIG_INFO;
struct Tesra_DeviceInfo;

class CDecoderDisplayBox : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kFirstWindow = 320;
    static constexpr int kWindowCount = 64;
    static constexpr int kRecordBytes = 1239336;
    // Action data of the window menu.
    enum MenuAction { ActionPreview = 2, ActionCloseWindow = 3, ActionCloseAll = 4 };

    explicit CDecoderDisplayBox(QWidget *parent = nullptr);
    ~CDecoderDisplayBox() override;

    // Makes the box the screen of this decoder; false (with a toast) when
    // its record or its channel configuration cannot be read.
    bool loadDecoder(long device);

    long deviceId() const { return m_deviceId; }
    int wndCount() const { return m_wndCount; }
    CVideoWnd *videoWnd() const { return m_videoWnd; }
    CVToolBtnPanel *splitButtons() const { return m_splitPanel; }
    QCheckBox *syncBox() const { return m_syncBox; }
    CDialogTitle *titleBar() const { return m_title; }
    QMenu *menu() const { return m_menu; }
    // The decoder's digital channel record as last read or written.
    const DIGIT_CHANNEL_CONFIG_INFO *channelConfig() const;
    // The status text shown on the window at a position.
    QString windowText(int position) const;
    // The binding text of a remote entry: "address:channel + 1".
    static QString bindingText(const char *address, int addressSize, int channel);

    // A drop on the window with this handle (the window surfaces' filter).
    void dropOnWindow(void *handle, QDropEvent *event);
    void bindCamera(void *handle, long camera, int channel);

public Q_SLOTS:
    void changePageNo(int nCount);
    void onRightMenu(void *hWnd);
    void onVideoClosed(int window);
    void onShowModeChanged(void *hWnd, int nMode);
    void onSyncWndMode(bool checked);
    void onRightAction(QAction *action);
    void onClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool readDevice(long device, Tesra_DeviceInfo *info) const;
    void stopAllPreviews();
    void setWindowText(int position, const QString &text);

    CDialogTitle *m_title = nullptr;
    CVideoWnd *m_videoWnd = nullptr;
    CVToolBtnPanel *m_splitPanel = nullptr;
    QCheckBox *m_syncBox = nullptr;
    int m_wndCount = 1;
    QMenu *m_menu = nullptr;
    long m_deviceId = 0;
    std::unique_ptr<unsigned char[]> m_channelCfg;
    int m_splitParam[4] = { 0, 0, 0, 0 };
};
