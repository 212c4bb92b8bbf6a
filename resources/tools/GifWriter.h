// A small animated GIF89a writer for the generated skin animations: frames of
// equal size, one global palette of the most frequent colours plus one
// transparent index, endless loop. Pixels with alpha below 128 become
// transparent.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class GifWriter
{
public:
    // delayCs: time per frame in hundredths of a second.
    static bool Write(const QString &path, const QList<QImage> &frames, int delayCs);
};
