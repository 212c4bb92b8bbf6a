/*
 * Allocates two zeroed buffers and points a packed record at them, so the record's pointers stay
 * valid just as long as the object lives.
 */
#include "CLiveJsonRequest.h"

#include <cstring>

CLiveJsonRequest::CLiveJsonRequest(const char *name, int commandId, const QByteArray &text)
    : m_request(new char[kRequestSize]())
    , m_answer(new char[kAnswerSize]())
{
    // Stopping one byte short of the zeroed buffer keeps a terminator: a text of 300 bytes is cut
    // to 255.
    std::memcpy(m_request.get(), text.constData(), size_t(qMin<qsizetype>(text.size(), kRequestSize - 1)));
    m_record.Request = m_request.get();
    m_record.Answer = m_answer.get();
    // This is the size of the whole buffer, not the length of the text.
    m_record.RequestLength = kRequestSize;
    m_record.AnswerSize = kAnswerSize;
    m_record.CommandId = commandId;
    if (name)
        std::strncpy(m_record.Name, name, sizeof(m_record.Name) - 1);
}

CLiveJsonRequest::~CLiveJsonRequest() = default;

QString CLiveJsonRequest::name() const
{
    return QString::fromLatin1(m_record.Name, int(strnlen(m_record.Name, sizeof(m_record.Name))));
}

QByteArray CLiveJsonRequest::requestText() const
{
    return QByteArray(m_request.get(), int(strnlen(m_request.get(), kRequestSize)));
}

QByteArray CLiveJsonRequest::answerText() const
{
    return QByteArray(m_answer.get(), int(strnlen(m_answer.get(), kAnswerSize)));
}
