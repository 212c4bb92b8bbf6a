/*
 * Builds a form of three text labels above a picture and two buttons, which setCaptureInfo then
 * fills. The labels are set before the picture is tried, so they are filled even when loading
 * fails. The buttons merely end the dialog as accepted or rejected and leave the picture file
 * alone.
 */
#include "CCaptureDialog.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstring>

CCaptureDialog::CCaptureDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CCaptureDialog"));
    setWindowTitle(tr("Capture"));
    auto *form = new QFormLayout;
    m_device = new QLabel(this);
    m_channel = new QLabel(this);
    m_time = new QLabel(this);
    for (QLabel *label : { m_device, m_channel, m_time })
        label->setTextFormat(Qt::PlainText);
    form->addRow(tr("Device:"), m_device);
    form->addRow(tr("Channel:"), m_channel);
    form->addRow(tr("Time:"), m_time);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(m_picture, 1);
    box->addWidget(buttons);
}

int CCaptureDialog::setCaptureInfo(long device, int channel, int, const QString &path)
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    QString name;
    // When the lookup gives 0 or less, the device label is left empty.
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0)
        name = RecordText::text(info.Name, sizeof info.Name);
    m_device->setText(name);
    m_channel->setText(QString::number(channel + 1));
    m_time->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    QPixmap picture;
    // On -1 the picture label keeps whatever it showed before.
    if (path.isEmpty() || !picture.load(path))
        return -1;
    // Fits the picture into 640 x 360 without distortion: 640 x 480 becomes 480 x 360.
    m_picture->setPixmap(picture.scaled(640, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return 0;
}

QString CCaptureDialog::deviceText() const
{
    return m_device->text();
}

QString CCaptureDialog::channelText() const
{
    return m_channel->text();
}
