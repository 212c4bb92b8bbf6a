// Stream and AVI files for the tests of the record index.
#pragma once

#include "Trobble.h"
#include "media/CAviWriter.h"
#include "sdk/framehead/CPrivateFrameHead.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstring>
#include <vector>

// A stream file of private frames as the recorder writes one: bytes of a
// frame joined in its middle, then `gops` key frames two seconds apart at
// `keyTime` on, each followed by 49 plain frames (25 a second), with sound
// in between. The media runs `gops` * 2 s. From key frame `setAt` on, the
// device's clock is `setBy` seconds off.
inline bool WriteStream(const QString &path, const QDateTime &keyTime, int gops, int setAt = -1, qint64 setBy = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes(100, '\x5a');
    const auto frame = [&](privateframe::FrameHead head) {
        head.length = 40;
        uint8_t out[privateframe::kMaxHeadSize] = {};
        const size_t size = CPrivateFrameHead::Write(head, out);
        bytes.append(reinterpret_cast<const char *>(out), qsizetype(size));
        bytes.append(QByteArray(40, '\x33'));
        return size > 0;
    };
    bool ok = true;
    for (int g = 0; g < gops; ++g) {
        privateframe::FrameHead key;
        key.kind = privateframe::KindKey;
        key.frameRate = 25;
        key.width = 352;
        key.height = 288;
        const QDateTime at = keyTime.addSecs(2 * g + (setAt >= 0 && g >= setAt ? setBy : 0));
        key.time.year = at.date().year();
        key.time.month = at.date().month();
        key.time.day = at.date().day();
        key.time.hour = at.time().hour();
        key.time.minute = at.time().minute();
        key.time.second = at.time().second();
        ok = ok && frame(key);
        privateframe::FrameHead audio;
        audio.kind = privateframe::KindAudio;
        ok = ok && frame(audio);
        for (int i = 1; i < 50; ++i)
            ok = ok && frame(privateframe::FrameHead());
    }
    return ok && file.write(bytes) == bytes.size();
}

// An AVI file of the library's writer: `frames` video frames, a key frame
// first and, with `keyEvery`, every `keyEvery` frames, the others plain. The
// heads claim `headRate` frames a second; key frames carry `keyTime` (one
// second more each time) where it is valid, else no time. With `firstAt` of
// 0 or more, key frames carry instead the whole second of a device clock that
// was `firstAt` seconds past `keyTime` at the first frame, as the frames at
// their rate go on.
inline bool WriteAvi(const QString &path, int frames, int headRate = 25, const QDateTime &keyTime = QDateTime(),
    int keyEvery = 0, double firstAt = -1)
{
    CAviWriter *writer = CAviWriter::Open(path.toLocal8Bit().constData());
    if (!writer)
        return false;
    std::vector<unsigned char> key(16 + 40, 0x5A);
    const unsigned char head[16] = { 0, 0, 1, 0xFC, 2, uint8_t(headRate), 40, 23, 0, 0, 0, 0, 40, 0, 0, 0 };
    std::memcpy(key.data(), head, sizeof(head));
    std::vector<unsigned char> plain(8 + 40, 0x33);
    const unsigned char plainHead[8] = { 0, 0, 1, 0xFD, 40, 0, 0, 0 };
    std::memcpy(plain.data(), plainHead, sizeof(plainHead));
    TROBBLE_FRAME_INFO info {};
    info.nType = TROBBLE_FRAME_VIDEO;
    bool ok = true;
    for (int i = 0, keys = 0; i < frames && ok; ++i) {
        const bool isKey = i == 0 || (keyEvery > 0 && i % keyEvery == 0);
        if (isKey && keyTime.isValid()) {
            const QDateTime at
                = keyTime.addSecs(firstAt >= 0 ? qint64(std::floor(firstAt + double(i) / headRate)) : qint64(keys));
            privateframe::FrameTime time;
            time.year = at.date().year();
            time.month = at.date().month();
            time.day = at.date().day();
            time.hour = at.time().hour();
            time.minute = at.time().minute();
            time.second = at.time().second();
            const uint32_t word = CPrivateFrameHead::PackTime(time);
            for (int b = 0; b < 4; ++b)
                key[size_t(8 + b)] = uint8_t(word >> (8 * b));
        }
        keys += isKey ? 1 : 0;
        info.nSubType = isKey ? 0 : 1;
        ok = isKey ? CAviWriter::WriteFrame(writer, key.data(), int(key.size()), &info) == 0
                   : CAviWriter::WriteFrame(writer, plain.data(), int(plain.size()), &info) == 0;
    }
    return CAviWriter::Close(writer) == 0 && ok;
}
