// Shows a picture the library just captured to a file: the device's name, the
// channel (counted from 1), the time of display, the format and size, and the
// picture fitted into its label. Save keeps the file (result 1); any other way
// out leaves it to the owner, which removes the file. The dialog itself
// neither copies nor deletes anything.
#pragma once

#include "ui/CBoxDialog.h"

#include <QImage>
#include <QString>

class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

class CCaptureDialog : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CCaptureDialog(QWidget *parent = nullptr);

    // Fills the dialog for a captured picture; 0 when the picture was loaded,
    // -1 when it could not be (the other fields then keep their texts).
    // value is not used.
    int setCaptureInfo(long device, int channel, int value, const QString &path);

    // "BMP", "JPG" or "PNG" (other formats in upper case) from the file's
    // suffix, or from its contents when the suffix names no picture format.
    static QString formatName(const QString &path);
    // The picture fitted into a label of the given size (single precision, as
    // the label is sized).
    static QSize fittedSize(const QSize &picture, const QSize &label);

    QString deviceText() const;
    QString channelText() const;
    QString formatText() const;
    QString sizeText() const;
    QString savePathText() const;
    QString pictureTitle() const;
    QLabel *pictureLabel() const { return m_picture; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void onSavePicure();
    void onBrowseSavePath();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    QGridLayout *m_grid = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_deviceName = nullptr;
    QLabel *m_channel = nullptr;
    QLabel *m_dateTime = nullptr;
    QLabel *m_format = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_reasonLabel = nullptr;
    QTextEdit *m_reason = nullptr;
    QLineEdit *m_savePath = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_cancel = nullptr;

    QString m_path;
    bool m_loaded = false;
    QImage m_image;
};
