/*
 * Checks the fixed format list first, then falls back to stored data.
 */
#include "MyMimeData.h"

MyMimeData::MyMimeData()
    : m_formats { QStringLiteral("mydata"), QStringLiteral("id") }
{ }

bool MyMimeData::hasFormat(const QString &mimetype) const
{
    return m_formats.contains(mimetype) || QMimeData::hasFormat(mimetype);
}
