#include "AviLength.h"

#include "AviReader.h"
#include "platform/PathBytes.h"

#include <QFile>
#include <QString>

namespace AviLength {

bool MediaSeconds(const QString &path, double *seconds)
{
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    AviReader::Reader reader(file);
    AviReader::Header header;
    if (!reader.ReadHeader(&header) || header.video < 0 || header.rate <= 0)
        return false;
    // The frames the file holds, whatever its header claims, and the times
    // of the key frames the library's writer marks.
    AviReader::VideoLength length(header);
    const bool walked = reader.Walk(
        header,
        [&length](const AviReader::Chunk &chunk) {
            length.Add(chunk);
            return true;
        },
        true);
    return walked && length.Seconds(seconds);
}

} // namespace AviLength
