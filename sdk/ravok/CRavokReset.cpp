/*
 * Rewrites password-reset requests so that answers, codes and passwords leave as proofs or sealed
 * values instead of plain text. Prepare edits the JSON and records in a Step what the request was;
 * the caller passes that Step to Answered with the device's reply. A successful check stores its
 * secret per device for a limited time, and a later SetNewPassword seals with it. That table is
 * shared between calls and guarded by the mutex.
 */
#include "CRavokReset.h"

#include "CWireAuth.h"
#include "Ravok.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// As long as a device keeps the window a right check opens.
constexpr auto kProvenLife = std::chrono::seconds(60);
constexpr size_t kMaxProven = 256;

QString Hex(const std::vector<uint8_t> &bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

} // namespace

// These are the names Prepare has branches for, so a new request needs an entry in both places.
bool CRavokReset::Carries(const std::string &name)
{
    return name == "CheckSafetyAnswer" || name == "CheckVerifyCode" || name == "SetNewPassword"
        || name == "ChangeRandomUser";
}

int CRavokReset::Prepare(const std::string &device, const std::string &name, const std::string &text,
    const std::vector<uint8_t> &nonce, std::string &wireText, Step &step)
{
    // Clears what an earlier request may have left, so Answered cannot act on an old secret or
    // flag.
    step = Step();
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!document.isObject()) {
        return RAVOK_ERR_PARAM;
    }
    QJsonObject request = document.object();
    const std::string user = request.value("UserName").toString().toStdString();
    if (name == "CheckSafetyAnswer" && request.value("Answer").isArray()) {
        step.check = true;
        // The device keeps each answer's digest only: the proof is over those.
        QJsonArray digests;
        for (const QJsonValue &answer : request.value("Answer").toArray()) {
            digests.append(QString::fromStdString(CWireAuth::AnswerDigest(answer.toString().toStdString())));
        }
        // The secret is the compact JSON text of the digest array, so the order of the answers
        // matters: the same two answers swapped give a different secret and proof.
        step.secret = QJsonDocument(digests).toJson(QJsonDocument::Compact).toStdString();
        request.remove("Answer");
        request.insert("AnswerProof", Hex(CWireAuth::ResetProof(step.secret, nonce, user)));
    } else if (name == "CheckVerifyCode" && request.value("VerifyCode").isString()) {
        step.check = true;
        step.secret = request.value("VerifyCode").toString().toStdString();
        request.remove("VerifyCode");
        request.insert("VerifyProof", Hex(CWireAuth::ResetProof(step.secret, nonce, user)));
    } else if (name == "ChangeRandomUser" && request.value("RandomPwd").isString()
        && request.value("NewPwd").isString()) {
        step.account = true;
        const std::string randomName = request.value("RandomName").toString().toStdString();
        const std::string randomPassword = request.value("RandomPwd").toString().toStdString();
        const std::string newName = request.value("NewName").toString().toStdString();
        const std::string password = request.value("NewPwd").toString().toStdString();
        request.remove("RandomPwd");
        request.remove("NewPwd");
        // The random password keys both the proof and the seal, each with its own name: the random
        // name here, the new name for the seal.
        request.insert("RandomProof", Hex(CWireAuth::ResetProof(randomPassword, nonce, randomName)));
        request.insert("NewPwdSealed", Hex(CWireAuth::SealResetPassword(randomPassword, nonce, newName, password)));
    } else if (name == "SetNewPassword" && request.value("NewPassword").isString()) {
        std::string secret;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_proven.find(device);
            // An entry that has run out counts as absent even if it is still in the table, since
            // entries are swept only in Answered.
            if (found != m_proven.end() && found->second.until > Clock::now()) {
                secret = found->second.secret;
            }
        }
        // Without a right check the device refuses it; it still goes sealed.
        const std::string password = request.value("NewPassword").toString().toStdString();
        request.remove("NewPassword");
        request.insert("NewPasswordSealed", Hex(CWireAuth::SealResetPassword(secret, nonce, user, password)));
    }
    wireText = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
    return 0;
}

void CRavokReset::Answered(const std::string &device, const Step &step, const std::string &answer)
{
    // An account change carries its own random password, so it neither uses nor disturbs a stored
    // secret.
    if (step.account) {
        return;
    }
    // A reply that is not JSON, or has no numeric Ret, yields 0 and so does not count as a
    // successful check.
    const int ret = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object().value("Ret").toInt();
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_proven.begin(); it != m_proven.end();) {
        it = it->second.until <= now ? m_proven.erase(it) : std::next(it);
    }
    // A step that was no check drops the device's secret whatever Ret says, so another password
    // change needs a new check. A failed check changes nothing here, and an earlier secret stays
    // until its time runs out.
    if (!step.check) {
        m_proven.erase(device);
    } else if (ret == 100) {
        // Renewing a device already listed does not grow the table, so nothing is evicted then.
        // With 256 others present, a new device pushes out the first in key order, not the oldest.
        if (m_proven.size() >= kMaxProven && m_proven.find(device) == m_proven.end()) {
            m_proven.erase(m_proven.begin());
        }
        // The lifetime counts from the moment the reply is handled, and a repeated check replaces
        // the secret and starts it again.
        m_proven[device] = { step.secret, now + kProvenLife };
    }
}

void CRavokReset::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_proven.clear();
}
