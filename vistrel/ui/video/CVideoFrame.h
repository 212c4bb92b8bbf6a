// The innermost widget of a video window: the player paints the picture in
// this frame's paint event (through an event filter it installs), so the
// frame's address is the window handle every overlay, panel and library call
// names the window by. Never ask it for winId(): a native window would cover
// the overlays drawn on top of it.
//
// It is also the window's drop target: a channel dragged from the device tree
// ("realplayChannel_id", text "<device>_<channel>") and a window dragged from
// another window ("exchangeChannel_id", the window number) each become a
// signal. An exchange counts only when the drag started in this program
// (a QDrag of ours, or mime data marked with markInternalDrag).
//
// It can show a picture file instead of video. A file is deleted by the frame
// only when its owner registered it with adoptPictureFile (the playback page's
// fetched pictures): when another path replaces it, or with the frame.
//
// The three VR signals are the meeting point with the client library's
// fisheye renderer, which connects to them by name; the frame never emits
// them itself.
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QString>
#include <QStringList>

class QMimeData;
class QDropEvent;

class CVideoFrame : public QFrame
{
    Q_OBJECT

public:
    // paintingOn: 0 for the main frame (the player paints), 1 for a frame that
    // paints its own picture.
    CVideoFrame(QWidget *parent, int paintingOn);
    ~CVideoFrame() override;

    // Shows a picture (small frame); the texts only go to the debug log. True.
    bool setPicture(const QString &path, int unused, const QString &secondText, const QString &firstText, bool show);
    // Shows another picture (main frame); deletes the previous file when the
    // frame owns it and the path changed. True.
    bool replacePicture(const QString &path);
    // The file at path is the frame's to delete once it is replaced or the
    // frame goes.
    void adoptPictureFile(const QString &path);

    int paintingOn() const { return m_paintingOn; }
    void setPaintingOn(int on);
    // Opacity of the frame's own picture (the small frame is see-through).
    void setPictureOpacity(qreal opacity);
    QString picturePath() const { return m_picturePath; }
    bool isShowingPicture() const { return m_showPicture; }

    int bufferWidth() const { return m_bufferWidth; }
    int bufferHeight() const { return m_bufferHeight; }
    int bufferLength() const { return m_bufferLength; }
    bool holdsBuffer() const { return m_holdsBuffer; }
    const QByteArray &buffer() const { return m_buffer; }

    // Marks mime data built by this program's drag sources.
    static void markInternalDrag(QMimeData *data);
    // Whether a drop comes from a drag of this program.
    static bool isInternalDrag(const QDropEvent *event);

public Q_SLOTS:
    // Keeps a copy of a raw picture buffer. A null array forgets it; an empty,
    // non-null one forgets the dimensions but keeps the copy's memory. Emits
    // setWndStatus(holds buffer) in every case.
    void slot_BufferChanged(const QByteArray &buffer, int width, int height);
    void slot_setImageBack(int show, int unused, const QString &firstText, const QString &path,
        const QString &secondText, char *unused1, char *unused2);

Q_SIGNALS:
    void setWndStatus(int status);
    void sig_openVideoByDrag(long device, int channel);
    void sig_changeWndByDrag(int window);
    void sig_setVRFishType(int type, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);
    void sig_vrMouseEventType(int type, int x, int y, int value);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void deleteOwnedFile(const QString &oldPath, const QString &newPath);

    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    int m_bufferLength = 0;
    bool m_holdsBuffer = false;
    QByteArray m_buffer;
    QString m_firstText;
    QString m_picturePath;
    QString m_secondText;
    bool m_showPicture = false;
    int m_paintingOn = 0;
    qreal m_pictureOpacity = 1.0;
    QStringList m_ownedFiles;
    // The picture as loaded and as last scaled, dropped whenever a path is set.
    QString m_loadedPath;
    QImage m_loaded;
    QImage m_scaled;
};
