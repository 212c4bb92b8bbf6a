// The base of the device configuration frame and of every device
// configuration page. It lays an overlay over the page: a loading animation
// while the page is disabled (waiting for the device), and an upgrade text
// with a progress bar while a device upgrade runs (setUpgradeProgress).
//
// A new page shows its loading animation until it is enabled or disabled for
// the first time (or something emits hideLoading()). The animation moves
// only while the page is on screen: it starts at the page's show and stops
// when the page is hidden.
//
// The upgrade toasts name the device by its address: the address in the
// facade's record of the device, or an empty text when there is no facade or
// the record cannot be read (the toast still shows, with no address). A
// reader set with setDeviceAddressReader answers instead of the facade.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QMovie;
class QProgressBar;

class CLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    using DeviceAddressReader = std::function<QString(long deviceId)>;
    // GUI thread; an empty reader (the default) reads the facade's record.
    static void setDeviceAddressReader(DeviceAddressReader reader);

    explicit CLoadingWidget(QWidget *parent = nullptr);

    // The six values of the facade's updateDeviceUpgradeProgress, passed
    // through; only the device, the progress and the state are used.
    // States: 0 failed, 1 success (toast, upgrade display ends), 3
    // downloading, 4 sending data, 5 upgrading (progress shown); others
    // change nothing.
    void setUpgradeProgress(long deviceId, long extra, int channel, int progress, int state, int data);

    QWidget *overlay() const { return m_overlay; }
    QLabel *loadingLabel() const { return m_loadingLabel; }
    QLabel *upgradeLabel() const { return m_upgradeLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QMovie *loadingMovie() const { return m_movie; }

public Q_SLOTS:
    void onShowUpgrading();
    void onHideUpgrading();

Q_SIGNALS:
    void showLoading();
    void hideLoading();
    void showUpgrading();
    void hideUpgrading();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_overlay = nullptr;
    QLabel *m_upgradeLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QMovie *m_movie = nullptr;
};
