// The right face pane: keeps the latest picture with its detected faces,
// hands them to every face pane through CGlobalLogic::emitSetAiFaceInfo and
// shows a column of cropped face snapshots, newest first, each labelled with
// gender and age.
//
// A producer calls setFaceData from any thread; the pane's worker waits on a
// condition for new data, copies it into the published buffers and raises
// the signal, then waits until the GUI thread has handled it before it
// publishes again, so the pointers the signal carries stay valid while the
// panes read them. Pictures above 4096 x 2048 are refused; face rectangles
// are cut to the picture.
#pragma once

#include "core/CGlobalLogic.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <QWidget>

#include <vector>

class QImage;

class CVistrelThread;
class QListWidget;

class CAiFaceRightInfoWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxFaces = 30;
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2048;

    explicit CAiFaceRightInfoWidget(QWidget *parent = nullptr);
    ~CAiFaceRightInfoWidget() override;

    // Copies count records (at most 30) and the packed BGR picture. Returns
    // false, keeping nothing, for a picture without pixels or above
    // 4096 x 2048.
    bool setFaceData(int count, const Tesra_AIFaceInfo_CV_Face *faces, const unsigned char *picture, int width,
        int height, bool pending);
    QListWidget *listWidget() const { return m_list; }
    int shownLimit() const { return m_maxShow; }
    // The file a face's snapshot is saved to.
    static QString faceImagePath(int index);

public Q_SLOTS:
    void SetAllAiFaceInfo(int count, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int width, int height);
    void onGetMaxShowFaceInfoNum(int height);
    // Saves the crop of the face shown at `index` and answers it.
    QImage saveFaceImage(int index);

private:
    static int faceThreadRun(void *pane);
    void startFaceThread();
    void stopFaceThread();

    CVistrelThread *m_thread = nullptr;
    bool m_stop = false;
    QListWidget *m_list = nullptr;
    QString m_female;
    QString m_male;
    // Guards the incoming and published buffers and the flags.
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_pending = false;
    bool m_delivered = true;
    // Incoming data from setFaceData.
    std::vector<Tesra_AIFaceInfo_CV_Face> m_faces;
    std::vector<unsigned char> m_picture;
    int m_count = -1;
    int m_width = kMaxWidth;
    int m_height = kMaxHeight;
    // What the last signal pointed at.
    std::vector<Tesra_AIFaceInfo_CV_Face> m_shownFaces;
    std::vector<unsigned char> m_shownPicture;
    int m_shownCount = 0;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    int m_maxShow = 0;
};
