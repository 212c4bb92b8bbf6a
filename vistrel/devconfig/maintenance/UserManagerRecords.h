// The device's own users, groups and security questions as the device sends
// them (little-endian, packed): the user list (config ids 54 and 62), the
// bodies of the user and group commands (55 to 61) and the security
// question record (75). Texts are NUL-terminated UTF-8 in fixed fields.
//
// Counts come from the device: every loop over an array goes through the
// clamped counts below, never the raw field, so a record that claims more
// entries than it holds is cut to its arrays.
#pragma once

#include "core/RecordText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

enum : int {
    USER_AUTHORITY_MAX = 200, // authority names of a record, a group or a user
    USER_GROUP_MAX = 50,
    USER_MAX = 60,
    USER_NAME_BYTES = 32,
    USER_PASSWORD_BYTES = 128,
    SAFE_QUESTION_MAX = 7,
    SAFE_QUESTION_TEXT_BYTES = 256,
};

struct _USER_GROUP_INFO
{
    int32_t AuthorityCount; // 0
    char Memo[USER_NAME_BYTES]; // 4
    char Name[USER_NAME_BYTES]; // 36
    char Authorities[USER_AUTHORITY_MAX][USER_NAME_BYTES]; // 68
};

struct _USER_INFO
{
    int32_t AuthorityCount; // 0
    char Authorities[USER_AUTHORITY_MAX][USER_NAME_BYTES]; // 4
    char GroupName[USER_NAME_BYTES]; // 6404
    char Memo[USER_NAME_BYTES]; // 6436
    char Name[USER_NAME_BYTES]; // 6468
    char Password[USER_PASSWORD_BYTES]; // 6500, only when a user is added
    uint8_t Reserved; // 6628, the device's
    uint8_t Sharable; // 6629
    uint8_t Padding[2]; // 6630
};

struct _USER_MANAGE_INFO
{
    int32_t AuthorityCount; // 0
    char Authorities[USER_AUTHORITY_MAX][USER_NAME_BYTES]; // 4
    int32_t GroupCount; // 6404
    _USER_GROUP_INFO Groups[USER_GROUP_MAX]; // 6408
    int32_t UserCount; // 329808
    _USER_INFO Users[USER_MAX]; // 329812

    int authorityCount() const { return std::clamp<int32_t>(AuthorityCount, 0, USER_AUTHORITY_MAX); }
    int groupCount() const { return std::clamp<int32_t>(GroupCount, 0, USER_GROUP_MAX); }
    int userCount() const { return std::clamp<int32_t>(UserCount, 0, USER_MAX); }
};

struct _CONF_MODIFYUSER
{
    char OldName[USER_NAME_BYTES]; // 0
    _USER_INFO User; // 32
};

struct _CONF_MODIFYGROUP
{
    char OldName[USER_NAME_BYTES]; // 0
    _USER_GROUP_INFO Group; // 32
};

struct _CONF_MODIFY_PSW
{
    char UserName[USER_NAME_BYTES]; // 0
    char OldPassword[USER_PASSWORD_BYTES]; // 32
    char NewPassword[USER_PASSWORD_BYTES]; // 160
};

struct SAFE_QUESTION_INFO
{
    int32_t QuestionCount; // 0
    char Questions[SAFE_QUESTION_MAX][SAFE_QUESTION_TEXT_BYTES]; // 4
    uint8_t Reserved1796[4]; // 1796
    int32_t VerifyType; // 1800: 0 by the mobile app, 1 to the reserved contact
    int32_t Question1; // 1804: index into Questions, 0 none
    char Answer1[SAFE_QUESTION_TEXT_BYTES]; // 1808: the answer's 8-character digest
    uint8_t Reserved2064[256]; // 2064
    int32_t Question2; // 2320
    char Answer2[SAFE_QUESTION_TEXT_BYTES]; // 2324
    uint8_t Reserved2580[1288]; // 2580
    char Email[64]; // 3868
    char PhoneNumber[64]; // 3932
    uint8_t Reserved3996[20]; // 3996

    int questionCount() const { return std::clamp<int32_t>(QuestionCount, 0, SAFE_QUESTION_MAX); }
};

#pragma pack(pop)

static_assert(sizeof(_USER_GROUP_INFO) == 6468, "a group is 6468 bytes");
static_assert(sizeof(_USER_INFO) == 6632, "a user is 6632 bytes");
static_assert(sizeof(_USER_MANAGE_INFO) == 727732, "record 54 is 727732 bytes");
static_assert(sizeof(_CONF_MODIFYUSER) == 6664, "command 57 is 6664 bytes");
static_assert(sizeof(_CONF_MODIFYGROUP) == 6500, "command 58 is 6500 bytes");
static_assert(sizeof(_CONF_MODIFY_PSW) == 288, "command 59 is 288 bytes");
static_assert(sizeof(SAFE_QUESTION_INFO) == 4016, "record 75 is 4016 bytes");
static_assert(offsetof(_USER_GROUP_INFO, Name) == 36, "group name at 36");
static_assert(offsetof(_USER_GROUP_INFO, Authorities) == 68, "group authorities at 68");
static_assert(offsetof(_USER_INFO, GroupName) == 6404, "group of a user at 6404");
static_assert(offsetof(_USER_INFO, Name) == 6468, "user name at 6468");
static_assert(offsetof(_USER_INFO, Password) == 6500, "password at 6500");
static_assert(offsetof(_USER_INFO, Reserved) == 6628, "reserved byte at 6628");
static_assert(offsetof(_USER_INFO, Sharable) == 6629, "sharable byte at 6629");
static_assert(offsetof(_USER_MANAGE_INFO, GroupCount) == 6404, "group count at 6404");
static_assert(offsetof(_USER_MANAGE_INFO, Groups) == 6408, "groups at 6408");
static_assert(offsetof(_USER_MANAGE_INFO, UserCount) == 329808, "user count at 329808");
static_assert(offsetof(_USER_MANAGE_INFO, Users) == 329812, "users at 329812");
static_assert(offsetof(_CONF_MODIFYUSER, User) + offsetof(_USER_INFO, Reserved) == 6660, "reserved of 57 at 6660");
static_assert(offsetof(_CONF_MODIFYGROUP, Group) + offsetof(_USER_GROUP_INFO, Name) == 68, "name of 58 at 68");
static_assert(offsetof(_CONF_MODIFY_PSW, NewPassword) == 160, "new password at 160");
static_assert(offsetof(SAFE_QUESTION_INFO, VerifyType) == 1800, "verify type at 1800");
static_assert(offsetof(SAFE_QUESTION_INFO, Question1) == 1804, "question 1 at 1804");
static_assert(offsetof(SAFE_QUESTION_INFO, Answer1) == 1808, "answer 1 at 1808");
static_assert(offsetof(SAFE_QUESTION_INFO, Question2) == 2320, "question 2 at 2320");
static_assert(offsetof(SAFE_QUESTION_INFO, Answer2) == 2324, "answer 2 at 2324");
static_assert(offsetof(SAFE_QUESTION_INFO, Email) == 3868, "e-mail at 3868");
static_assert(offsetof(SAFE_QUESTION_INFO, PhoneNumber) == 3932, "phone number at 3932");

// The device's authority keys with their translated labels, in the page's
// table order (labels[i] belongs to keys[i]).
struct AuthorityNameTable
{
    QStringList keys;
    QStringList labels;

    // The label of a device's authority name, or the name itself when it is
    // not a known key (keys compare exactly).
    QString labelOf(const QString &name) const
    {
        const qsizetype at = keys.indexOf(name);
        return at >= 0 && at < labels.size() ? labels.at(at) : name;
    }
};

namespace UserRecordText {

// A field's text up to its terminator or its end.
inline QByteArray bytes(const char *field, size_t size)
{
    const char *end = static_cast<const char *>(std::memchr(field, 0, size));
    return QByteArray(field, end ? qsizetype(end - field) : qsizetype(size));
}
template <size_t N> QString text(const char (&field)[N])
{
    return QString::fromUtf8(bytes(field, N));
}
template <size_t N> bool equals(const char (&field)[N], const char *value)
{
    return bytes(field, N) == QByteArray(value);
}
// The text into a field with room for its terminator, cut before a UTF-8
// sequence that would not fit whole; the rest of the field is zeroed.
template <size_t N> void copy(char (&field)[N], const QString &text)
{
    RecordText::copy(field, N, text.toUtf8());
}

} // namespace UserRecordText
