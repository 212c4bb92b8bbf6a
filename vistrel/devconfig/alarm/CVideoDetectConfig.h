// The video-detect window (functions 23 and 52): the motion detection,
// camera masking and video loss pages of the bound device as tabs, chosen by
// ability bytes 13, 14 and 15, over Apply, OK and Cancel. Each page is made
// once, on first need, and kept; the tabs are rebuilt only when the window
// is shown for another device. The container owns no record: Apply saves
// the page on the current tab.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CVDBlindDetect;
class CVDMotionDetect;
class CVDVideoLoss;

class CVideoDetectConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CVideoDetectConfig(QWidget *parent = nullptr);

    CVDMotionDetect *motionPage() const { return m_motion; }
    CVDBlindDetect *blindPage() const { return m_blind; }
    CVDVideoLoss *videoLossPage() const { return m_videoLoss; }
    long builtFor() const { return m_builtFor; }

Q_SIGNALS:
    void getConfig(int cmd, char *record, int length);
    void saveConfig(int cmd, char *record, int length);
    void updateConfigByChannelChanged(long device, int channel);
    void updateMotionDetectConfig();
    void updateBlindDetectConfig();
    void updateVideoLossDetectConfig();
    void notifyMotionDetectConfigResult(int result);
    void notifyBlindDetectConfigResult(int result);
    void notifyVideoLossDetectConfigResult(int result);
    void catchPicture();
    void updateCapturePic(QString path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CVDMotionDetect *m_motion = nullptr;
    CVDBlindDetect *m_blind = nullptr;
    CVDVideoLoss *m_videoLoss = nullptr;
    long m_builtFor = -1;
};
