#include "DevicePassword.h"

#include "CLibSettings.h"
#include "platform/CPasswordCipher.h"

#include <cstring>

namespace {

bool EncryptHex(const QByteArray &plain, QByteArray *out, CLibSettings::CipherKey which)
{
    if (!out)
        return false;
    *out = CPasswordCipher(CLibSettings::Key(which)).Encipher(plain);
    return true;
}

bool DecryptHex(const QByteArray &hex, QByteArray *out, CLibSettings::CipherKey which)
{
    // The stores never keep an empty cipher text: refuse it.
    if (!out || hex.isEmpty())
        return false;
    return CPasswordCipher(CLibSettings::Key(which)).Decipher(hex, out);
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
