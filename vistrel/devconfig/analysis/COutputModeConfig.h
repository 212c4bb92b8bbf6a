// The "Overlay" page (config id 42): over a picture captured from the bound
// channel the operator places the channel title, the date/time text, the OSD
// text and up to four privacy masks, edits the channel name, the OSD lines
// and the names of all channels, and switches the record-status, alarm-status
// and anti-shake overlays. Positions are stored as ratios x 8192 of the
// picture label. A save also renders the title and the OSD lines into the
// record's dot matrices.
//
// The record holds all 64 channels; the page writes only the bound channel's
// fields and the device-wide switches. A channel outside 0 to 63 has no
// fields: the page then fills and writes none of them. Counts from the device
// are kept inside the record's arrays (64 channels, 32 resolution names).
#pragma once

#include "OverlayLayout.h"
#include "devconfig/kit/CConfigPageBase.h"

#include <QRect>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class COverplayOSDWidget;
class COsdInfoWidget;
class CRegionalCoverageWidget;

class COutputModeConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    static constexpr int kConfigId = tesraconfig::kOutputMode;
    static constexpr int kLength = overlay_layout::kSize;

    explicit COutputModeConfig(QWidget *parent = nullptr);

    // The date and time text of the time overlay from the record's clock.
    static QString timeText(const char *record);

    QRect pictureRect() const;
    COverplayOSDWidget *titleOverlay() const { return m_title; }
    COverplayOSDWidget *timeOverlay() const { return m_time; }
    COsdInfoWidget *osdOverlay() const { return m_osd; }
    CRegionalCoverageWidget *mask(int index) const { return m_masks.at(size_t(index)); }
    QString acceptedName() const { return m_acceptedName; }
    char *record() const { return m_record; }

    void rasteriseTitle();
    void rasteriseOsdLines();

Q_SIGNALS:
    void returnToMainPanel();
    void updateConfigByChannelChanged(long login, int channel);
    void saveBuf(int cmd, char *record, int length);
    void capture();

public Q_SLOTS:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult) override;
    void onSaveConfig() override;
    void onSliderValueChanged(int value);
    void onAddReginMask();
    void onUpdateCapturePic(QString path);
    void onReginMaskStateChanged(int state);
    void onChannelStateChanegd(int state);
    void onTimeStateChanged(int state);
    void onOsdStateChanged(int state);
    void onChannelNameChanged(const QString &text);
    void onDeviceChanged(long device, int channel);
    void onChannelNameSetting();
    void onOsdInfoSetting();
    void onCancel();
    void onOK();
    void onApply();
    void onChannelNoChanged(int nIndex);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void applyScaledSizes();
    void placeOverlay(int kind);
    void placeMasks();
    void saveOverlayPosition(int kind);
    void saveMasks();
    void setChildWidgetsEnabled(bool enabled);
    bool channelValid() const;
    int channelCount() const;
    void ensureOverlay(int kind);
    void resizeTitleTo(const QString &text);
    QCheckBox *overlayBox(int kind) const;

    QWidget *m_container = nullptr;
    char *m_record = nullptr;
    std::array<CRegionalCoverageWidget *, overlay_layout::kMaskEntries> m_masks {};
    COverplayOSDWidget *m_title = nullptr;
    COverplayOSDWidget *m_time = nullptr;
    COsdInfoWidget *m_osd = nullptr;
    QString m_acceptedName;
    QToolButton *m_apply = nullptr;
    QToolButton *m_ok = nullptr;
    QToolButton *m_cancel = nullptr;
    long m_device = 0;
    int m_channel = 0;
    int m_deviceType = 0;
    long m_selectorDevice = -1;

    // The form.
    QLabel *m_video = nullptr;
    QLabel *m_channelLabel = nullptr;
    QComboBox *m_channelSelector = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_namesLabel = nullptr;
    QToolButton *m_namesSetting = nullptr;
    QCheckBox *m_channelDisplay = nullptr;
    QCheckBox *m_timeDisplay = nullptr;
    QLabel *m_transparencyLabel = nullptr;
    QSlider *m_transparency = nullptr;
    QLabel *m_transparencyValue = nullptr;
    QCheckBox *m_recordStatus = nullptr;
    QCheckBox *m_alarmStatus = nullptr;
    QCheckBox *m_antiShake = nullptr;
    QLabel *m_resolutionLabel = nullptr;
    QComboBox *m_resolution = nullptr;
    QCheckBox *m_maskBox = nullptr;
    QToolButton *m_addMask = nullptr;
    QCheckBox *m_osdEnable = nullptr;
    QToolButton *m_osdSetting = nullptr;
};
