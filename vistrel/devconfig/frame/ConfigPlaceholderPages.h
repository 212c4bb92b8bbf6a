// The configuration pages that are still placeholders: each carries its
// real class name, config id, record size and the signals and slots the
// configuration window connects, and shows only its name and a way back to
// the button panel. A page leaves this file when its real one is written.
#pragma once

#include "CConfigPageBase.h"

#include <QString>

class QLabel;

// A page of one record: read when shown, never saved.
class CConfigPlaceholderPage : public CConfigPageBase
{
    Q_OBJECT

public:
    CConfigPlaceholderPage(QWidget *parent, const char *className, const char *caption, int configId, int length);

    QLabel *captionLabel() const { return m_caption; }

protected:
    virtual void returnToPanel() = 0;

private:
    QLabel *m_caption = nullptr;
};

// A tab container (or a page of named configurations) without a record.
class CConfigPlaceholderContainer : public QWidget
{
    Q_OBJECT

public:
    CConfigPlaceholderContainer(QWidget *parent, const char *className, const char *caption);

protected:
    virtual void returnToPanel() = 0;
};

class CFaceMotionDetectConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CFaceMotionDetectConfig(QWidget *parent = nullptr);
    static constexpr int kConfigId = 344;
    static constexpr int kLength = 33844;

Q_SIGNALS:
    void returnToMainPanel();

protected:
    void returnToPanel() override { Q_EMIT returnToMainPanel(); }
};
