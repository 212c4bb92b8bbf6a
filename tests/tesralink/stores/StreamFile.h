// Stream files of private frames for the tests of the record index.
#pragma once

#include "sdk/framehead/CPrivateFrameHead.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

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
