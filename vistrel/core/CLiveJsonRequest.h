// One named JSON exchange of a live-view page with a device (configuration
// command 362): owns the request record the library reads (NamedJsonRequest,
// with its 256-byte text and 64 KiB answer buffers) and frees it with them.
//
// The library reads the record and fills the answer on its own thread after
// the call returned, so the object lives until the answer event has been
// handled; the sender keeps it in its CLiveRequestBook and hands record()
// with recordSize() to the facade.
#pragma once

#include "NamedJsonRequest.h"

#include <QByteArray>
#include <QString>

class CLiveJsonRequest
{
public:
    // name is cut to 63 bytes; text to 255.
    CLiveJsonRequest(const char *name, int commandId, const QByteArray &text);
    ~CLiveJsonRequest();
    CLiveJsonRequest(const CLiveJsonRequest &) = delete;
    CLiveJsonRequest &operator=(const CLiveJsonRequest &) = delete;

    NamedJsonRequest *record() { return m_record; }
    static int recordSize() { return int(sizeof(NamedJsonRequest)); }
    QString name() const;
    QByteArray requestText() const;
    // The answer text up to its terminator (never past the buffer).
    QByteArray answerText() const;

private:
    NamedJsonRequest *m_record = nullptr;
};
