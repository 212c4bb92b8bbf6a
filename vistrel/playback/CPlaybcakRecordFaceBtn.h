// A thumbnail of the face panel: the face picture scaled into the button
// with its time ("yyyyMMddhhmmss") in white along the bottom; a solid gray
// button when it has no picture. A double click reports the time.
//
// Destroying a thumbnail deletes its picture file (only inside the face
// picture folder, see FacePictureFolder), so the panel keeps thumbnails of
// the current search alive while it pages.
#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QPixmap>

class CPlaybcakRecordFaceBtn : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CPlaybcakRecordFaceBtn(QWidget *parent);
    CPlaybcakRecordFaceBtn(QWidget *parent, const QString &path);
    ~CPlaybcakRecordFaceBtn() override;

    void setTime(const QDateTime &time);
    QDateTime time() const { return m_time; }
    QString path() const { return m_path; }

Q_SIGNALS:
    void btnDBClickSignal(QDateTime time);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_path;
    QDateTime m_time;
    // Loaded on the first paint; null when the file is not a picture.
    QPixmap m_picture;
    bool m_loaded = false;
};
