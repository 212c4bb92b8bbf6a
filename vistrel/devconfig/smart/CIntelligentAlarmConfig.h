// The smart-alert tab page (function 29): the blur-check, plate detection
// and face detection pages on the tabs of one tab widget above one row of
// "Apply", "OK" and "Cancel". It keeps no record of its own. Each Show
// rebuilds the tabs from the bound device's abilities (31 blur, 178 plate,
// 181 face); a page is built on the first Show that offers it and kept, so
// its capture connections exist once. "Apply" saves the current tab's page
// only; with no tab it does nothing, and "OK" then only returns.
#pragma once

#include "devconfig/kit/CConfigTabsPage.h"

class CBlurCheckAlarmConfig;
class CFaceDetectConfig;
class CLPRDetectConfig;

class CIntelligentAlarmConfig : public CConfigTabsPage
{
    Q_OBJECT

public:
    explicit CIntelligentAlarmConfig(QWidget *parent = nullptr);

    CBlurCheckAlarmConfig *blurPage() const { return m_blur; }
    CLPRDetectConfig *platePage() const { return m_plate; }
    CFaceDetectConfig *facePage() const { return m_face; }

Q_SIGNALS:
    void catchPicture();
    void updateCapturePic(QString path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CBlurCheckAlarmConfig *m_blur = nullptr;
    CLPRDetectConfig *m_plate = nullptr;
    CFaceDetectConfig *m_face = nullptr;
};
