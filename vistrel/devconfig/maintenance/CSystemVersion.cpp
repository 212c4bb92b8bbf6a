/*
 * Shows a recorder's version record as a grid of captions and values, in one of two layouts chosen
 * by how the device is logged in. The table kRows drives it: buildForm creates the labels from it,
 * applyLayout shows or hides its rows, and the fill methods find value labels by the object names
 * in it. On each accepted reply onUpdateConfig picks the layout first, then fills it with
 * fillCloud or fillNormal, then sets the NAT rows common to both. The cloud layout also draws the
 * device's UUID as a QR code. Nothing on the page is edited or saved.
 */
#include "CSystemVersion.h"

#include "core/CGlobalLogic.h"
#include "core/qr/QrEncoder.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

Q_LOGGING_CATEGORY(lcSystemVersion, "vistrel.devconfig.version", QtInfoMsg)

namespace {

// Says which layout a row belongs to. applyLayout switches only Cloud and Normal rows; Both rows
// are left visible, and the Never row is hidden once by the constructor and not touched again.
enum Shown { Cloud, Normal, Both, Never };

// caption and value are object names, text is the caption's untranslated source. The value names
// are also the keys the fill methods use, so renaming one here means renaming it there.
struct RowSpec
{
    const char *caption;
    const char *text;
    const char *value;
    Shown shown;
};

// The rows of the value grid, in grid order.
const RowSpec kRows[] = {
    { "labelFirmwareVersion", QT_TRANSLATE_NOOP("CSystemVersion", "Firmware Version"), "labelFirmwareVersion_2",
        Cloud },
    { "label", QT_TRANSLATE_NOOP("CSystemVersion", "Version"), "labelVersionInfo", Both },
    { "labelDeviceName", QT_TRANSLATE_NOOP("CSystemVersion", "Device Name"), "labelDeviceName_2", Cloud },
    { "labelModel", QT_TRANSLATE_NOOP("CSystemVersion", "Model"), "labelModel_2", Cloud },
    { "labelUUID", QT_TRANSLATE_NOOP("CSystemVersion", "UUID"), "labelUUID_2", Cloud },
    { "labelTUTKVersion", QT_TRANSLATE_NOOP("CSystemVersion", "Version"), "labelTUTKVersion_2", Cloud },
    { "label_4", QT_TRANSLATE_NOOP("CSystemVersion", "Cloud ID"), "labelCloudID", Normal },
    { "label_2", QT_TRANSLATE_NOOP("CSystemVersion", "Build Time"), "labelBuilTimeInfo", Normal },
    { "label_3", QT_TRANSLATE_NOOP("CSystemVersion", "Run Status"), "labelRunStatusInfo", Normal },
    { "label_6", QT_TRANSLATE_NOOP("CSystemVersion", "Record Channels"), "labelRecordChansInfo", Normal },
    { "label_7", QT_TRANSLATE_NOOP("CSystemVersion", "Expansion Channels"), "labelExChansInfo", Never },
    { "label_8", QT_TRANSLATE_NOOP("CSystemVersion", "Alarm In Channels"), "labelAlarmInChannels", Normal },
    { "label_9", QT_TRANSLATE_NOOP("CSystemVersion", "Alarm Out Channels"), "labelAlarmOutChannels", Normal },
    { "label_10", QT_TRANSLATE_NOOP("CSystemVersion", "Extra Channels"), "labelExtraChannel", Both },
    { "label_5", QT_TRANSLATE_NOOP("CSystemVersion", "Nat Status"), "labelNatStatus", Both },
    { "label_11", QT_TRANSLATE_NOOP("CSystemVersion", "Nat Status Code"), "labelNatStatusCode", Both },
};
// m_rows must have exactly this many entries: buildForm fills this many, and the lookups walk the
// whole array and dereference every label.
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);
// The position of the "label" row in kRows. It must move with that row, since the update button
// sits beside it and applyLayout rewrites its caption.
constexpr int kVersionRow = 1;

// The text of a fixed field up to its NUL, never past the field.
QByteArray fieldText(const char *field, size_t size)
{
    // strnlen stops at the field's size, so a field filled to its last byte without a NUL is still
    // read correctly.
    return QByteArray(field, int(strnlen(field, size)));
}

// Parts that form no valid date or time, such as month 0, make this return an empty string.
QString buildTime(const SYSTEM_VIRSION_INFO &r)
{
    const QDateTime when(
        QDate(r.BuildYear, r.BuildMonth, r.BuildDay), QTime(r.BuildHour, r.BuildMinute, r.BuildSecond));
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The labels and buttons come from buildForm, so everything that names, hides or connects them has
// to follow it.
CSystemVersion::CSystemVersion(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemVersion"));
    setWindowTitle(QStringLiteral("CSystemVersion"));
    resize(895, 745);
    char *buffer = nullptr;
    setConfigBuffer(kConfigId, &buffer, kLength);
    buildForm();

    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnUpdate->setFixedSize(25, 25);
    m_btnUpdate->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/update.png")));
    m_btnUpdate->setIconSize(QSize(25, 25));
    m_btnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    connect(m_btnOK, &QToolButton::clicked, this, &CSystemVersion::returnToMainPanel);

    // The page offers no update and no application codes.
    m_rows[10].caption->hide();
    // Index 10 is the "Expansion Channels" row, the one marked Never. The number must follow that
    // row if the table changes.
    m_rows[10].value->hide();
    m_btnUpdate->hide();
    m_labelProgress->hide();
    m_codeFrame->hide();
    // The code stays hidden until a reading in the cloud layout draws one.
    m_labelQr->hide();
    // These two values can be marked with the mouse and copied.
    for (const char *selectable : { "labelVersionInfo", "labelCloudID" })
        valueLabel(selectable)->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

CSystemVersion::~CSystemVersion() = default;

void CSystemVersion::buildForm()
{
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_4"));
    outer->setContentsMargins(40, 40, 20, 20);

    auto *values = new QGridLayout;
    values->setObjectName(QStringLiteral("gridLayout_3"));
    values->setVerticalSpacing(scaledPixels(20));
    values->setHorizontalSpacing(scaledPixels(20));
    // The table index is also the grid row and the index into m_rows, so the three stay in step.
    for (int i = 0; i < kRowCount; ++i) {
        const RowSpec &spec = kRows[i];
        m_rows[i].caption = new QLabel(tr(spec.text), this);
        m_rows[i].caption->setObjectName(QLatin1String(spec.caption));
        m_rows[i].value = new QLabel(this);
        m_rows[i].value->setObjectName(QLatin1String(spec.value));
        // The values are text sent by the device. Plain format shows any markup in them literally,
        // where QLabel's default would guess and might render it.
        m_rows[i].value->setTextFormat(Qt::PlainText);
        values->addWidget(m_rows[i].caption, i, 0);
        values->addWidget(m_rows[i].value, i, 1);
    }
    m_btnUpdate = new QToolButton(this);
    m_btnUpdate->setObjectName(QStringLiteral("toolButtonUpdate"));
    values->addWidget(m_btnUpdate, kVersionRow, 2);
    m_labelProgress = new QLabel(this);
    m_labelProgress->setObjectName(QStringLiteral("labelMVProgress"));
    values->addWidget(m_labelProgress, kVersionRow, 3);
    outer->addLayout(values, 0, 0, 2, 1, Qt::AlignTop);

    auto *qrGrid = new QGridLayout;
    qrGrid->setObjectName(QStringLiteral("gridLayout"));
    m_labelQr = new QLabel(this);
    m_labelQr->setObjectName(QStringLiteral("labelSnQRCode"));
    // drawQrCode scales its image to this same 115-pixel square.
    m_labelQr->setFixedSize(115, 115);
    qrGrid->addWidget(m_labelQr, 0, 0, Qt::AlignTop);
    outer->addLayout(qrGrid, 0, 2, 2, 1, Qt::AlignTop);

    m_codeFrame = new QFrame(this);
    m_codeFrame->setObjectName(QStringLiteral("codeFrame"));
    m_codeFrame->setFrameShape(QFrame::StyledPanel);
    auto *codes = new QVBoxLayout(m_codeFrame);
    const char *const captions[] = { QT_TRANSLATE_NOOP("CSystemVersion", "iPhone APP"),
        QT_TRANSLATE_NOOP("CSystemVersion", "Andriod APP"), QT_TRANSLATE_NOOP("CSystemVersion", "Cloud ID") };
    const char *const codeNames[] = { "labeliPhoneAPPQRCode", "labelAndroidAPPQRCode", "labelCloudQRCode" };
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(tr(captions[i]), m_codeFrame);
        caption->setAlignment(Qt::AlignCenter);
        codes->addWidget(caption);
        auto *code = new QLabel(m_codeFrame);
        code->setObjectName(QLatin1String(codeNames[i]));
        code->setFixedSize(145, 145);
        codes->addWidget(code);
    }
    outer->addWidget(m_codeFrame, 0, 3, 2, 1, Qt::AlignTop);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);

    auto *bottom = new QGridLayout;
    bottom->setObjectName(QStringLiteral("gridLayout_2"));
    // The stretching item in column 0 pushes the OK button to the right.
    bottom->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_btnOK = new QToolButton(this);
    m_btnOK->setObjectName(QStringLiteral("toolButtonOK"));
    m_btnOK->setText(tr("OK"));
    m_btnOK->setFixedSize(scaledPixels(75), scaledPixels(25));
    bottom->addWidget(m_btnOK, 0, 1);
    outer->addLayout(bottom, 2, 0, 1, 3);
}

// Searches m_rows by object name and returns null for an unknown one. The callers here use the
// result unchecked, so the names they pass must appear in kRows.
QLabel *CSystemVersion::valueLabel(const char *objectName) const
{
    for (const Row &row : m_rows) {
        if (row.value->objectName() == QLatin1String(objectName))
            return row.value;
    }
    return nullptr;
}

QLabel *CSystemVersion::captionLabel(const char *objectName) const
{
    for (const Row &row : m_rows) {
        if (row.caption->objectName() == QLatin1String(objectName))
            return row.caption;
    }
    return nullptr;
}

QString CSystemVersion::versionNumberText(uint32_t word)
{
    // Missing leading digits count as zeros.
    const QString hex = QString::number(word, 16).rightJustified(7, QLatin1Char('0'));
    // After padding, a 32-bit word has 7 or 8 digits, so n - 6 is 1 or 2 and the first part is
    // never empty.
    const int n = int(hex.size());
    // Digits are taken at face value, so "10" is 10 and not 16. A pair with a letter, such as
    // "0a", does not parse as decimal and counts as 0.
    auto part = [](const QString &digits) {
        bool ok = false;
        const int value = digits.toInt(&ok, 10);
        return ok ? value : 0;
    };
    return QStringLiteral("V%1.%2.%3.%4")
        .arg(part(hex.left(n - 6)))
        .arg(part(hex.mid(n - 6, 2)))
        .arg(part(hex.mid(n - 4, 2)))
        .arg(part(hex.mid(n - 2, 2)));
}

// Switches the rows between the two layouts. It must run before the fill methods, because it shows
// the QR label that fillCloud may then hide again.
void CSystemVersion::applyLayout(bool cloud)
{
    for (int i = 0; i < kRowCount; ++i) {
        if (kRows[i].shown == Cloud || kRows[i].shown == Normal) {
            // For a Cloud row the bracket is true, so it shows when cloud is true; for a Normal
            // row it is false, so it shows when cloud is false.
            const bool visible = (kRows[i].shown == Cloud) == cloud;
            m_rows[i].caption->setVisible(visible);
            m_rows[i].value->setVisible(visible);
        }
    }
    m_labelQr->setVisible(cloud);
    // The version row is present in both layouts, so its caption is set each time and not only for
    // the cloud one.
    m_rows[kVersionRow].caption->setText(cloud ? tr("Hardware Version") : tr("Version"));
}

// Fills the page from record(), with nResult deciding only whether the widgets are enabled. The
// base class gets the unchanged arguments at the end.
void CSystemVersion::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // OK is the way off this page, so it stays usable when the reading failed.
        if (child != m_btnOK)
            child->setEnabled(nResult != 0);
    }
    // The device information is fetched anew for each reply, so the layout follows the login type
    // of the device that answered.
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    CGlobalLogic::Instance()->getDeviceInfo(lDeviceID, &device);
    const bool cloud = device.LoginType == 4;
    applyLayout(cloud);
    qCDebug(lcSystemVersion) << "Update System Version";

    const SYSTEM_VIRSION_INFO &r = *record();
    if (cloud)
        fillCloud(r, device.AnalogChan + device.DigitalChan);
    else
        fillNormal(r);

    // The position is the status value. The range test below guards the array, and any status
    // outside 0 to 3 shows an empty text.
    static const char *const natTexts[]
        = { QT_TRANSLATE_NOOP("CSystemVersion", "Disabled"), QT_TRANSLATE_NOOP("CSystemVersion", "Detecting DNS"),
              QT_TRANSLATE_NOOP("CSystemVersion", "Connecting"), QT_TRANSLATE_NOOP("CSystemVersion", "Connected") };
    valueLabel("labelNatStatus")->setText(r.NatStatus >= 0 && r.NatStatus <= 3 ? tr(natTexts[r.NatStatus]) : QString());
    valueLabel("labelNatStatusCode")
        ->setText(QString::fromLocal8Bit(fieldText(r.NatStatusCode, sizeof r.NatStatusCode)));

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Fills the rows of the ordinary layout, together with the version and extra channel rows that
// both layouts have.
void CSystemVersion::fillNormal(const SYSTEM_VIRSION_INFO &r)
{
    valueLabel("labelVersionInfo")->setText(QString::fromLocal8Bit(fieldText(r.Version, sizeof r.Version)));
    valueLabel("labelBuilTimeInfo")->setText(buildTime(r));
    // Integer division drops the remainder: 125 is shown as 2.
    valueLabel("labelRunStatusInfo")->setText(QString::number(r.RunTime / 60));
    // Widening the first count makes the sum 64-bit, so two large counts cannot overflow an int.
    valueLabel("labelRecordChansInfo")->setText(QString::number(qint64(r.Channels1) + r.Channels2));
    valueLabel("labelExChansInfo")->setText(QStringLiteral("0"));
    valueLabel("labelAlarmInChannels")->setText(QString::number(r.AlarmIn));
    valueLabel("labelAlarmOutChannels")->setText(QString::number(r.AlarmOut));
    valueLabel("labelExtraChannel")->setText(QString::number(r.ExtraChannels));
    const QByteArray second = fieldText(r.SecondId, sizeof r.SecondId);
    // The record's own cloud ID is used only if SecondId is not empty and the flag is set;
    // otherwise the row shows the global device serial. SecondId serves only as a condition and is
    // not displayed.
    const QByteArray cloudId = !second.isEmpty() && r.CloudIdFlag != 0
        ? fieldText(r.CloudId, sizeof r.CloudId)
        : fieldText(g_configDeviceSerial, sizeof g_configDeviceSerial);
    valueLabel("labelCloudID")->setText(QString::fromLocal8Bit(cloudId));
}

// channels is the sum of the device's analog and digital channels, which the record does not
// supply; it ends up in the model name.
void CSystemVersion::fillCloud(const SYSTEM_VIRSION_INFO &r, int channels)
{
    valueLabel("labelVersionInfo")->setText(QString::fromLocal8Bit(fieldText(r.Version, sizeof r.Version)));
    // Without hardware data these labels are cleared, so they do not go on showing the previous
    // reading's text.
    if (r.HardwareFlag <= 0) {
        for (const char *name : { "labelBuilTimeInfo", "labelFirmwareVersion_2", "labelDeviceName_2", "labelModel_2" })
            valueLabel(name)->clear();
    } else {
        valueLabel("labelBuilTimeInfo")->setText(buildTime(r));
        const QString hardware = QString::fromLocal8Bit(fieldText(r.HardwareText, sizeof r.HardwareText));
        // With hardware text "X", a build date of 2 January 2020 and 16 channels, the firmware row
        // reads X_20200102 and the name and model rows read XB-16.
        const QString date = QDate(r.BuildYear, r.BuildMonth, r.BuildDay).toString(QStringLiteral("yyyyMMdd"));
        valueLabel("labelFirmwareVersion_2")->setText(QStringLiteral("%1_%2").arg(hardware, date));
        const QString model = QStringLiteral("%1B-%2").arg(hardware).arg(channels);
        valueLabel("labelDeviceName_2")->setText(model);
        valueLabel("labelModel_2")->setText(model);
        valueLabel("labelTUTKVersion_2")->setText(versionNumberText(r.VersionWord));
    }
    if (r.UuidFlag > 0) {
        const QByteArray uuid = fieldText(r.Uuid, sizeof r.Uuid);
        valueLabel("labelUUID_2")->setText(QString::fromLocal8Bit(uuid));
        // applyLayout has just shown the label, so when no code can be drawn it is hidden again;
        // otherwise an earlier device's code would stay on screen.
        if (!drawQrCode(uuid.constData()))
            m_labelQr->hide();
    } else {
        valueLabel("labelUUID_2")->clear();
        m_labelQr->hide();
    }
}

// Encodes the text, paints it into m_image at five pixels per module and puts the scaled result on
// the label. False means nothing was drawn and the label is untouched, which leaves hiding it to
// the caller.
bool CSystemVersion::drawQrCode(const char *text)
{
    // The encoder and the pixel buffer are created on first use and reused. kImageBytes must hold
    // the largest accepted symbol, (5 * kMaxModules + 11) squared times 3 bytes.
    if (!m_encoder) {
        m_encoder = std::make_unique<QrEncoder>();
        m_moduleCount = 0;
        m_image.assign(kImageBytes, 0);
    }
    // Level M, the smallest version, the encoder's mask. A symbol the buffer
    // cannot hold is not drawn.
    if (!m_encoder->encode(1, 0, true, -1, text, 0) || m_encoder->m_symbolSize > kMaxModules)
        return false;
    const int n = m_encoder->m_symbolSize;
    m_moduleCount = n;
    // Each side has a white border of five pixels and there is one spare row and column. For 21
    // modules that is 105 + 10 + 1 = 116 pixels, of which the loops paint 115; the fill with 0xff
    // keeps the spare ones white.
    const int w = 5 * n + 11;
    std::memset(m_image.data(), 0xff, size_t(w) * size_t(w) * 3);
    for (int row = 0; row < 5 * n + 10; ++row) {
        for (int col = 0; col < 5 * n + 10; ++col) {
            const bool border = row < 5 || row >= 5 * n + 5 || col < 5 || col >= 5 * n + 5;
            // The border test must come first, as it keeps the indexes in range. With 21 modules,
            // column 5 maps to module 0 and column 109 to module 20, while columns 4 and 110 would
            // map to -1 and 21. The array is indexed by column, then row.
            const bool dark = !border && m_encoder->m_modules[col / 5 - 1][row / 5 - 1] != 0;
            std::memset(m_image.data() + (size_t(row) * size_t(w) + size_t(col)) * 3, dark ? 0 : 0xff, 3);
        }
    }
    // An earlier reading or the constructor may have hidden the label.
    m_labelQr->show();
    // QImage uses m_image without copying it, and w * 3 tells it that the rows are packed. The
    // scaled pixmap set below has its own pixels, so the buffer can be reused for the next code.
    const QImage image(m_image.data(), w, w, w * 3, QImage::Format_RGB888);
    if (image.isNull()) {
        m_labelQr->hide();
        // The label is already hidden here, so true leaves the caller nothing to do.
        return true;
    }
    m_qrSide = w;
    m_labelQr->setFixedSize(115, 115);
    // Fast scaling picks whole pixels without blending, so the modules stay pure black and white.
    // A symbol of 25 modules shrinks from 136 to 115 pixels.
    m_labelQr->setPixmap(QPixmap::fromImage(image.scaled(115, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return true;
}
