/*
 * Turns passwords into their stored forms and back, choosing the cipher by the form of the stored
 * value. Device passwords are written in the CSecretCipher form and read in that or the older one,
 * while user passwords are hashed and only compared. Clear text deciphered for a copy or a
 * comparison is overwritten before the function returns.
 */
#include "DevicePassword.h"

#include "CLibSettings.h"
#include "LogCategories.h"
#include "platform/CPasswordCipher.h"
#include "platform/CPasswordHash.h"
#include "platform/CSecretCipher.h"

#include <QDebug>

#include <cstring>

namespace {

bool OldDecrypt(const QByteArray &hex, QByteArray *out, CLibSettings::CipherKey which)
{
    // The stores never keep an empty cipher text: refuse it.
    if (!out || hex.isEmpty())
        return false;
    return CPasswordCipher(CLibSettings::Key(which)).Decipher(hex, out);
}

bool CopyOut(const QByteArray &text, char *out, size_t outSize)
{
    // The terminator needs room too: 8 characters fit only from an outSize of 9. QByteArray keeps
    // a zero byte behind its data, so the copy of size + 1 includes it.
    if (static_cast<size_t>(text.size()) + 1 > outSize)
        return false;
    std::memcpy(out, text.constData(), static_cast<size_t>(text.size()) + 1);
    return true;
}

CLibSettings::CipherKey FlagKey(bool keyFlag)
{
    return keyFlag ? CLibSettings::DevicePasswordKey : CLibSettings::SecondPasswordKey;
}

// Either form; false for anything else and for a value that fails its tag.
bool DecipherStored(const QByteArray &stored, QByteArray *plain, bool keyFlag)
{
    // Only a value of another form goes on to the older cipher; a refused one is not tried again
    // there, since that would get round its tag.
    switch (CSecretCipher::Installation().Decipher(stored, plain)) {
    case CSecretCipher::Deciphered:
        return true;
    case CSecretCipher::Refused:
        qCWarning(lcStores) << "a stored password failed its authentication and is taken as none";
        return false;
    case CSecretCipher::OtherForm:
        break;
    }
    return OldDecrypt(stored, plain, FlagKey(keyFlag));
}

} // namespace

bool blowfishEncryptHex(const QByteArray &plain, QByteArray *out, bool keyFlag)
{
    if (!out)
        return false;
    *out = CPasswordCipher(CLibSettings::Key(FlagKey(keyFlag))).Encipher(plain);
    return true;
}

bool blowfishDecryptHex(const QByteArray &hex, QByteArray *out, bool keyFlag)
{
    return OldDecrypt(hex, out, FlagKey(keyFlag));
}

bool isCurrentSecretForm(const QByteArray &stored)
{
    return CSecretCipher::IsThisForm(stored);
}

bool encryptDevicePassword(const char *plain, char *out, size_t outSize, bool)
{
    if (!plain || !out)
        return false;
    // The key flag has no part here, as this form uses the installation's key. The text ends at
    // its first zero byte, and an empty result counts as failure.
    const QByteArray hex = CSecretCipher::Installation().Encipher(QByteArray(plain));
    return !hex.isEmpty() && CopyOut(hex, out, outSize);
}

bool decryptDevicePassword(const char *hex, char *out, size_t outSize, bool keyFlag)
{
    QByteArray plain;
    if (!hex || !out || !DecipherStored(QByteArray(hex), &plain, keyFlag))
        return false;
    const bool ok = CopyOut(plain, out, outSize);
    // The result is kept in ok so that the clear text can be wiped on both outcomes.
    plain.fill('\0');
    return ok;
}

QByteArray hashUserPassword(const QByteArray &password)
{
    return CPasswordHash::Make(password);
}

UserPasswordCheck verifyUserPassword(const QByteArray &stored, const QByteArray &password)
{
    if (CPasswordHash::IsHash(stored)) {
        if (!CPasswordHash::Verify(stored, password))
            return UserPasswordCheck::Mismatch;
        // A matching hash that is weaker than a new one would be is reported as old, so the caller
        // can replace it.
        return CPasswordHash::IsWeakerThanNew(stored) ? UserPasswordCheck::MatchButOld : UserPasswordCheck::Match;
    }
    // The enciphered form of earlier versions.
    QByteArray plain;
    if (!OldDecrypt(stored, &plain, CLibSettings::UserPasswordKey))
        return UserPasswordCheck::Mismatch;
    const bool equal = CPasswordHash::Equal(plain, password);
    plain.fill('\0');
    // A match in this form is never plain Match, which tells the caller to store a hash instead.
    return equal ? UserPasswordCheck::MatchButOld : UserPasswordCheck::Mismatch;
}
