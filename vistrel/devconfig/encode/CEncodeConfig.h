// The "Encode Config" page of the configuration window: a tab widget whose
// one tab, "Media", is the media encode page, and Apply / OK / Cancel acting
// on the current tab. It exchanges no record itself; it relays the media
// page's bit-rate requests to the window and the window's answers back.
// The snapshot encode page is created as a hidden child and never shown.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CEncodeMediaConfig;
class CEncodeSnapShotConfig;

class CEncodeConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CEncodeConfig(QWidget *parent = nullptr);

    CEncodeMediaConfig *mediaPage() const { return m_media; }
    CEncodeSnapShotConfig *snapShotPage() const { return m_snapShot; }

public Q_SLOTS:
    void tabCurrentChanged(int index);

Q_SIGNALS:
    void getConfig(int cmd, char *record, int length);
    void saveConfig(int cmd, char *record, int length);
    void notifySaveConfigResult(int cmd, int result);
    void updateEncodeBitRateValue(int stream, char *rates, int value);
    void updateQualifiedRate(int stream, char *rates);
    void getCodeStearmValue(char *record, int channel, int stream, int *request);
    void getCodeStreamValueByFrameChanged(char *record, int channel, char *format, int stream, int *request);
    void updateConfigByChannelChanged(long login, int channel);
    // Declared for the window's use; nothing emits them.
    void updateMediaConfig(int value);
    void updateEncodeSnapShotConfig();
    void getDeviceInfo(char *info);
    void updateCapturePic(QString path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CEncodeMediaConfig *m_media = nullptr;
    CEncodeSnapShotConfig *m_snapShot = nullptr;
};
