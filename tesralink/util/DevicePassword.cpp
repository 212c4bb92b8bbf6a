#include "DevicePassword.h"

#include "CLibSettings.h"
#include "platform/CBlowfish.h"

#include <cstring>

namespace {

bool EncryptHex(const QByteArray &plainIn, QByteArray *out, CLibSettings::CipherKey which)
{
    if (!out)
        return false;
    // A C text ends at its first zero byte.
    const int nul = plainIn.indexOf('\0');
    const QByteArray plain = nul >= 0 ? plainIn.left(nul) : plainIn;
    const int padded = (plain.size() & ~7) + 8;
    QByteArray block(padded, '\0');
    std::memcpy(block.data(), plain.constData(), static_cast<size_t>(plain.size()));

    const QByteArray key = CLibSettings::Key(which);
    const CBlowfish cipher(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
    if (!cipher.Encrypt(reinterpret_cast<uint8_t *>(block.data()), static_cast<size_t>(block.size())))
        return false;
    *out = block.toHex().toUpper();
    block.fill('\0');
    return true;
}

bool DecryptHex(const QByteArray &hex, QByteArray *out, CLibSettings::CipherKey which)
{
    if (!out || hex.isEmpty() || hex.size() % 16)
        return false;
    for (char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    QByteArray block = QByteArray::fromHex(hex);
    const QByteArray key = CLibSettings::Key(which);
    const CBlowfish cipher(reinterpret_cast<const uint8_t *>(key.constData()), static_cast<size_t>(key.size()));
    if (!cipher.Decrypt(reinterpret_cast<uint8_t *>(block.data()), static_cast<size_t>(block.size())))
        return false;
    const int nul = block.indexOf('\0');
    *out = nul >= 0 ? block.left(nul) : block;
    block.fill('\0');
    return true;
}

bool CopyOut(const QByteArray &text, char *out, size_t outSize)
{
    if (static_cast<size_t>(text.size()) + 1 > outSize)
        return false;
    std::memcpy(out, text.constData(), static_cast<size_t>(text.size()) + 1);
    return true;
}

CLibSettings::CipherKey FlagKey(bool keyFlag)
{
    return keyFlag ? CLibSettings::DevicePasswordKey : CLibSettings::SecondPasswordKey;
}

} // namespace

bool blowfishEncryptHex(const QByteArray &plain, QByteArray *out, bool keyFlag)
{
    return EncryptHex(plain, out, FlagKey(keyFlag));
}

bool blowfishDecryptHex(const QByteArray &hex, QByteArray *out, bool keyFlag)
{
    return DecryptHex(hex, out, FlagKey(keyFlag));
}

bool encryptDevicePassword(const char *plain, char *out, size_t outSize, bool keyFlag)
{
    QByteArray hex;
    if (!plain || !out || !EncryptHex(QByteArray(plain), &hex, FlagKey(keyFlag)))
        return false;
    return CopyOut(hex, out, outSize);
}

bool decryptDevicePassword(const char *hex, char *out, size_t outSize, bool keyFlag)
{
    QByteArray plain;
    if (!hex || !out || !DecryptHex(QByteArray(hex), &plain, FlagKey(keyFlag)))
        return false;
    const bool ok = CopyOut(plain, out, outSize);
    plain.fill('\0');
    return ok;
}

bool encryptPassword(const char *plain, char *out, size_t outSize)
{
    QByteArray hex;
    if (!plain || !out || !EncryptHex(QByteArray(plain), &hex, CLibSettings::UserPasswordKey))
        return false;
    return CopyOut(hex, out, outSize);
}

bool decryptPassword(const char *hex, char *out, size_t outSize)
{
    QByteArray plain;
    if (!hex || !out || !DecryptHex(QByteArray(hex), &plain, CLibSettings::UserPasswordKey))
        return false;
    const bool ok = CopyOut(plain, out, outSize);
    plain.fill('\0');
    return ok;
}
