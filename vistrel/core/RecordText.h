// Texts inside the library's fixed-size records: NUL-terminated UTF-8 (the
// local 8-bit code page) in a char array.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace RecordText {

// Copies at most size - 1 bytes and a terminator into the field, cut before a
// UTF-8 sequence that would not fit whole; the rest of the field is zeroed.
void copy(char *field, size_t size, const QByteArray &utf8);
inline void copy(char *field, size_t size, const QString &text)
{
    copy(field, size, text.toUtf8());
}

// The field's text up to its terminator or its end.
QByteArray bytes(const char *field, size_t size);
inline QString text(const char *field, size_t size)
{
    return QString::fromUtf8(bytes(field, size));
}

// A text the library hands over by address (valid only during its event):
// at most maxBytes bytes up to the terminator, copied; empty for a null address.
QByteArray copyBytes(const char *text, size_t maxBytes);
inline QString copyText(const char *text, size_t maxBytes)
{
    return QString::fromUtf8(copyBytes(text, maxBytes));
}

// Bytes cut to at most maxBytes without splitting a UTF-8 sequence.
QByteArray cutUtf8(const QByteArray &utf8, int maxBytes);

} // namespace RecordText
