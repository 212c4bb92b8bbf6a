/*
 * Writes the platform services' factory records into zeroed byte arrays at fixed offsets, without
 * structs. PlatformServiceDefault chooses the builder by command, and the small Put helpers do the
 * writing. The helpers do not check the record's end, so each builder has to keep its offsets and
 * counts inside the length it allocated.
 */
#include "SimNetPlatformRecords.h"
#include "devicefacts/RecordLengths.h"

#include <algorithm>
#include <cstring>

namespace simnet {

namespace {

constexpr int kPemraLength = devicerecords::kNetPemraLength;
constexpr int kPemraSlot = 344;
constexpr int kSpvmnLength = devicerecords::kNetSpvmnLength;
constexpr int kSpvmnEntries = 64;
constexpr int kAlarmCenterLength = devicerecords::kNetAlarmCenterLength;
constexpr int kAlarmCenterEntry = 276;
constexpr int kKeyboardLength = devicerecords::kNetKeyboardLength;
constexpr int kWirelessLength = devicerecords::kNet3gLength;

// memcpy allows offsets that are not multiples of four and writes the host's byte order.
void PutI32(QByteArray &record, int offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, 4);
}

void PutU16(QByteArray &record, int offset, uint16_t value)
{
    std::memcpy(record.data() + offset, &value, 2);
}

// A text inside its field, NUL-padded; a text as long as the field has no NUL.
void PutText(QByteArray &record, int offset, int width, const QByteArray &text)
{
    std::memset(record.data() + offset, 0, size_t(width));
    std::memcpy(record.data() + offset, text.constData(), size_t(std::min<int>(int(text.size()), width)));
}

QByteArray Pemra()
{
    QByteArray r(kPemraLength, '\0');
    // Names all five slots first; slot 1 is then overwritten, and since PutText clears the whole
    // field, nothing of the old name remains.
    for (int slot = 0; slot < 5; ++slot)
        PutText(r, slot * kPemraSlot + 1, 67, "None");
    // Offsets below are relative to the slot's start at 344, so the port at s + 204 lies at byte
    // 548.
    const int s = kPemraSlot; // slot 1
    PutText(r, s + 1, 67, "NanRui");
    r[s] = 0;
    PutI32(r, s + 68, 60);
    PutText(r, s + 136, 68, "127.0.0.1");
    PutI32(r, s + 204, 5050);
    PutText(r, s + 208, 64, "pemra");
    return r;
}

QByteArray Spvmn(const PlatformFacts &facts)
{
    QByteArray r(kSpvmnLength, '\0');
    PutText(r, 1, 64, "127.0.0.1");
    PutU16(r, 66, 5060);
    PutU16(r, 68, 5060);
    PutText(r, 70, 64, "34020000002000000001");
    PutText(r, 134, 64, "3402000000");
    PutText(r, 198, 64, "34020000001110000001");
    PutI32(r, 328, 60);
    PutI32(r, 332, 3600);
    // Each table has 64 entries and the next one follows directly: channel identifiers run from
    // 336 to 336 + 64 * 64 = 4432, where their numbers start, and those end at 4432 + 256 = 4688,
    // where the alarm identifiers begin. A 65th entry would overwrite the next table.
    const int channels = std::clamp(facts.channels, 0, kSpvmnEntries);
    for (int n = 0; n < channels; ++n) {
        // The 18-digit prefix and a two-digit number counted from 1 make 20 digits: the first
        // channel is 34020000001310000001.
        PutText(r, 336 + n * 64, 64,
            QByteArray("340200000013100000").append(QByteArray::number(n + 1).rightJustified(2, '0')));
        PutI32(r, 4432 + n * 4, 1);
    }
    const int inputs = std::clamp(facts.alarmInputs, 0, kSpvmnEntries);
    for (int n = 0; n < inputs; ++n) {
        // Alarm inputs differ from channels by 134 in place of 131 after the first ten digits.
        PutText(r, 4688 + n * 64, 64,
            QByteArray("340200000013400000").append(QByteArray::number(n + 1).rightJustified(2, '0')));
        PutI32(r, 8784 + n * 4, 1);
    }
    return r;
}

QByteArray AlarmCenter()
{
    QByteArray r(kAlarmCenterLength, '\0');
    const char *names[] = { "A", "NONE", "B", "NONE", "NONE" };
    for (int e = 0; e < 5; ++e) {
        const int at = e * kAlarmCenterEntry;
        PutText(r, at + 1, 67, names[e]);
        PutText(r, at + 68, 68, "127.0.0.1");
        // Ports follow the entry number, so B, entry 2, has 7202.
        PutI32(r, at + 136, 7200 + e);
    }
    // Byte 272 of entry 2, which is 2 * 276 + 272 = 824 in the record.
    r[2 * kAlarmCenterEntry + 272] = 1; // B reports alarms
    return r;
}

QByteArray Keyboard()
{
    QByteArray r(kKeyboardLength, '\0');
    PutText(r, 1, 7, "TCP");
    PutI32(r, 8, 9000);
    PutText(r, 12, 32, "KBD-1");
    PutI32(r, 44, 1);
    const char *transfers[] = { "TCP", "UDP" };
    // Each list is a count followed by 32-byte names. The first has room for 32 of them, since 52
    // + 32 * 32 = 1076 is where the next count stands.
    PutI32(r, 48, 2);
    for (int i = 0; i < 2; ++i)
        PutText(r, 52 + i * 32, 32, transfers[i]);
    const char *keyboards[] = { "KBD-1", "KBD-2", "KBD-3" };
    PutI32(r, 1076, 3);
    for (int i = 0; i < 3; ++i)
        PutText(r, 1080 + i * 32, 32, keyboards[i]);
    return r;
}

} // namespace

QByteArray WirelessRecord(int type)
{
    // Access point and dial number of each type; the user's own for 4G.
    static const char *const kAccess[][2] = { { "cmnet", "*99***1#" }, { "3gnet", "*99#" }, { "ChinaNet", "#777" },
        { "ChinaNet", "#777" }, { "ChinaNet", "#777" }, { "internet", "*99#" } };
    QByteArray r(kWirelessLength, '\0');
    // The clamp keeps the table index t - 1 within 0 to 5; type 0 is treated as 1 and type 9 as 6.
    // The record stores the clamped type, so it agrees with the access point.
    const int t = std::clamp(type, 1, 6);
    r[0] = 1;
    PutI32(r, 4, t);
    PutText(r, 8, 64, kAccess[t - 1][0]);
    PutText(r, 72, 64, kAccess[t - 1][1]);
    PutText(r, 136, 64, "card");
    const uint8_t address[4] = { 10, 64, 12, 34 };
    std::memcpy(r.data() + 264, address, 4);
    return r;
}

// Takes the facts because two records depend on the device: the SPVMN tables and the cellular
// type.
QByteArray PlatformServiceDefault(int command, const PlatformFacts &facts)
{
    if (command == PemraCommand())
        return Pemra();
    if (command == SpvmnCommand())
        return Spvmn(facts);
    if (command == AlarmCenterCommand())
        return AlarmCenter();
    if (command == KeyboardCommand())
        return Keyboard();
    if (command == WirelessCommand())
        return WirelessRecord(facts.has4G ? 6 : 2);
    return QByteArray();
}

} // namespace simnet
