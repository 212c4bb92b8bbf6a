// Text conversions between UTF-8 and the local 8-bit text of records and
// files. The local 8-bit encoding is UTF-8 on this system.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Copies the well-formed characters of a UTF-8 text into out (at most
// outSize - 1 bytes, never half a character) and terminates it. Stray and
// malformed bytes are dropped; a character cut off by the end of the input
// ends the copy. The output is never longer than the input.
void utf8ToLocal8Bit(const char *in, char *out, size_t outSize = 256);

// Whether the `length` bytes of text are well-formed UTF-8 (NUL bytes count
// as characters).
bool isWellFormedUtf8(const char *text, size_t length);

// Fills a fixed text field of a record: at most size - 1 bytes of the UTF-8
// text, cut before a character that would not fit, then zeros to the end.
void copyTextField(char *field, size_t size, const QByteArray &utf8);
inline void copyTextField(char *field, size_t size, const QString &text)
{
    copyTextField(field, size, text.toUtf8());
}

// The text of a fixed field: up to its first NUL, at most size bytes.
QByteArray fieldBytes(const char *field, size_t size);
inline QString fieldText(const char *field, size_t size)
{
    return QString::fromUtf8(fieldBytes(field, size));
}
