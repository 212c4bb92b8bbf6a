/*
 * Sorts a device log entry into a numeric category and sub-code plus two short texts, working
 * purely by string comparison. The entry point strips the text and hands it with the type word to
 * Classify, which finds the word's family and either fills a Fields value itself or passes it to
 * that family's helper. The helpers rely on this gate: their final branches assume a word from the
 * list Classify has just checked. Fields starts with defaults, so whatever no branch sets reaches
 * the record as sub-code 0 or an empty text. No state is kept between entries.
 */
#include "DeviceLogClassifier.h"

#include "TesraLink.h"
#include "util/TextHelpers.h"

#include <QByteArray>
#include <QList>

#include <cstdio>

namespace {

struct Fields
{
    // Category 8 remains for a type word that belongs to no family; each family overwrites it.
    int category = 8;
    int subCode = 0;
    QByteArray name;
    QByteArray info;
};

// The text and the word agree over the shorter of their two lengths.
bool PrefixMatch(const QByteArray &text, const QByteArray &word)
{
    // A cut-off text still matches: "Motion" agrees with "MotionDetect" over six characters. An
    // empty text gives n = 0 and agrees with every word, so in a list of candidates the first one
    // wins.
    const int n = qMin(text.size(), word.size());
    return text.left(n) == word.left(n);
}

void Split(const QByteArray &text, Fields *f)
{
    // Only the first comma separates: "a,b,c" gives name "a" and info "b,c". Without a comma the
    // name keeps its earlier value.
    const int comma = text.indexOf(',');
    if (comma < 0) {
        f->info = text;
        return;
    }
    f->name = text.left(comma);
    f->info = text.mid(comma + 1);
}

// Exact, case-sensitive search. Callers turn the returned position into sub-codes, so reordering a
// list changes the reported numbers, and count must equal the list's length.
int IndexOf(const char *const *words, int count, const QByteArray &word)
{
    for (int i = 0; i < count; ++i) {
        if (word == words[i])
            return i;
    }
    return -1;
}

// The answer code after ",2" of a refused log-in.
QByteArray LoginRefusal(const QByteArray &text)
{
    // The search includes the comma but the digits start after it, so "bob,205,x" yields 205 and
    // "Userislocked!". An empty result tells Account to keep the info that Split found.
    const int at = text.indexOf(",2");
    if (at < 0)
        return QByteArray();
    bool ok = false;
    QByteArray digits;
    for (int i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        digits.append(text[i]);
    switch (digits.toInt(&ok)) {
    case 203:
    case 204:
        return "UseNameorPasswordiserrror!";
    case 205:
        return "Userislocked!";
    case 206:
        return "Ipaddressintheblacklist!";
    case 207:
        return "Userhaslanded!";
    default:
        return QByteArray();
    }
}

void System(const QByteArray &word, const QByteArray &text, Fields *f)
{
    f->category = 1;
    if (word == "ShutDown") {
        // "Abnormal" is looked for only when the text has a bracket; otherwise the info is what
        // stands before the bracket.
        const int bracket = text.indexOf('[');
        if (bracket < 0)
            Split(text, f);
        else
            f->info = text.contains("Abnormal") ? QByteArray("Abnormal") : text.left(bracket);
    } else if (word == "TimeChanged" || word == "ModifyTime") {
        f->subCode = word == "TimeChanged" ? 1 : 2;
        f->info = "TimeChanged";
    } else if (word == "RecoverTime") {
        f->subCode = 3;
        f->info = "RecoverTime";
    } else if (word == "NTP") {
        f->subCode = 4;
        f->info = "ServerError";
    } else if (word == "ClearLog" || word == "Reboot") {
        f->subCode = word == "ClearLog" ? 5 : 6;
        f->info = text;
    } else if (word == "Upgrade") {
        f->subCode = 7;
        f->info = text;
    } else if (word == "Update") {
        f->subCode = 8;
        f->info = "UpdateFailed";
    } else if (word == "SetTime") {
        f->subCode = 9;
        f->info = text;
    } else if (word == "NatServer") {
        f->subCode = 10;
        // The matched phrase goes into the name with "&" in front, and the info stays empty. If no
        // phrase matches, both stay empty.
        for (const char *phrase : { "Reboot for update host ip", "Update host ip", "Register Status switch" }) {
            if (PrefixMatch(text, phrase)) {
                f->name = QByteArray("&") + phrase;
                break;
            }
        }
    } else {
        f->subCode = 11; // SaveSystemState
        f->info = text;
    }
}

void Event(int kind, const QByteArray &text, Fields *f)
{
    static const char *const kEvents[] = { "LocalAlarm", "AlarmNet", "AlarmManual", "MotionDetect", "LossDetect",
        "BlindDetect", "VideoSplit", "StorageFailure", "StorageLowSpace", "NetAbort", "StorageNotExist",
        "NetIPConflict", "VideoAnalyze", "HumanDetect", "FaceDetection" };
    f->category = 4;
    for (int i = 0; i < 15; ++i) {
        const QByteArray word(kEvents[i]);
        if (!PrefixMatch(text, word))
            continue;
        // Each event kind takes a block of 15 sub-codes, one per entry of kEvents: EventStop (kind
        // 1) with "MotionDetect" (i = 3) gives 15 * 1 + 3 = 18. Adding an event means changing the
        // 15 here and in the loop together.
        f->subCode = 15 * kind + i;
        // Just the first six events, up to BlindDetect, keep the rest of the text as info; for the
        // others the sub-code alone tells what happened.
        if (i <= 5)
            f->info = text.mid(word.size());
        return;
    }
}

void Account(const QByteArray &word, const QByteArray &text, Fields *f)
{
    static const char *const kUsers[]
        = { "AddUser", "ModifyUser", "DeleteUser", "ModifyPassword", "AddGroup", "DeleteGroup", "ModifyGroup" };
    f->category = 6;
    if (word == "AccountRestore") {
        f->subCode = 2;
        f->info = "AccountManual";
    } else if (word == "LogIn" || word == "Login") {
        // Split runs first so that the name is set even for a refusal; a recognised refusal code
        // then replaces only the info.
        Split(text, f);
        const QByteArray refusal = LoginRefusal(text);
        if (!refusal.isEmpty())
            f->info = refusal;
    } else if (word == "LogOut" || word == "Logout") {
        f->subCode = 1;
        const int comma = text.indexOf(',');
        if (comma < 0) {
            f->info = text;
        } else {
            f->name = text.left(comma);
            f->info = "LogOut";
        }
    } else {
        // Sub-codes 0 to 2 belong to log-in, log-out and restore, so AddUser becomes 3 and
        // ModifyGroup 9. Every user word listed in kAccount must also be in kUsers, or IndexOf's
        // -1 would turn into 2, the code of AccountRestore.
        f->subCode = 3 + IndexOf(kUsers, 7, word);
        f->info = text;
    }
}

void File(const QByteArray &word, const QByteArray &text, Fields *f)
{
    f->category = 7;
    if (word == "FileAccessError") {
        if (text.startsWith('R'))
            f->info = "ReadFileFailed";
        else if (text.startsWith('W'))
            f->info = "IWriteFileFailed";
        else if (text.startsWith('D'))
            f->info = "DeleteFileFailed";
    } else if (word == "FileSearch") {
        f->subCode = 1;
        int year, month, day, hour, minute, second, number;
        char kind = 0;
        // All eight conversions must succeed before kind is used. "2024-01-02 03:04:05, 1, M"
        // gives 8 and "SearchDetect"; a text of another shape falls back to Split.
        if (std::sscanf(text.constData(), "%d-%d-%d %d:%d:%d, %d, %c", &year, &month, &day, &hour, &minute, &second,
                &number, &kind)
            != 8) {
            Split(text, f);
        } else if (kind == '*' || kind == '?') {
            f->info = "SearchAll";
        } else if (kind == 'A') {
            f->info = "SearchAlarm";
        } else if (kind == 'H') {
            f->info = "SearchHand";
        } else if (kind == 'M') {
            f->info = "SearchDetect";
        }
    } else {
        f->subCode = 2; // FileAccess
        if (!text.contains(',')) {
            f->info = text;
            return;
        }
        // The text holds a comma here, so it isn't empty and can't match the first word by
        // default. "Backup,x" sets both name and info to "Backup".
        for (const char *access : { "Backup", "PlayBack", "Download" }) {
            if (PrefixMatch(text, access)) {
                f->name = access;
                f->info = access;
                return;
            }
        }
    }
}

Fields Classify(const QByteArray &word, const QByteArray &text)
{
    static const char *const kSystem[] = { "ShutDown", "TimeChanged", "ModifyTime", "RecoverTime", "NTP", "ClearLog",
        "Reboot", "Upgrade", "Update", "SetTime", "NatServer", "SaveSystemState" };
    static const char *const kStorage[] = { "ClearDriver", "DiskOver", "DiskChanged", "StorageDeviceError" };
    static const char *const kEventKinds[] = { "EventStart", "EventStop", "EventLatch" };
    static const char *const kAccount[] = { "AccountRestore", "LogIn", "Login", "LogOut", "Logout", "AddUser",
        "ModifyUser", "DeleteUser", "ModifyPassword", "AddGroup", "DeleteGroup", "ModifyGroup" };
    static const char *const kFile[] = { "FileAccessError", "FileSearch", "FileAccess" };
    Fields f;
    if (IndexOf(kSystem, 12, word) >= 0) {
        System(word, text, &f);
    } else if (word == "SaveConfig") {
        f.category = 2;
        const int colon = text.indexOf(':');
        if (colon < 0) {
            f.info = text;
        } else {
            f.name = text.left(colon);
            // The colon stays in the info: "General:1" gives name "General" and info ":1".
            f.info = text.mid(colon);
        }
    } else if (word == "SetDriverType") {
        f.category = 3;
        const int comma = text.indexOf(',');
        if (comma >= 0)
            f.name = f.info = text.mid(comma + 1);
    } else if (const int storage = IndexOf(kStorage, 4, word); storage >= 0) {
        f.category = 3;
        // The + 1 keeps sub-code 0 for SetDriverType, which shares category 3; DiskOver, at
        // position 1, becomes 2.
        f.subCode = storage + 1;
        f.info = word;
    } else if (const int kind = IndexOf(kEventKinds, 3, word); kind >= 0) {
        Event(kind, text, &f);
    } else if (word == "Record") {
        f.category = 5;
        const int comma = text.indexOf(',');
        if (comma >= 0) {
            // "Timing,3" gives sub-code 1 and info "3". Another word before the comma leaves
            // sub-code 0, and a text without a comma sets only the category.
            if (PrefixMatch(text, "Timing"))
                f.subCode = 1;
            else if (PrefixMatch(text, "Close"))
                f.subCode = 2;
            f.info = text.mid(comma + 1);
        }
    } else if (IndexOf(kAccount, 12, word) >= 0) {
        Account(word, text, &f);
    } else if (IndexOf(kFile, 3, word) >= 0) {
        File(word, text, &f);
    } else {
        Split(text, &f);
    }
    return f;
}

} // namespace

void ClassifyDeviceLogEntry(const char *typeWord, const char *text, Tesra_LogInfo *record)
{
    // Null pointers count as empty strings, so an entry without a type word ends in category 8.
    // The record itself must not be null.
    const QByteArray word(typeWord ? typeWord : "");
    QByteArray plain(text ? text : "");
    plain.replace("%", "");
    const Fields f = Classify(word, plain);
    record->SubType = f.category;
    record->Extra = f.subCode;
    copyTextField(record->DeviceName, sizeof(record->DeviceName), f.name);
    copyTextField(record->Text, sizeof(record->Text), f.info);
}
