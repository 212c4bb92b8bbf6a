/*
 * Turns panel input, device records and device answers into plain values. The functions keep no
 * state between calls: results come back as a return value or through a pointer the caller
 * supplies. For the two-lens zoom, parseSensorAnswer reads the current times, zoomStep moves a
 * times value by one tick, and zoomRequestText writes the previous and new times as JSON. The PTZ
 * mapping, the region reader and the layout choice stand alone.
 */
#include "LiveExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>

namespace liveexchange {

// Must stay in ascending order, because layoutFor takes the first entry that is large enough.
const int kLayouts[9] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };

// A count of 5 gives 6 and 10 gives 16. Zero or a negative count gives 1, and a count above 64
// still gives 64.
int layoutFor(int count)
{
    for (int layout : kLayouts) {
        if (layout >= count)
            return layout;
    }
    return 64;
}

PtzMapping mapPtzCommand(int command, int value, bool flip, bool mirror)
{
    PtzMapping out;
    // Runs before the switch, so swapped directions carry the inverted value too. Any non-zero
    // value becomes 0, not just 1.
    if (command >= 0 && command <= 13)
        value = value == 0 ? 1 : 0;
    out.value = value;
    out.send = true;
    switch (command) {
    case 0:
    case 1:
        // 1 - command exchanges 0 and 1.
        out.command = flip ? 1 - command : command;
        break;
    case 2:
    case 3:
        // 5 - command exchanges 2 and 3.
        out.command = mirror ? 5 - command : command;
        break;
    case 14:
        out.command = 19;
        break;
    case 15:
        out.command = 17;
        break;
    case 16:
        out.command = 18;
        break;
    case 17:
        out.command = 28;
        break;
    case 18:
        out.command = 29;
        break;
    case 19:
        out.command = 26;
        break;
    case 20:
        out.command = 27;
        break;
    case 21:
        out.command = 30;
        break;
    case 23:
        // The value picks the command here: non-zero gives 24, zero gives 25. It is also passed on
        // unchanged.
        out.command = value != 0 ? 24 : 25;
        break;
    default:
        if (command >= 4 && command <= 13) {
            out.command = command;
        } else {
            out.send = false;
        }
        break;
    }
    return out;
}

namespace {

constexpr int kWhole = 8192;
constexpr int kRowsOffset = 24;
constexpr int kColumnsOffset = 28;
constexpr int kMasksOffset = 40;
constexpr int kBlocksOffset = 5440;
constexpr int kBlockSize = 1056;
constexpr int kMaxCells = 32;

// Copies the bytes because an offset into a char buffer need not be aligned for an int. The caller
// must make sure that offset + 4 lies within the record.
int32_t wordAt(const char *record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

} // namespace

RegionResult detectRegion(const char *record, int length, int channel, QRect *rect)
{
    if (!record || length < kRegionRecordSize || channel < 0)
        return RegionResult::Hide;
    // Computed in 64 bits so that a huge channel number cannot overflow. Channel 110 starts at
    // 121600, inside the record; channel 111 would start at 122656 and gives Hide before its byte
    // is read.
    const qint64 block = qint64(kBlocksOffset) + qint64(channel) * kBlockSize;
    if (block >= kRegionRecordSize || record[8] != 0 || record[block] == 0)
        return RegionResult::Hide;
    const int rows = wordAt(record, kRowsOffset);
    const int columns = wordAt(record, kColumnsOffset);
    // One 32-bit mask per row: a grid past 32 x 32 cannot be read.
    if (rows < 1 || columns < 1 || rows > kMaxCells || columns > kMaxCells)
        return RegionResult::Nothing;
    // Integer division leaves a remainder, which the last row or column takes up so that the grid
    // fills 8192. With 18 rows a cell is 455 high and the last one 8192 - 17 * 455 = 457.
    const int cellHeight = kWhole / rows;
    const int cellWidth = kWhole / columns;
    auto heightOf = [&](int row) { return row == rows - 1 ? kWhole - (rows - 1) * cellHeight : cellHeight; };
    auto widthOf = [&](int column) { return column == columns - 1 ? kWhole - (columns - 1) * cellWidth : cellWidth; };
    // Bit 0 is column 0. The shift is done unsigned so that bit 31, the last of 32 columns, reads
    // as 0 or 1.
    auto isSet = [&](int row, int column) { return (uint32_t(wordAt(record, kMasksOffset + 4 * row)) >> column) & 1u; };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!isSet(row, column))
                continue;
            int width = 0;
            for (int c = column; c < columns; ++c)
                width += isSet(row, c) ? widthOf(c) : 0;
            int height = 0;
            for (int r = row; r < rows; ++r)
                height += isSet(r, column) ? heightOf(r) : 0;
            // The first set cell in row order is the top-left corner. With 32 columns of 256, a
            // row with columns 3 to 6 set gives x 768 and width 1024. A null rect still gets the
            // Draw answer.
            if (rect)
                *rect = QRect(column * cellWidth, row * cellHeight, width, height);
            return RegionResult::Draw;
        }
    }
    return RegionResult::Nothing;
}

bool zoomStep(int direction, int speed, float maximum, float *times)
{
    const float step = float(speed) * 0.1f;
    if (direction == 8) {
        // The exact comparison works because the clamp below stores exactly 0 at the lower end, as
        // qMin stores maximum itself at the upper end. Speed 5 is a step of 0.5, so 0.3 goes down
        // to 0.
        if (*times == 0)
            return false;
        *times = qMax(0.0f, *times - step);
        return true;
    }
    if (direction == 9) {
        if (*times == maximum)
            return false;
        *times = qMin(maximum, *times + step);
        return true;
    }
    return false;
}

QByteArray zoomRequestText(int stream, float previous, float times)
{
    // QByteArray::number ignores the locale, so the decimal separator is always a point; a whole 2
    // is written as 2.0.
    return QByteArray("[{\"StreamType\": ") + QByteArray::number(stream)
        + ",\"TimesOri\": " + QByteArray::number(double(previous), 'f', 1)
        + ",\"Times\": " + QByteArray::number(double(times), 'f', 1) + "}]";
}

bool parseSensorAnswer(const QByteArray &json, int deviceType, SensorAnswer *answer)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonValue ret = root.value(QLatin1String("Ret"));
    if (!ret.isDouble() || ret.toDouble() != 100)
        return false;
    QString member = QStringLiteral("OPSensorGet");
    if (deviceType != 2) {
        const QJsonValue name = root.value(QLatin1String("Name"));
        if (!name.isString())
            return false;
        member = name.toString();
    }
    const QJsonValue list = root.value(member);
    if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().at(0).isObject())
        return false;
    const QJsonObject first = list.toArray().at(0).toObject();
    const QJsonValue stream = first.value(QLatin1String("StreamType"));
    const QJsonValue times = first.value(QLatin1String("Times"));
    const QJsonValue timesOri = first.value(QLatin1String("TimesOri"));
    if (!stream.isDouble() || !times.isDouble() || !timesOri.isDouble())
        return false;
    // The answer is written only after every check has passed, so a false return leaves it
    // untouched. toInt() gives 0 for a number that is not whole.
    answer->streamType = stream.toInt();
    answer->times = qMax(0.0f, float(times.toDouble()));
    answer->timesOri = float(timesOri.toDouble());
    return true;
}

} // namespace liveexchange
