/*
 * Turns a password into hexadecimal text and back under one key held for the object's life.
 * Encipher pads a copy, encrypts it in place and passes it to ToHexText. Decipher goes the other
 * way, with FromHexText checking the digits before the cipher sees them. KeyFromSetting is static,
 * so it can prepare a key before an object exists.
 */
#include "CPasswordCipher.h"

#include "CBlowfish.h"

#include <cstring>

namespace {

const int kMaxKeyBytes = 56;

bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void Wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
}

} // namespace

CPasswordCipher::CPasswordCipher(const QByteArray &key)
    : m_key(key.left(kMaxKeyBytes))
{ }

CPasswordCipher::~CPasswordCipher()
{
    Wipe(m_key);
}

QByteArray CPasswordCipher::Encipher(const QByteArray &plainIn) const
{
    if (m_key.isEmpty())
        return QByteArray();
    const int nul = plainIn.indexOf('\0');
    const int length = nul >= 0 ? nul : static_cast<int>(plainIn.size());
    // Rounds down to a multiple of 8, then adds a block: length 5 gives 8 bytes, length 8 gives
    // 16.
    QByteArray block((length & ~7) + 8, '\0');
    std::memcpy(block.data(), plainIn.constData(), static_cast<size_t>(length));

    const CBlowfish cipher(reinterpret_cast<const uint8_t *>(m_key.constData()), static_cast<size_t>(m_key.size()));
    cipher.Encrypt(reinterpret_cast<uint8_t *>(block.data()), static_cast<size_t>(block.size()));
    const QByteArray hex = ToHexText(block);
    Wipe(block);
    return hex;
}

bool CPasswordCipher::Decipher(const QByteArray &hex, QByteArray *plain) const
{
    QByteArray block;
    // Six digits pass FromHexText as 3 bytes but stop here, as the cipher needs whole blocks.
    if (!plain || m_key.isEmpty() || !FromHexText(hex, &block) || block.size() % 8)
        return false;
    if (!block.isEmpty()) {
        const CBlowfish cipher(reinterpret_cast<const uint8_t *>(m_key.constData()), static_cast<size_t>(m_key.size()));
        cipher.Decrypt(reinterpret_cast<uint8_t *>(block.data()), static_cast<size_t>(block.size()));
    }
    const int nul = block.indexOf('\0');
    *plain = nul >= 0 ? block.left(nul) : block;
    Wipe(block);
    return true;
}

QByteArray CPasswordCipher::ToHexText(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

bool CPasswordCipher::FromHexText(const QByteArray &text, QByteArray *bytes)
{
    if (!bytes || text.size() % 2)
        return false;
    // QByteArray::fromHex skips characters that are not digits instead of failing, so they must be
    // caught first.
    for (char c : text) {
        if (!IsUpperHexDigit(c))
            return false;
    }
    *bytes = QByteArray::fromHex(text);
    return true;
}

QByteArray CPasswordCipher::KeyFromSetting(const QString &hex, const QByteArray &fallbackHex)
{
    const QByteArray upper = hex.trimmed().toUpper().toLatin1();
    QByteArray key;
    // The lower bound matters: an empty setting would pass FromHexText as an empty key instead of
    // reaching the fallback.
    if (upper.size() >= 2 && upper.size() <= 2 * kMaxKeyBytes && FromHexText(upper, &key))
        return key;
    return QByteArray::fromHex(fallbackHex);
}
