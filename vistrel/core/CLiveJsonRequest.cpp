/*
 * Ties one library request record to the lifetime of an object and copies its texts out as Qt
 * values.
 */
#include "CLiveJsonRequest.h"

#include <cstring>

CLiveJsonRequest::CLiveJsonRequest(const char *name, int commandId, const QByteArray &text)
    : m_record(NamedJsonRequest::create(name, text.constData(), commandId))
{ }

CLiveJsonRequest::~CLiveJsonRequest()
{
    NamedJsonRequest::destroy(m_record);
}

QString CLiveJsonRequest::name() const
{
    return QString::fromLatin1(m_record->Name, int(strnlen(m_record->Name, sizeof(m_record->Name))));
}

QByteArray CLiveJsonRequest::requestText() const
{
    // The length stops at the terminator or at the buffer's size, so a text that fills the buffer
    // is still read within it.
    return QByteArray(m_record->Request, int(strnlen(m_record->Request, NamedJsonRequest::kTextSize)));
}

QByteArray CLiveJsonRequest::answerText() const
{
    return QByteArray(m_record->Answer, int(strnlen(m_record->Answer, NamedJsonRequest::kAnswerSize)));
}
