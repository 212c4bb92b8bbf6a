// Shows a picture the operator just captured: the device's name, the channel
// (counted from 1), the time and the picture. Accepting keeps the picture;
// the caller removes it otherwise.
#pragma once

#include <QDialog>

class QLabel;

class CCaptureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCaptureDialog(QWidget *parent = nullptr);

    // Fills the dialog; -1 when the picture cannot be loaded, else 0.
    int setCaptureInfo(long device, int channel, int window, const QString &path);

    QString deviceText() const;
    QString channelText() const;

private:
    QLabel *m_device = nullptr;
    QLabel *m_channel = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_picture = nullptr;
};
