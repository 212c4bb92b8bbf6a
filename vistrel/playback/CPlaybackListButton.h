// The small button of a record row's Operation cell. It remembers the record
// it belongs to (device, channel, file name), so a click still finds its row
// after the rows were rebuilt.
#pragma once

#include <QString>
#include <QToolButton>

class CPlaybackListButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CPlaybackListButton(QWidget *parent = nullptr);

    void setRecordKey(int deviceId, int channel, const QString &fileName);
    int deviceId() const { return m_deviceId; }
    int channel() const { return m_channel; }
    QString fileName() const { return m_fileName; }

private:
    int m_deviceId = -1;
    int m_channel = -1;
    QString m_fileName;
};
