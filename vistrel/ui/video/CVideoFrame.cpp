/*
 * Shows a still picture in a video frame, keeps a copy of the latest image buffer and turns drops
 * into signals. The setters only store the picture's path and ask for a repaint; paintEvent loads
 * and scales the file when needed and caches both results. Files handed over by adoptPictureFile
 * belong to the frame, which deletes them when replacePicture swaps them out or when it is
 * destroyed while showing them. Drops carry either a device and channel or a window number, and
 * the second kind is taken only from this program.
 */
#include "CVideoFrame.h"
#include "core/VistrelLog.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>

#include <cstring>

namespace {

const QString kChannelFormat = QStringLiteral("realplayChannel_id");
const QString kExchangeFormat = QStringLiteral("exchangeChannel_id");
const QString kInternalFormat = QStringLiteral("application/x-vistrel-drag");

// A value no other program can know: drags of ours carry it.
const QByteArray &internalDragToken()
{
    static const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return token;
}

// Compares paths by their text: absolute and cleaned, but with links unresolved, so it also works
// for a file that no longer exists.
QString pathKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CVideoFrame::CVideoFrame(QWidget *parent, int paintingOn)
    : QFrame(parent)
    , m_paintingOn(paintingOn)
{
    setAcceptDrops(true);
}

CVideoFrame::~CVideoFrame()
{
    // The empty new path skips the same-file checks. A picture that was never adopted stays on
    // disk.
    if (!m_picturePath.isEmpty())
        deleteOwnedFile(m_picturePath, QString());
}

void CVideoFrame::setPaintingOn(int on)
{
    m_paintingOn = on;
}

void CVideoFrame::setPictureOpacity(qreal opacity)
{
    m_pictureOpacity = opacity;
    update();
}

bool CVideoFrame::setPicture(
    const QString &path, int unused, const QString &secondText, const QString &firstText, bool show)
{
    Q_UNUSED(unused);
    m_showPicture = show;
    m_picturePath = path;
    m_secondText = secondText;
    m_firstText = firstText;
    // Forgetting the loaded path makes the next paint read the file again, even if the path is
    // unchanged and only its contents are new.
    m_loadedPath.clear();
    update();
    return true;
}

bool CVideoFrame::replacePicture(const QString &path)
{
    const QString old = m_picturePath;
    m_picturePath = path;
    if (!path.isEmpty())
        m_showPicture = true;
    // Deletes the old file only if it was adopted. The new one is not adopted by this call; that
    // takes adoptPictureFile.
    deleteOwnedFile(old, path);
    m_loadedPath.clear();
    update();
    return true;
}

void CVideoFrame::adoptPictureFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString key = pathKey(path);
    if (!m_ownedFiles.contains(key))
        m_ownedFiles.append(key);
}

void CVideoFrame::deleteOwnedFile(const QString &oldPath, const QString &newPath)
{
    if (oldPath.isEmpty())
        return;
    const QString oldKey = pathKey(oldPath);
    if (!m_ownedFiles.contains(oldKey))
        return;
    if (!newPath.isEmpty()) {
        const QString newKey = pathKey(newPath);
        if (newKey == oldKey)
            return; // the same picture again: keep it
        // Another spelling of the same file: it stays, under its new name.
        const QFileInfo oldInfo(oldPath);
        const QFileInfo newInfo(newPath);
        // Canonical paths resolve links, so /a/link/p.jpg and /a/real/p.jpg can turn out to be one
        // file. Both must exist, since a missing file has an empty canonical path and two of those
        // would match.
        if (oldInfo.exists() && newInfo.exists() && oldInfo.canonicalFilePath() == newInfo.canonicalFilePath()) {
            m_ownedFiles.removeAll(oldKey);
            adoptPictureFile(newPath);
            return;
        }
    }
    // The key goes whether or not the removal succeeds, so there is no second try. The link test
    // below is needed because exists() follows links and is false for a dangling one.
    m_ownedFiles.removeAll(oldKey);
    // Removes the directory entry itself: a link goes, not what it points to.
    if (QFileInfo(oldPath).isSymLink() || QFileInfo::exists(oldPath))
        QFile::remove(oldPath);
}

void CVideoFrame::slot_BufferChanged(const QByteArray &buffer, int width, int height)
{
    // A null array is also empty, so this test has to come first. Null frees the stored bytes; an
    // empty but non-null array keeps them and only marks them as not held.
    if (buffer.isNull()) {
        m_bufferWidth = 0;
        m_bufferHeight = 0;
        m_bufferLength = 0;
        m_buffer = QByteArray();
        m_holdsBuffer = false;
        qCDebug(lcVistrelLive) << "on slot_bufferChange()-->NULL == dwBuffer";
    } else if (buffer.isEmpty()) {
        m_bufferWidth = 0;
        m_bufferHeight = 0;
        m_bufferLength = 0;
        m_holdsBuffer = false;
        qCDebug(lcVistrelLive) << "on slot_bufferChange()-->1 == dwBuffer";
    } else {
        const int length = static_cast<int>(buffer.size());
        // Frames of unchanged size and length reuse the storage. Comparing the length with
        // m_buffer itself guarantees that the copy below reads exactly as many bytes as the sender
        // supplied.
        if (width != m_bufferWidth || height != m_bufferHeight || length != m_buffer.size()) {
            m_buffer = QByteArray(length, Qt::Uninitialized);
            m_bufferWidth = width;
            m_bufferHeight = height;
            m_bufferLength = length;
        }
        m_holdsBuffer = true;
        // A copy of our own: the sender's bytes may be a view on its memory.
        std::memcpy(m_buffer.data(), buffer.constData(), static_cast<size_t>(m_buffer.size()));
    }
    // Sent for every buffer, not only when the status changes.
    Q_EMIT setWndStatus(m_holdsBuffer ? 1 : 0);
}

void CVideoFrame::slot_setImageBack(int show, int unused, const QString &firstText, const QString &path,
    const QString &secondText, char *unused1, char *unused2)
{
    Q_UNUSED(unused);
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    // Sets the same fields as setPicture, but here the first text comes before the path and the
    // second text after it.
    m_showPicture = show != 0;
    m_firstText = firstText;
    m_picturePath = path;
    m_secondText = secondText;
    m_loadedPath.clear();
    update();
}

void CVideoFrame::markInternalDrag(QMimeData *data)
{
    if (data)
        data->setData(kInternalFormat, internalDragToken());
}

bool CVideoFrame::isInternalDrag(const QDropEvent *event)
{
    if (!event)
        return false;
    // Qt gives a source only for drags begun in this application. Without one the token decides; a
    // missing format yields an empty array, which never equals the token.
    if (event->source())
        return true;
    const QMimeData *data = event->mimeData();
    return data && data->data(kInternalFormat) == internalDragToken();
}

void CVideoFrame::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // A channel drag may come from any program, a window exchange only from this one.
    if (data && (data->hasFormat(kChannelFormat) || (data->hasFormat(kExchangeFormat) && isInternalDrag(event)))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    QFrame::dragEnterEvent(event);
}

void CVideoFrame::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data)
        return;
    if (data->hasFormat(kChannelFormat)) {
        // "12_3" means device 12, channel 3. "12" alone leaves channelOk false, and parts after
        // the second are ignored.
        const QStringList parts = QString::fromLocal8Bit(data->data(kChannelFormat)).split(QLatin1Char('_'));
        bool deviceOk = false;
        bool channelOk = false;
        const long device = parts.value(0).toLong(&deviceOk);
        const int channel = parts.size() > 1 ? parts.at(1).toInt(&channelOk) : -1;
        qCDebug(lcVistrelLive) << "CVideoFrame  DropEvent lDeviceID" << device << channel;
        if (deviceOk && channelOk && device > 0 && channel >= 0)
            Q_EMIT sig_openVideoByDrag(device, channel);
        // The drop is accepted, but the drag's source is told that no action took place, so it
        // does not treat the data as moved away. This holds for malformed data too, which merely
        // sends no signal.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    } else if (data->hasFormat(kExchangeFormat)) {
        if (!isInternalDrag(event)) {
            qCDebug(lcVistrelLive) << "CVideoFrame  DropEvent refused: the window drag comes from another program";
            event->ignore();
            return;
        }
        bool ok = false;
        const int window = QString::fromLocal8Bit(data->data(kExchangeFormat)).toInt(&ok);
        qCDebug(lcVistrelLive) << "CVideoFrame  DropEvent nWndNo" << window;
        // A failed conversion returns 0, which is also a valid window number, so ok has to be
        // tested as well.
        if (ok && window >= 0)
            Q_EMIT sig_changeWndByDrag(window);
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
}

void CVideoFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (m_paintingOn == 0)
        return; // the player paints this frame
    if (!m_showPicture)
        return;
    qCDebug(lcVistrelLive) << "CVideoFrame------>>>>>>" << m_picturePath << m_secondText;
    if (m_picturePath.isEmpty()) {
        qCDebug(lcVistrelLive) << "CVideoFrame------>>>>>> return FilePath Null";
        return;
    }
    // The path is remembered even if loading fails, so a bad file is not read again on each
    // repaint, only after a setter clears m_loadedPath. Dropping m_scaled forces a rescale of the
    // new image.
    if (m_loadedPath != m_picturePath) {
        m_loaded = QImage(m_picturePath);
        m_scaled = QImage();
        m_loadedPath = m_picturePath;
    }
    if (m_loaded.isNull()) {
        qCDebug(lcVistrelLive) << "CVideoFrame------>>>>>> return Image Null";
        return;
    }
    // A frame of 402 x 302 gives a target of 400 x 300; one of two pixels or less in either
    // direction gives an empty target and draws nothing.
    const QSize target = rect().adjusted(1, 1, -1, -1).size();
    if (target.isEmpty())
        return;
    // The scaled copy is kept until the size or the picture changes. The picture is stretched to
    // the target without keeping its proportions.
    if (m_scaled.size() != target)
        m_scaled = m_loaded.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(this);
    painter.setOpacity(m_pictureOpacity);
    painter.drawImage(QPoint(0, 0), m_scaled);
}
