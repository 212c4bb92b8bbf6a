/*
 * Packs and checks the simulated recorder's files and builds its maintenance records as raw bytes.
 * Pack and Unpack mirror each other and must change together: both shape magic and board through
 * Field, and the digest covers all that precedes it. The records are zeroed structs copied out
 * whole, so a field that is not set reads as 0. RestoredCommands goes the other way and reads a
 * client's request into a list of commands.
 */
#include "SimMaintenance.h"

#include "devicefacts/MaintenanceRecords.h"
#include "setvane_records.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace simmaint {

namespace {

// Cutting to size - 1 leaves room for at least one NUL: the seven-character magic fills eight
// bytes, and a long board name keeps its first 31 bytes.
QByteArray Field(const QByteArray &text, int size)
{
    QByteArray field = text.left(size - 1);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

} // namespace

QString Board(const SimDeviceConfig &device)
{
    return device.model.isEmpty() ? QStringLiteral("SIM-BOARD") : device.model + QStringLiteral("-BOARD");
}

QByteArray Pack(const char *magic, const QString &board, const QByteArray &payload)
{
    QByteArray file = Field(QByteArray(magic), 8);
    file += Field(board.toUtf8(), 32);
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    file.append(length, 4);
    file += payload;
    // The hash is taken before it is appended, so it covers head and payload but not itself.
    file += QCryptographicHash::hash(file, QCryptographicHash::Sha256);
    return file;
}

std::optional<QByteArray> Unpack(const char *magic, const QString &board, const QByteArray &file)
{
    // Must come first: the smallest file is 44 + 32 = 76 bytes with an empty payload, and the
    // length read at offset 40 relies on that.
    if (file.size() < kHeadSize + kDigestSize)
        return std::nullopt;
    // The board is cut the same way as in Pack, so a name too long for its field still matches its
    // own files.
    if (file.left(8) != Field(QByteArray(magic), 8) || file.mid(8, 32) != Field(board.toUtf8(), 32))
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(file.constData() + 40);
    // Compared in 64 bits, and exactly, so both cut-off files and trailing bytes are refused. A
    // 176-byte file must state 176 - 44 - 32 = 100.
    if (qint64(length) != qint64(file.size()) - kHeadSize - kDigestSize)
        return std::nullopt;
    const QByteArray body = file.left(file.size() - kDigestSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != file.right(kDigestSize))
        return std::nullopt;
    // An empty payload gives an empty array, not nullopt, so callers must test the optional
    // itself.
    return body.mid(kHeadSize);
}

QByteArray AutoMaintainRecord()
{
    AUTOMAINTAIN_CONFIG r {};
    r.UpgradeOptionA = 1;
    r.UpgradeOptionB = 1;
    r.RebootDay = 4;
    r.RebootHour = 2;
    static_assert(sizeof r == SETVANE_AUTO_MAINTAIN_SIZE, "record 1036");
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

QByteArray UpgradeRecord(const SimDeviceConfig &device, const QString &nextVersion)
{
    UPGRADE_CONFIG r {};
    static_assert(sizeof r == SETVANE_UPGRADE_SIZE, "record 1037");
    // One byte less than the field, so the zeroed struct supplies the closing NUL.
    const QByteArray board = Board(device).toUtf8().left(int(sizeof r.BoardId) - 1);
    std::memcpy(r.BoardId, board.constData(), size_t(board.size()));
    const QDate built = device.buildTime.isValid() ? device.buildTime.date() : QDate(2024, 1, 1);
    r.FirmwareYear = built.year();
    r.FirmwareMonth = built.month();
    r.FirmwareDay = built.day();
    r.OnlineCheck = 1;
    r.OnlineUpgrade = 1;
    r.NewerVersion = nextVersion.isEmpty() ? 0 : 1;
    // Name and date share one field, the date at its own fixed offset. An empty nextVersion clears
    // only the NewerVersion flag; both texts are still written.
    const QByteArray name = QStringLiteral("General_%1_%2").arg(device.model, nextVersion).toUtf8().left(100);
    std::memcpy(r.OnlineVersion, name.constData(), size_t(name.size()));
    // addYears keeps the date valid: 2024-02-29 becomes 2025-02-28.
    const QByteArray date = built.addYears(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    std::memcpy(r.OnlineVersion + TESRA_ONLINE_VERSION_DATE, date.constData(), size_t(date.size()));
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

std::vector<int> RestoredCommands(const QByteArray &request)
{
    if (request.size() < SETVANE_RESUME_DEFAULT_SIZE)
        return {};
    // Byte 13 chooses every group at once; otherwise each group has its own byte. The size check
    // above makes these reads valid.
    auto chosen = [&request](int byte) { return request.at(13) != 0 || request.at(byte) != 0; };
    std::vector<int> commands;
    auto add = [&commands](std::initializer_list<int> list) { commands.insert(commands.end(), list); };
    if (chosen(3))
        add({ SETVANE_CMD_AUTO_MAINTAIN, SETVANE_CMD_UART });
    if (chosen(4))
        add({ SETVANE_CMD_ENCODE_CONFIG });
    if (chosen(5))
        add({ SETVANE_CMD_RECORD_CONFIG, SETVANE_CMD_SNAPSHOT_CONFIG, SETVANE_CMD_SNAP_SCHEDULE });
    if (chosen(8))
        add({ SETVANE_CMD_MOTION_ALARM, SETVANE_CMD_SHELTER_ALARM, SETVANE_CMD_VIDEO_LOSS_ALARM, SETVANE_CMD_ALARM_IN,
            SETVANE_CMD_ALARM_OUT, SETVANE_CMD_ABNORMAL_ALARM });
    if (chosen(11))
        add({ SETVANE_CMD_DISPLAY_CONFIG });
    if (chosen(12))
        add({ SETVANE_CMD_CAMERA_PARAM, SETVANE_CMD_PTZ_CONFIG });
    return commands;
}

} // namespace simmaint
