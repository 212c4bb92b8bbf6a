/*
 * Stores a record's key in a tool button; the lookup is left to its users.
 */
#include "CPlaybackListButton.h"

CPlaybackListButton::CPlaybackListButton(QWidget *parent)
    : QToolButton(parent)
{ }

void CPlaybackListButton::setRecordKey(int deviceId, int channel, const QString &fileName)
{
    m_deviceId = deviceId;
    m_channel = channel;
    m_fileName = fileName;
}
