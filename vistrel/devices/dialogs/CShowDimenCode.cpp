/*
 * Builds a fixed-size dialog with two read-only fields and a picture, and refills it from the
 * device record whenever it is shown. The constructor lays out the widgets once; showEvent() then
 * calls showDevice(), which reads the record for m_deviceId, writes the texts, encodes the
 * identifier and scales the resulting image into the label. Setting another id while the dialog is
 * visible changes nothing on screen until the next showing. m_symbol and m_symbolSize keep the
 * last result for the accessors.
 */
#include "CShowDimenCode.h"

#include "QrSymbolImage.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/qr/QrEncoder.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

CShowDimenCode::CShowDimenCode(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CShowDimenCode"));

    m_gridLayout2 = new QGridLayout(this);
    m_gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    m_gridLayout2->setSpacing(10);
    auto *fields = new QGridLayout();
    fields->setObjectName(QStringLiteral("gridLayout"));
    fields->setSpacing(10);
    m_labelDeviceName = new QLabel(tr("Device Name"), this);
    m_labelDeviceName->setObjectName(QStringLiteral("labelDeviceName"));
    m_lineEditDeviceName = new QLineEdit(this);
    m_lineEditDeviceName->setObjectName(QStringLiteral("lineEditDeviceName"));
    m_label = new QLabel(tr("CloudID:"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setTextFormat(Qt::PlainText);
    m_labelSnQRCodeText = new QLineEdit(this);
    m_labelSnQRCodeText->setObjectName(QStringLiteral("labelSnQRCodeText"));
    fields->addWidget(m_labelDeviceName, 0, 0);
    fields->addWidget(m_lineEditDeviceName, 0, 1);
    fields->addWidget(m_label, 1, 0);
    fields->addWidget(m_labelSnQRCodeText, 1, 1);
    m_gridLayout2->addLayout(fields, 0, 0, 1, 3);
    m_labelSnQRCode = new QLabel(this);
    m_labelSnQRCode->setObjectName(QStringLiteral("labelSnQRCode"));
    m_labelSnQRCode->setMinimumSize(115, 115);
    m_labelSnQRCode->setMaximumSize(115, 115);
    // The expanding spacers on both sides share the spare width, which keeps the fixed-size
    // picture near the middle.
    m_gridLayout2->addItem(new QSpacerItem(34, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    m_gridLayout2->addWidget(m_labelSnQRCode, 1, 1);
    m_gridLayout2->addItem(new QSpacerItem(35, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);

    // The size has to be fixed before the close button is placed below, because its position is
    // computed from width().
    setFixedSize(scaledPixels(320), scaledPixels(260));
    m_gridLayout2->setContentsMargins(scaledPixels(20), scaledPixels(60), scaledPixels(20), scaledPixels(20));
    m_lineEditDeviceName->setFixedHeight(scaledPixels(20));
    m_labelSnQRCodeText->setFixedHeight(scaledPixels(20));
    m_labelSnQRCode->setFixedSize(scaledPixels(115), scaledPixels(115));
    m_lineEditDeviceName->setReadOnly(true);
    m_labelSnQRCodeText->setReadOnly(true);
    // Replaces the translated caption given at creation with the configured cloud name.
    m_label->setText(CMainIni::getCloudName());

    // Plain texts and the picture: a press on them moves the dialog.
    for (QLabel *label : { m_labelDeviceName, m_label, m_labelSnQRCode })
        label->setTextInteractionFlags(Qt::NoTextInteraction);

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("SysClose"));
    m_closeButton->setFixedSize(scaledPixels(20), scaledPixels(20));
    m_closeButton->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_closeButton->setToolTip(tr("Close"));
    // The button is in no layout, so it is placed by hand: at a scale of 1 it spans 320 - 25 = 295
    // to 315, five pixels from the right edge, and is centred in the title height.
    m_closeButton->move(width() - scaledPixels(25), (CMainIni::getBoxDialogTitleHeight() - scaledPixels(20)) / 2);
    connect(m_closeButton, &QToolButton::clicked, this, &CShowDimenCode::onBtnClose);

    // This dialog's gradient runs to 65 pixels at every scale.
    setTitleGradientHeight(65);
}

CShowDimenCode::~CShowDimenCode() = default;

void CShowDimenCode::onBtnClose()
{
    close();
}

void CShowDimenCode::showEvent(QShowEvent *event)
{
    showDevice();
    CBoxDialog::showEvent(event);
}

void CShowDimenCode::showDevice()
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    // Only a positive result counts as a record read; otherwise the length below is 0, which
    // empties the identifier field and skips the encoding.
    const bool readable = CGlobalLogic::Instance()->getDeviceInfo(m_deviceId, &info) > 0;
    const int idLength = readable ? static_cast<int>(qstrnlen(info.CloudID, sizeof(info.CloudID))) : 0;
    m_lineEditDeviceName->setText(readable
            ? QString::fromLocal8Bit(info.Name, static_cast<int>(qstrnlen(info.Name, sizeof(info.Name))))
            : QString());
    m_labelSnQRCodeText->setText(QString::fromLocal8Bit(info.CloudID, idLength));
    m_labelSnQRCodeText->show();
    setWindowTitle(tr("DimenCode"));

    // Created at the first showing and reused by later ones.
    if (!m_encoder)
        m_encoder = std::make_unique<QrEncoder>();
    // The whole field at most: a record's text need not end inside it.
    const bool encoded = idLength > 0
        && m_encoder->encode(1, 0, true, -1, reinterpret_cast<const unsigned char *>(info.CloudID), idLength);
    // Taken from the encoder only on success, so a failed encoding gives 0 modules and a null
    // image whatever the encoder still holds.
    m_symbolSize = encoded ? m_encoder->m_symbolSize : 0;
    m_symbol = encoded ? qrSymbolImage(*m_encoder) : QImage();
    // Never leave the code of the device shown before.
    m_labelSnQRCode->clear();
    if (!m_symbol.isNull()) {
        // Fast transformation picks existing pixels and blends none, so the code stays pure black
        // and white. At a scale of 1 a 21-module symbol, 116 pixels wide, shrinks to 115.
        const int side = scaledPixels(115);
        m_labelSnQRCode->setFixedSize(side, side);
        m_labelSnQRCode->setPixmap(
            QPixmap::fromImage(m_symbol.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
}
