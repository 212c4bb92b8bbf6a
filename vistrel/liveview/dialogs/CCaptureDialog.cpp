/*
 * Presents a captured picture with its details and lets the user accept or cancel. The constructor
 * builds the widgets, fills in the captions and then adjusts sizes and behaviour. setCaptureInfo
 * loads the picture and fills the value labels; it has to run before the dialog is shown, because
 * showEvent scales the picture loaded there and skips that step when there is none. The text
 * getters read the values back from the widgets.
 */
#include "CCaptureDialog.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "ui/BoxDialogLabel.h"
#include "ui/ScaledPixels.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Creates the label empty. Its object name is the key by which retranslateUi finds it later, so
// the names in both places must match.
QLabel *formLabel(const char *name, QWidget *parent)
{
    QLabel *label = boxDialogLabel(QString(), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CCaptureDialog::CCaptureDialog(QWidget *parent)
    : CBoxDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CCaptureDlg"));
    setWindowTitle(tr("Capture Infomation"));
    // Has to come first: retranslateUi and everything below it use the widgets created here.
    setupUi();
    retranslateUi();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_path.clear();
    m_loaded = false;
    m_grid->setContentsMargins(scaledPixels(10), scaledPixels(50), scaledPixels(10), scaledPixels(10));
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_reason->setText(tr("Daily maintenance"));
    m_reason->selectAll();
    for (QToolButton *button : { m_save, m_cancel }) {
        // Both buttons now share one name in place of those given by setupUi, so they can no
        // longer be looked up individually by name.
        button->setObjectName(QStringLiteral("CommonToolButton"));
        // A fixed size sets minimum and maximum together and so replaces the 75 x 30 minimum from
        // setupUi.
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
    }
    connect(m_save, &QToolButton::clicked, this, &CCaptureDialog::onSavePicure);
    connect(m_cancel, &QToolButton::clicked, this, &CCaptureDialog::onCancel);
    m_savePath->setEnabled(true);
    // Read-only but enabled, so the path can still be selected and copied while typing cannot
    // change it.
    m_savePath->setReadOnly(true);
    m_reason->hide();
    m_reasonLabel->hide();
    setFixedSize(scaledPixels(750), scaledPixels(450));
}

// Lays out two columns, the picture on the left and the details on the right, with a bottom row
// across both for the save path and the buttons. Layouts created without a parent get one when
// they are added to another layout.
void CCaptureDialog::setupUi()
{
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(6);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBoxPic"));
    m_groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *groupGrid = new QGridLayout(m_groupBox);
    groupGrid->setObjectName(QStringLiteral("gridLayout_3"));
    auto *groupBox = new QVBoxLayout;
    groupBox->setObjectName(QStringLiteral("verticalLayout"));
    m_picture = formLabel("Picture", m_groupBox);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_picture->setAlignment(Qt::AlignCenter);
    groupBox->addWidget(m_picture, 0, Qt::AlignCenter);
    groupGrid->addLayout(groupBox, 0, 0);
    m_grid->addWidget(m_groupBox, 0, 0);

    auto *info = new QGridLayout;
    info->setObjectName(QStringLiteral("gridLayout_2"));
    info->setHorizontalSpacing(6);
    info->setVerticalSpacing(20);
    info->setContentsMargins(0, 20, 0, 0);
    info->addWidget(formLabel("label_11", this), 0, 0);
    m_deviceName = formLabel("labelDeviceName", this);
    info->addWidget(m_deviceName, 0, 1);
    info->addWidget(formLabel("label_13", this), 1, 0);
    m_channel = formLabel("labelChannel", this);
    info->addWidget(m_channel, 1, 1);
    info->addWidget(formLabel("label", this), 2, 0);
    m_dateTime = formLabel("labelDateTime", this);
    info->addWidget(m_dateTime, 2, 1);
    info->addWidget(formLabel("label_3", this), 3, 0);
    m_format = formLabel("labelFormat", this);
    info->addWidget(m_format, 3, 1);
    info->addWidget(formLabel("label_5", this), 4, 0);
    m_size = formLabel("labelSize", this);
    info->addWidget(m_size, 4, 1);
    info->addWidget(formLabel("label_7", this), 5, 0);
    info->addWidget(formLabel("label_8", this), 5, 1);
    // The expanding spacer takes the spare height and so pushes the detail rows to the top.
    info->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    m_reasonLabel = formLabel("labelReson", this);
    info->addWidget(m_reasonLabel, 9, 0);
    m_reason = new QTextEdit(this);
    m_reason->setObjectName(QStringLiteral("textEditReason"));
    m_reason->setMaximumHeight(150);
    m_reason->setContextMenuPolicy(Qt::NoContextMenu);
    // Text pasted with formatting is reduced to plain text.
    m_reason->setAcceptRichText(false);
    // Spans both columns, unlike the caption two grid rows above it.
    info->addWidget(m_reason, 11, 0, 1, 2);
    m_grid->addLayout(info, 0, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->setSpacing(6);
    bottom->addWidget(formLabel("label_10", this));
    m_savePath = new QLineEdit(this);
    m_savePath->setObjectName(QStringLiteral("lineEditSavePath"));
    m_savePath->setMinimumWidth(300);
    m_savePath->setContextMenuPolicy(Qt::NoContextMenu);
    bottom->addWidget(m_savePath);
    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("toolButtonSave"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    for (QToolButton *button : { m_save, m_cancel }) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        button->setMinimumSize(75, 30);
        bottom->addWidget(button);
    }
    m_grid->addLayout(bottom, 1, 0, 1, 2);
}

void CCaptureDialog::retranslateUi()
{
    auto text = [this](const char *name, const char *source) {
        // A name that matches no label is skipped silently. Only captions are set here; the value
        // labels get their text from setCaptureInfo.
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setText(tr(source));
    };
    text("label_11", "Device:");
    text("label_13", "Channel:");
    text("label", "Time:");
    text("label_3", "Format:");
    text("label_5", "Size:");
    text("labelReson", "Reason:");
    text("label_10", "Save Path:");
    m_save->setText(tr("Save"));
    m_cancel->setText(tr("Cancel"));
}

// A known suffix wins over the content, so a PNG file named shot.bmp gives BMP. Only other
// suffixes make the reader look at the file: JPEG data in shot.dat gives JPG. The result is empty
// when the format cannot be recognised.
QString CCaptureDialog::formatName(const QString &path)
{
    // By the file's own suffix: a folder named after a format says nothing
    // about the picture in it.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral("BMP");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("JPG");
    if (suffix == QLatin1String("png"))
        return QStringLiteral("PNG");
    QByteArray format = QImageReader::imageFormat(path).toUpper();
    if (format == "JPEG")
        format = "JPG";
    return QString::fromLatin1(format);
}

// Gives the largest size with the picture's aspect ratio that fits into the label, with fractions
// cut off. It enlarges small pictures too.
QSize CCaptureDialog::fittedSize(const QSize &picture, const QSize &label)
{
    // Guards the two divisions below against a zero side.
    if (picture.width() <= 0 || picture.height() <= 0)
        return label;
    const float r1 = float(picture.width()) / float(picture.height());
    const float r2 = float(picture.height()) / float(picture.width());
    const int lw = label.width();
    const int lh = label.height();
    // The label is relatively wider than the picture, so the height limits. 640 x 480 in 530 x 320
    // needs a width of 426.67 and becomes 426 x 320.
    if (float(lw) >= float(lh) * r1)
        return QSize(int(float(lh) * r1), lh);
    // The width limits. 1920 x 1080 in 530 x 320 would need a width of 568 at full height, so it
    // becomes 530 x 298.
    if (float(lh) >= float(lw) * r2)
        return QSize(lw, int(float(lw) * r2));
    // Reached only if rounding makes both comparisons fail, as one of them holds in exact
    // arithmetic.
    return QSize(lw, lh);
}

// Returns 0 on success and -1 when the path is empty or the picture cannot be loaded. The device
// and channel labels are updated in both cases, the other details only on success.
int CCaptureDialog::setCaptureInfo(long device, int channel, int, const QString &path)
{
    Tesra_DeviceInfo info;
    // Zeroed first so that the name reads as empty if the lookup fills nothing in.
    std::memset(&info, 0, sizeof info);
    CGlobalLogic::Instance()->getDeviceInfo(device, &info);
    m_deviceName->setText(RecordText::text(info.Name, sizeof info.Name));
    // Channels count from 0 in the code and from 1 on screen.
    m_channel->setText(QStringLiteral("%1").arg(channel + 1));

    m_path = path;
    // Loaded into a local image so that a failed load does not replace m_image; the cleared
    // m_loaded then keeps showEvent from drawing the old picture.
    QImage image;
    if (path.isEmpty() || !image.load(path)) {
        m_loaded = false;
        return -1;
    }
    m_image = image;
    m_loaded = true;
    // Splits the path at its last slash: /shots/a.jpg gives the title a.jpg and the save path
    // /shots. Without a slash both show the whole text.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    m_groupBox->setTitle(slash < 0 ? path : path.mid(slash + 1));
    // This is the time of the call, not one read from the picture file.
    m_dateTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    const QString format = formatName(path);
    // An unrecognised format leaves the label's earlier text in place.
    if (!format.isEmpty())
        m_format->setText(format);
    m_size->setText(QStringLiteral("%1*%2").arg(m_image.width()).arg(m_image.height()));
    m_savePath->setText(slash < 0 ? path : path.left(slash));
    // Restores the full frame on each call, because showEvent shrinks the label to the fitted
    // size. Otherwise the next picture would be fitted into the space left by the previous one.
    m_picture->setFixedSize(scaledPixels(530), scaledPixels(320));
    return 0;
}

void CCaptureDialog::showEvent(QShowEvent *event)
{
    // The frame's own show handling (centring on the parent) is left out on
    // purpose, as in the other box dialogs.
    if (event->type() != QEvent::Show || m_image.isNull() || !m_loaded)
        return;
    // The label's current size is the frame to fit into, so it must be read before the next line
    // changes it.
    const QSize size = fittedSize(m_image.size(), m_picture->size());
    m_picture->setFixedSize(size);
    // The aspect ratio can be ignored here since size already follows it.
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Only ends the dialog with the accepted result; no file is written here.
void CCaptureDialog::onSavePicure()
{
    accept();
}

void CCaptureDialog::onBrowseSavePath()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), m_savePath->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled folder dialog returns an empty string, which keeps the previous path.
    if (!folder.isEmpty())
        m_savePath->setText(folder);
}

void CCaptureDialog::onCancel()
{
    // close() of a modal dialog ends its run with reject (result 0).
    reject();
}

// Like the other getters, returns what the widget shows at the moment, so it is empty until
// setCaptureInfo has run.
QString CCaptureDialog::deviceText() const
{
    return m_deviceName->text();
}

// The number as displayed, one higher than the channel passed in.
QString CCaptureDialog::channelText() const
{
    return m_channel->text();
}

QString CCaptureDialog::formatText() const
{
    return m_format->text();
}

// Width and height of the loaded picture in pixels, such as 1920*1080, not of its scaled display.
QString CCaptureDialog::sizeText() const
{
    return m_size->text();
}

// The folder part for a path with a slash, without the file name; pictureTitle holds that.
QString CCaptureDialog::savePathText() const
{
    return m_savePath->text();
}

QString CCaptureDialog::pictureTitle() const
{
    return m_groupBox->title();
}
