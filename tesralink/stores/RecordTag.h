// The hidden side file that goes with each local recording,
// "<folder>/.<recording name>.tag": which
// installation wrote the recording (CLibSettings::InstallationId), for which
// device, channel and window, and as which record type. Players never look at
// it; the index reads it back when it files a recording it finds on disk (the
// rebuild of a damaged index, the filing at start of recordings left without
// a row), so a window's recording keeps its device, and an installation
// adopts and overwrites only the recordings it wrote itself.
//
// A few "key=value" lines of text; unknown keys are skipped, so later fields
// can be added. A recording without a tag was written before tags existed.
#pragma once

#include <QString>

#include <cstdint>

namespace RecordTag {

struct Tag
{
    QString installation;
    int deviceId = 0;
    int channel = 0;
    int window = 0;
    int recordType = 0;
    int vendorType = 0;
};

// The side file of a recording (hidden, in its folder).
QString PathOf(const QString &recording);
// Writes the recording's tag (this installation's name unless the tag has
// one); false when it cannot be written.
bool Write(const QString &recording, const Tag &tag);
// The recording's tag; false when there is none that reads.
bool Read(const QString &recording, Tag *tag);
// Removes the tag of a recording that is gone.
void Remove(const QString &recording);
// Whether the tag names this installation.
bool IsOwn(const Tag &tag);

} // namespace RecordTag
