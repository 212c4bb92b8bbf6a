/*
 * Hashes a text with MD5 and writes all or the middle of the digest as hexadecimal text.
 */
#include "Md5Hex.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstring>

void md5Hex(char *out, const char *text, int form)
{
    if (!out || !text || form < 0 || form > 3)
        return;
    const QByteArray digest = QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5);
    const QByteArray part = form < 2 ? digest.mid(4, 8) : digest;
    QByteArray hex = part.toHex();
    if (form == 1 || form == 3)
        hex = hex.toUpper();
    // The extra byte is the terminator QByteArray keeps behind its data.
    std::memcpy(out, hex.constData(), static_cast<size_t>(hex.size()) + 1);
}
