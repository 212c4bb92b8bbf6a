#include "RecordTag.h"

#include "platform/PathBytes.h"
#include "util/CLibSettings.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace RecordTag {

namespace {

// A tag is a few short lines: anything longer is no tag of ours.
const qint64 kLargestTag = 4096;

} // namespace

QString PathOf(const QString &recording)
{
    // Hidden beside the recording: folder listings of recordings skip it.
    const int slash = recording.lastIndexOf(QLatin1Char('/'));
    return recording.left(slash + 1) + QLatin1Char('.') + recording.mid(slash + 1) + QStringLiteral(".tag");
}

bool Write(const QString &recording, const Tag &tag)
{
    if (recording.isEmpty())
        return false;
    const QString installation = tag.installation.isEmpty() ? CLibSettings::InstallationId() : tag.installation;
    QByteArray text;
    text += "installation=" + installation.toUtf8() + '\n';
    text += "device=" + QByteArray::number(tag.deviceId) + '\n';
    text += "channel=" + QByteArray::number(tag.channel) + '\n';
    text += "window=" + QByteArray::number(tag.window) + '\n';
    text += "type=" + QByteArray::number(tag.recordType) + '\n';
    text += "vendor=" + QByteArray::number(tag.vendorType) + '\n';
    return writeWhole(PathOf(recording), text);
}

bool Read(const QString &recording, Tag *tag)
{
    const QString path = PathOf(recording);
    const PathState state = pathState(path);
    // Never through a link: the tag lies beside its recording.
    if (!state.file || state.size > kLargestTag)
        return false;
    QFile file;
    if (!openPath(file, path, QIODevice::ReadOnly))
        return false;
    Tag read;
    bool named = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool ok = true;
        if (key == "installation") {
            read.installation = QString::fromUtf8(value);
            named = !read.installation.isEmpty();
        } else if (key == "device") {
            read.deviceId = value.toInt(&ok);
        } else if (key == "channel") {
            read.channel = value.toInt(&ok);
        } else if (key == "window") {
            read.window = value.toInt(&ok);
        } else if (key == "type") {
            read.recordType = value.toInt(&ok);
        } else if (key == "vendor") {
            read.vendorType = value.toInt(&ok);
        }
        if (!ok)
            return false;
    }
    if (!named || read.channel < 0 || read.channel > 255 || read.window < 0 || read.window > 255)
        return false;
    if (tag)
        *tag = read;
    return true;
}

void Remove(const QString &recording)
{
    const QString path = PathOf(recording);
    const PathState state = pathState(path);
    if (state.file || state.link)
        removePath(path);
}

bool IsOwn(const Tag &tag)
{
    return !tag.installation.isEmpty() && tag.installation == CLibSettings::InstallationId();
}

} // namespace RecordTag
