#include "NamedJsonRequest.h"

#include <cstring>

NamedJsonRequest *NamedJsonRequest::create(const char *name, const char *text, int messageCode)
{
    auto *request = new NamedJsonRequest {};
    auto *textBuffer = new char[kTextSize]();
    if (text)
        std::memcpy(textBuffer, text, strnlen(text, kTextSize - 1));
    request->Request = textBuffer;
    request->Answer = new char[kAnswerSize]();
    request->RequestLength = kTextSize;
    request->AnswerSize = kAnswerSize;
    request->CommandId = messageCode;
    if (name)
        std::memcpy(request->Name, name, strnlen(name, sizeof request->Name - 1));
    return request;
}

void NamedJsonRequest::destroy(const NamedJsonRequest *request)
{
    if (!request)
        return;
    delete[] request->Request;
    delete[] request->Answer;
    delete request;
}

bool NamedJsonRequest::hasName(const void *record, const char *name)
{
    if (!record || !name)
        return false;
    const auto *request = static_cast<const NamedJsonRequest *>(record);
    return std::strncmp(request->Name, name, sizeof request->Name) == 0;
}
