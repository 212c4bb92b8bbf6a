/*
 * Runs the lens join as a chain of steps linked by CGlobalLogic's signals. onMerge stores the two
 * limits and asks for a picture, onCapturePictrue turns the match on that picture into two
 * numbers, and setMultiLenConcat posts them as a JSON request; onRestore enters at the last step
 * with zeros. setDeviceInfo must come first, as captures and writes go to the device and channel
 * it sets. m_pending holds the requests that onDeviceJsonConfigSaved has yet to free.
 */
#include "CMultiLensJoinDlg.h"

#include "core/CGlobalLogic.h"
#include "core/NamedJsonRequest.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "core/VistrelLog.h"
#include "platform/CIniFile.h"
#include "sdk/quodrel/Quodrel.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kRight = 3; // device configuration
const QString kMaxKey = QStringLiteral("MultiLens/MaxValue");
const QString kMergeKey = QStringLiteral("MultiLens/MergeValue");

} // namespace

const char *const CMultiLensJoinDlg::kConfigName = "AVEnc.MultiLensJoin";

CMultiLensJoinDlg::CMultiLensJoinDlg(QWidget *parent)
    : CDialogWidget(parent, tr("Multi Lens Join"))
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("BoxDialog"));
    m_frame->setFixedSize(scaledPixels(320), scaledPixels(160));
    addContentWidget(m_frame);
    // The order matters: initStyle measures the button texts that retranslateUi sets on the
    // widgets setupUi creates. Without the texts, a long translation would not widen its button.
    setupUi();
    retranslateUi();
    initStyle();
    m_device = -1;
    m_channel = -1;
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_merge, &QToolButton::clicked, this, &CMultiLensJoinDlg::onMerge);
    connect(m_restore, &QToolButton::clicked, this, &CMultiLensJoinDlg::onRestore);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::capturePictureByMultiLensJoin, this, &CMultiLensJoinDlg::onCapturePictrue);
    connect(logic, &CGlobalLogic::deviceJsonConfigSaved, this, &CMultiLensJoinDlg::onDeviceJsonConfigSaved);
}

// The set holds plain pointers, so clearing it drops the addresses without destroying the
// requests.
CMultiLensJoinDlg::~CMultiLensJoinDlg()
{
    // Requests still out are left to the library, which may read them after
    // we are gone.
    m_pending.clear();
}

void CMultiLensJoinDlg::setupUi()
{
    auto *grid = new QGridLayout(m_frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_devInfo = new QLabel(m_frame);
    m_devInfo->setObjectName(QStringLiteral("labelDevInfo"));
    m_devInfo->setTextFormat(Qt::PlainText);
    grid->addWidget(m_devInfo, 0, 0, 1, 2);
    m_mergeLabel = new QLabel(m_frame);
    m_mergeLabel->setObjectName(QStringLiteral("label"));
    grid->addWidget(m_mergeLabel, 1, 0);
    m_mergeEdit = new QLineEdit(m_frame);
    m_mergeEdit->setObjectName(QStringLiteral("lineEditMergeValue"));
    grid->addWidget(m_mergeEdit, 1, 1);
    m_maxLabel = new QLabel(m_frame);
    m_maxLabel->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(m_maxLabel, 2, 0);
    m_maxEdit = new QLineEdit(m_frame);
    m_maxEdit->setObjectName(QStringLiteral("lineEditMaxValue"));
    grid->addWidget(m_maxEdit, 2, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 2);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch();
    m_merge = new QToolButton(m_frame);
    m_merge->setObjectName(QStringLiteral("btnMerge"));
    m_restore = new QToolButton(m_frame);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    m_cancel = new QToolButton(m_frame);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(m_merge);
    row->addWidget(m_restore);
    row->addWidget(m_cancel);
    row->addStretch();
    grid->addLayout(row, 4, 0, 1, 2);
}

void CMultiLensJoinDlg::retranslateUi()
{
    m_mergeLabel->setText(tr("Merge Value"));
    m_maxLabel->setText(tr("Maximum Value"));
    m_merge->setText(tr("Merge"));
    m_restore->setText(tr("Mutil.Restore"));
    m_cancel->setText(tr("Cancel"));
}

void CMultiLensJoinDlg::initStyle()
{
    auto *grid = static_cast<QGridLayout *>(m_frame->layout());
    const int gap = scaledPixels(10);
    grid->setContentsMargins(gap, gap, gap, gap);
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    m_mergeEdit->setFixedHeight(scaledPixels(25));
    m_maxEdit->setFixedHeight(scaledPixels(25));
    for (QToolButton *button : { m_merge, m_restore, m_cancel }) {
        // 75 wide unless a translation needs more: a clipped label reads as
        // another word.
        const int text = button->fontMetrics().horizontalAdvance(button->text()) + scaledPixels(8);
        button->setFixedSize(std::max(scaledPixels(75), text), scaledPixels(25));
        button->setObjectName(QStringLiteral("WhiteToolButton"));
    }
}

// Gives the path of the logged-in user's config.ini, or an empty string when there is no folder
// for the name. setDeviceInfo and onMerge then leave the file alone.
QString CMultiLensJoinDlg::userConfigPath() const
{
    Tesra_UserInfo user;
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString folder = userFolderPath(RecordText::text(user.Name, sizeof user.Name));
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

void CMultiLensJoinDlg::setDeviceInfo(long device, int channel)
{
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    CGlobalLogic::Instance()->getDeviceInfo(device, &info);
    m_devInfo->setText(QStringLiteral("%1  Ch%2").arg(RecordText::text(info.Name, sizeof info.Name)).arg(channel + 1));
    m_device = device;
    m_channel = channel;
    // Defaults first, so that without a user folder the limits of an earlier call do not linger.
    m_maxValue = 240;
    m_mergeValue = 32;
    const QString path = userConfigPath();
    if (!path.isEmpty()) {
        const CIniFile settings(path);
        m_maxValue = settings.Int(kMaxKey, 240);
        m_mergeValue = settings.Int(kMergeKey, 32);
    }
    m_maxEdit->setText(QString::number(m_maxValue));
    m_mergeEdit->setText(QString::number(m_mergeValue));
}

// Adding 0.5 before cutting off the fraction rounds to the nearest multiple of 16 for overlaps
// from 0 up. With limits 32 and 240, a raw 100 gives 6.75, cut to 6, so 96; a raw 300 gives 304
// and is held to 240; a raw 10 gives 16 and is raised to 32.
int CMultiLensJoinDlg::joinWidth(int raw, int mergeValue, int maxValue)
{
    int v = int(std::trunc(raw / 16.0 + 0.5)) * 16;
    v = std::min(v, maxValue);
    // Applied after the maximum, so the merge value wins if the two limits contradict each other.
    v = std::max(v, mergeValue);
    // The limits are free numbers and can undo the rounding: a maximum of 250 comes down to 240
    // here.
    return (v / 16) * 16;
}

QByteArray CMultiLensJoinDlg::joinText(int alpha, int mixSize)
{
    // Compact, members in name order, a line feed at the end: what the
    // device's own tools send.
    const QJsonObject member { { QStringLiteral("Alpha"), alpha }, { QStringLiteral("MixSize"), mixSize } };
    // The object is wrapped in an array of one: joinText(32, 64) gives [{"Alpha":32,"MixSize":64}]
    // and the line feed. QJsonObject sorts its keys itself.
    return QJsonDocument(QJsonArray { member }).toJson(QJsonDocument::Compact) + '\n';
}

// Starts a merge; onCapturePictrue carries on when the capture reports back. The limits are kept
// in members for that step, so typing in the fields meanwhile does not affect the running merge.
void CMultiLensJoinDlg::onMerge()
{
    m_mergeValue = m_mergeEdit->text().toInt();
    m_maxValue = m_maxEdit->text().toInt();
    const QString path = userConfigPath();
    if (!path.isEmpty()) {
        CIniFile(path).SetRaw(
            { qMakePair(kMaxKey, QString::number(m_maxValue)), qMakePair(kMergeKey, QString::number(m_mergeValue)) });
    }
    CGlobalLogic *logic = CGlobalLogic::Instance();
    m_picturePath = logic->getCapturePath() + QStringLiteral("/MultiLenPicture.bmp");
    // Removes the picture of an earlier merge, so that a capture which writes nothing leaves no
    // old file to be matched.
    if (QFile::exists(m_picturePath))
        QFile::remove(m_picturePath);
    logic->captureByChannel(m_device, m_channel, 0, 2, m_picturePath.toLocal8Bit().constData());
}

void CMultiLensJoinDlg::onCapturePictrue(long, int, int nRet, QString strPath)
{
    // A dialog closed during the capture drops the picture, so the device is not changed after the
    // operator has left.
    if (!isVisible())
        return;
    if (nRet < 0) {
        showFancyMessage(tr("Failed to capture"));
        return;
    }
    // Read as OpenCV's IMREAD_COLOR would: three channels in B, G, R order
    // (an unreadable file gives an empty matrix, which never matches). The
    // toolkit reads it so the program need not load OpenCV's image codecs.
    QImage image(strPath);
    if (!image.isNull())
        image.convertTo(QImage::Format_BGR888);
    // The matrix borrows the image's pixels without copying, so image must outlive picture. The
    // line length is passed because QImage pads rows to 4 bytes: 1001 pixels need 3003 bytes but
    // take 3004.
    cv::Mat picture;
    if (!image.isNull())
        picture = cv::Mat(image.height(), image.width(), CV_8UC3, image.bits(), size_t(image.bytesPerLine()));
    int32_t out[2] = { 0, 0 };
    if (!match(&picture, out, 2.0f, 120)) {
        showFancyMessage(tr("Match fail"));
        return;
    }
    // Only the second number from match is used, as the raw overlap. With a merge value of 32 and
    // a maximum of 240, a raw 100 becomes width 96 and is sent as Alpha 32 and MixSize 64.
    const int width = joinWidth(out[1], m_mergeValue, m_maxValue);
    setMultiLenConcat(m_mergeValue, width - m_mergeValue);
}

void CMultiLensJoinDlg::onRestore()
{
    setMultiLenConcat(0, 0);
}

void CMultiLensJoinDlg::setMultiLenConcat(int nAlpha, int nMixSize)
{
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // Checked here rather than in the button slots, so that merge and restore both pass through
    // it.
    if (!logic->getUserPower(kRight)) {
        showFancyMessage(tr("No Power!"));
        return;
    }
    const QByteArray text = joinText(nAlpha, nMixSize);
    NamedJsonRequest *request = NamedJsonRequest::create(kConfigName, text.constData(), kMessageCode);
    qCDebug(lcVistrelLive).noquote() << "setMultiLenConcat" << QString::fromUtf8(text);
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    logic->getDeviceInfo(m_device, &info);
    const int channel = info.DeviceType == 2 ? -1 : m_channel;
    // Registered before posting, so that even an early answer finds its request.
    m_pending.insert(request);
    if (logic->setDeviceConfig(m_device, channel, kCommand, request, int(sizeof *request)) <= 0) {
        // Not posted: no answer will come for it.
        m_pending.erase(request);
        NamedJsonRequest::destroy(request);
        showFancyMessage(CGlobalLogic::errorText(-1));
    }
}

void CMultiLensJoinDlg::onDeviceJsonConfigSaved(long, int, int nConfigType, const char *config, int, int result)
{
    if (nConfigType != kCommand || !config)
        return;
    // Only our own requests: another page's answer is its to free.
    const auto *request = reinterpret_cast<const NamedJsonRequest *>(config);
    // Looked up by address alone, so another page's record is not read here; hasName looks at the
    // contents only once the pointer is known to be ours.
    const auto found = m_pending.find(request);
    if (found == m_pending.end() || !NamedJsonRequest::hasName(config, kConfigName))
        return;
    // Taken out of the set before it is destroyed, so no dead address stays behind. config points
    // to the same record and must not be used from here on.
    m_pending.erase(found);
    NamedJsonRequest::destroy(request);
    // A hidden dialog has nobody to tell; the request is freed all the same.
    if (!isVisible())
        return;
    if (result < 0)
        showFancyMessage(CGlobalLogic::errorText(result));
    else
        showFancyMessage(tr("Successful operation"));
}
