/*
 * Passes face data from a producer to the panes through two sets of buffers. setFaceData fills the
 * incoming set, the worker copies it to the published set and raises the signal, and the GUI slot
 * crops faces from the published picture into the list. m_pending and m_delivered, guarded by
 * m_mutex, pace this: the worker leaves the published set alone until the GUI thread has handled
 * the last signal. Data arriving meanwhile overwrites the incoming set, so the latest wins.
 */
#include "CAiFaceRightInfoWidget.h"

#include "FacePaneList.h"

#include "core/CGlobalLogic.h"
#include "core/CVistrelThread.h"
#include "platform/CWholeFile.h"
#include "tesralink/TesraLink.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMutexLocker>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

// Each picture buffer is allocated once for the largest picture, 4096 x 2048 x 3 = 25,165,824
// bytes, so later copies need no allocation.
CAiFaceRightInfoWidget::CAiFaceRightInfoWidget(QWidget *parent)
    : QWidget(parent)
    , m_faces(kMaxFaces)
    , m_picture(size_t(kMaxWidth) * kMaxHeight * 3)
    , m_shownFaces(kMaxFaces)
    , m_shownPicture(size_t(kMaxWidth) * kMaxHeight * 3)
{
    m_list = makeFacePaneList(this, QSize(85, 85));
    m_list->setMovement(QListView::Static);

    m_female = tr("Female");
    m_male = tr("Male");
    connect(
        CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, this, &CAiFaceRightInfoWidget::SetAllAiFaceInfo);
    // Started last, when the buffers, the list and the connection the worker's signal relies on
    // are in place.
    startFaceThread();
}

// The worker uses this object's members, so it must have ended before they are destroyed.
CAiFaceRightInfoWidget::~CAiFaceRightInfoWidget()
{
    stopFaceThread();
}

void CAiFaceRightInfoWidget::startFaceThread()
{
    m_stop = false;
    m_thread = new CVistrelThread(this);
    m_thread->setCallback(&CAiFaceRightInfoWidget::faceThreadRun, this);
    m_thread->start(QThread::InheritPriority);
}

// The stop flag also ends a wait for delivery, which could not arrive while this call blocks the
// GUI thread. The lock has to be released before wait(), because the worker needs it to wake up
// and leave.
void CAiFaceRightInfoWidget::stopFaceThread()
{
    {
        QMutexLocker locker(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

QString CAiFaceRightInfoWidget::faceImagePath(int index)
{
    // No picture folder (nobody logged in): no file, rather than one at the
    // file system's root.
    const QString folder = CGlobalLogic::Instance()->getCapturePath();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/face_image_%1.png").arg(index);
}

bool CAiFaceRightInfoWidget::setFaceData(
    int count, const Tesra_AIFaceInfo_CV_Face *faces, const unsigned char *picture, int width, int height, bool pending)
{
    if (width <= 0 || height <= 0 || width > kMaxWidth || height > kMaxHeight)
        return false;
    // Null faces count as no records, which makes the copy below empty.
    const int records = faces ? std::clamp(count, 0, int(kMaxFaces)) : 0;
    QMutexLocker locker(&m_mutex);
    // False stores the data without publishing it and also withdraws an earlier set still waiting.
    m_pending = pending;
    m_count = count;
    std::fill(m_faces.begin(), m_faces.end(), Tesra_AIFaceInfo_CV_Face {});
    std::copy(faces, faces + records, m_faces.begin());
    m_width = width;
    m_height = height;
    std::fill(m_picture.begin(), m_picture.end(), 0);
    // Rows are packed without padding: 1920 x 1080 takes 6,220,800 bytes.
    if (picture)
        std::memcpy(m_picture.data(), picture, size_t(width) * height * 3);
    if (pending)
        m_wake.wakeAll();
    return true;
}

int CAiFaceRightInfoWidget::faceThreadRun(void *pane)
{
    auto *self = static_cast<CAiFaceRightInfoWidget *>(pane);
    QMutexLocker locker(&self->m_mutex);
    for (;;) {
        // New data, and the panes done with the last publication.
        while (!self->m_stop && !(self->m_pending && self->m_delivered))
            self->m_wake.wait(&self->m_mutex);
        if (self->m_stop)
            break;
        // Both flags change under the lock together with the copy, so data set during the
        // publication raises m_pending again and is served in the next round.
        self->m_pending = false;
        self->m_delivered = false;
        self->m_shownFaces = self->m_faces;
        std::copy(self->m_picture.begin(), self->m_picture.begin() + size_t(self->m_width) * self->m_height * 3,
            self->m_shownPicture.begin());
        self->m_shownCount = self->m_count;
        self->m_shownWidth = self->m_width;
        self->m_shownHeight = self->m_height;
        const int count = self->m_shownCount;
        Tesra_AIFaceInfo_CV_Face *faces = self->m_shownFaces.data();
        unsigned char *picture = self->m_shownPicture.data();
        const int width = self->m_shownWidth;
        const int height = self->m_shownHeight;
        // Released while the signal goes out, so that producers and the GUI slot can take the
        // mutex; the wait at the top of the loop needs it held again.
        locker.unlock();
        CGlobalLogic::Instance()->setAiFaceInfo(count, faces, picture, width, height);
        // Queued behind the panes' own deliveries of the signal.
        QMetaObject::invokeMethod(
            self,
            [self] {
                QMutexLocker done(&self->m_mutex);
                self->m_delivered = true;
                self->m_wake.wakeAll();
            },
            Qt::QueuedConnection);
        locker.relock();
    }
    return 0;
}

// Allows 110 pixels per snapshot: a height of 560 gives 5, and below 110 the limit is 0 and no
// snapshot is added.
void CAiFaceRightInfoWidget::onGetMaxShowFaceInfoNum(int height)
{
    m_maxShow = height / 110;
}

// Takes no lock itself: SetAllAiFaceInfo calls it with m_mutex held, and locking that mutex twice
// in one thread would deadlock. A bad index, an empty crop or a missing folder gives a null image.
QImage CAiFaceRightInfoWidget::saveFaceImage(int index)
{
    if (index < 0 || index >= kMaxFaces)
        return QImage();
    const Tesra_AIFaceInfo_CV_Face &face = m_shownFaces[size_t(index)];
    // The rectangle is cut to the picture; the width to a multiple of 4.
    const int left = std::clamp(face.rectLeft, 0, m_shownWidth);
    // Right and bottom are clamped from left and top upwards, so a reversed rectangle comes out
    // empty, never negative.
    const int top = std::clamp(face.rectTop, 0, m_shownHeight);
    const int right = std::clamp(face.rectRight, left, m_shownWidth);
    const int bottom = std::clamp(face.rectBottom, top, m_shownHeight);
    // A face from 100 to 250 is 150 wide and is cut to 148.
    const int w = (right - left) / 4 * 4;
    const int h = bottom - top;
    const QString path = faceImagePath(index);
    if (w <= 0 || h <= 0 || path.isEmpty())
        return QImage();
    QImage crop(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        const unsigned char *src = m_shownPicture.data() + (size_t(top + y) * m_shownWidth + left) * 3;
        uchar *dst = crop.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Swaps blue and red, since the picture is BGR and the crop RGB.
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    // Saved whole or not at all (the writer's warning names the file); the
    // list shows the crop itself, never a picture an earlier face left there.
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && crop.save(&buffer, "PNG"))
        CWholeFile::Save(path, png);
    return crop;
}

void CAiFaceRightInfoWidget::SetAllAiFaceInfo(
    int count, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int width, int height)
{
    Q_UNUSED(picture)
    Q_UNUSED(width)
    Q_UNUSED(height)
    if (count < 1 || count > 29 || !faces)
        return;
    QList<QImage> saved;
    QList<Tesra_AIFaceInfo_CV_Face> records;
    {
        QMutexLocker locker(&m_mutex);
        bool anyAge = false;
        for (int k = 0; k < count; ++k)
            anyAge = anyAge || faces[k].age > 0;
        // A set without a single age above 0 leaves the list as it is.
        if (!anyAge)
            return;
        for (int k = 0; k < count && saved.size() < kMaxFaces; ++k) {
            if (faces[k].age > 0) {
                // Appended even when the crop is null, so that both lists keep the same indexes.
                saved.append(saveFaceImage(k));
                records.append(faces[k]);
            }
        }
    }
    onGetMaxShowFaceInfoNum(this->height());
    int added = 0;
    for (int i = 0; i < saved.size() && added < m_maxShow; ++i) {
        // Makes room at the bottom before inserting on top. With a limit of 5 and 8 items, index 4
        // is removed four times, leaving the 4 newest. takeItem hands over ownership, hence the
        // delete.
        while (m_list->count() >= m_maxShow)
            delete m_list->takeItem(m_maxShow - 1);
        const Tesra_AIFaceInfo_CV_Face &face = records.at(i);
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(saved.at(i))),
            QStringLiteral("%1 %2").arg(face.male > 0 ? m_male : m_female).arg(face.age));
        item->setSizeHint(QSize(98, 105));
        m_list->insertItem(0, item);
        item->setHidden(false);
        ++added;
    }
}
