// The snapshot encode settings of one channel: picture resolution, quality
// and interval, kept in the snapshot half of a settings block of the encode
// record (config id 43, the layout of config 41). The encode container keeps
// it as a hidden child; it reads and saves only once something shows it.
//
// The page reads and writes one block: L(c) when the snapshot selector byte
// of D(c, c) is 1, else L(0); the device itself (channel -1) counts as 0.
#pragma once

#include "devconfig/kit/CConfigPageBase.h"

class QComboBox;

class CEncodeSnapShotConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CEncodeSnapShotConfig(QWidget *parent = nullptr);

    // The settings block the page shows and saves, for the current channel.
    int blockIndex() const;

public Q_SLOTS:
    void onUpdateConfig(int cmd, long login, int channel, char *record, int ok) override;
    void onSaveConfig() override;

private:
    void buildForm();
    int channelOrZero() const;

    char *m_record = nullptr;
    QComboBox *m_comboResolution = nullptr;
    QComboBox *m_comboQuality = nullptr;
    QComboBox *m_comboInterval = nullptr;
};
