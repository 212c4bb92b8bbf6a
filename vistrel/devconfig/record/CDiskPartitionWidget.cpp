/*
 * Lets the user divide a disk between a record part and a picture part in a modal dialog with two
 * linked number fields. The caller sets m_total, m_recordSize and m_snapshotSize before exec,
 * showEvent writes the sizes into the fields, and an edit in one field recalculates the other so
 * that both sizes add up to m_total. The flags m_recordArmed and m_pictureArmed stop such a
 * written value from coming back as an edit. onBtnOK accepts only when both parts are large
 * enough, and the caller then reads the sizes from the same members.
 */
#include "CDiskPartitionWidget.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>

namespace {

// Applies to each part on its own, so a disk under 2048 MB in total cannot be accepted: 1024 for
// one part of 2000 leaves 976.
constexpr int kLeastPart = 1024; // megabytes

// Empty text, letters and numbers beyond the int range count as 0, so they are not cut to m_total
// like a number that is merely too large.
int numberOf(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CDiskPartitionWidget::CDiskPartitionWidget(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CDiskPartitionWidget"));
    m_recordArmed = true;
    m_pictureArmed = true;
    // The fields and buttons must exist before the connections below.
    buildForm();
    setWindowTitle(tr("Partiton"));
    connect(m_editPicture, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onPicPartitionChanged);
    connect(m_editRecord, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onRecPartitionChanged);
    connect(m_btnOK, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnOK);
    connect(m_btnCancel, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnCancel);
    m_btnOK->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnCancel->setObjectName(QStringLiteral("CommonToolButton"));
}

void CDiskPartitionWidget::buildForm()
{
    m_outer = new QGridLayout(this);
    m_outer->setObjectName(QStringLiteral("gridLayout_3"));
    m_outer->setSpacing(10);
    // Created without a parent; addLayout below hands both inner grids to m_outer.
    m_grid = new QGridLayout();
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(10);
    m_grid->setContentsMargins(10, 10, 10, 10);
    m_buttons = new QGridLayout();
    m_buttons->setObjectName(QStringLiteral("gridLayout_2"));
    m_buttons->setSpacing(6);

    m_labelRecord = new QLabel(tr("Record Partition"), this);
    m_labelRecord->setObjectName(QStringLiteral("labelRecordPartition"));
    m_editRecord = new QLineEdit(this);
    m_editRecord->setObjectName(QStringLiteral("lineEditRecordPartition"));
    auto *unitRecord = new QLabel(QStringLiteral("M"), this);
    unitRecord->setObjectName(QStringLiteral("label_3"));
    m_labelPicture = new QLabel(tr("Picture Partition"), this);
    m_labelPicture->setObjectName(QStringLiteral("labelPicturePartition"));
    m_editPicture = new QLineEdit(this);
    m_editPicture->setObjectName(QStringLiteral("lineEditPicturePartition"));
    auto *unitPicture = new QLabel(QStringLiteral("M"), this);
    unitPicture->setObjectName(QStringLiteral("label_4"));
    m_grid->addWidget(m_labelRecord, 0, 0);
    m_grid->addWidget(m_editRecord, 0, 1);
    m_grid->addWidget(unitRecord, 0, 2);
    m_grid->addWidget(m_labelPicture, 1, 0);
    m_grid->addWidget(m_editPicture, 1, 1);
    m_grid->addWidget(unitPicture, 1, 2);

    m_btnOK = new QToolButton(this);
    m_btnOK->setObjectName(QStringLiteral("toolButtonOK"));
    m_btnOK->setText(tr("OK"));
    m_btnCancel = new QToolButton(this);
    m_btnCancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_btnCancel->setText(tr("Cancel"));
    // One expanding spacer on each side keeps OK and Cancel centred.
    m_buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_buttons->addWidget(m_btnOK, 0, 1);
    m_buttons->addWidget(m_btnCancel, 0, 2);
    m_buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);

    m_outer->addLayout(m_grid, 0, 0);
    m_outer->addLayout(m_buttons, 1, 0);

    // Design sizes at the interface scale.
    setFixedSize(scaledPixels(380), scaledPixels(200));
    const int margin = scaledPixels(40);
    m_outer->setContentsMargins(margin, margin, margin, margin);
    m_grid->setHorizontalSpacing(scaledPixels(15));
    m_grid->setVerticalSpacing(scaledPixels(15));
    for (QWidget *w : { static_cast<QWidget *>(m_labelRecord), static_cast<QWidget *>(m_editRecord),
             static_cast<QWidget *>(m_editPicture) })
        w->setFixedSize(scaledPixels(140), scaledPixels(22));
    for (QToolButton *b : { m_btnOK, m_btnCancel })
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
}

void CDiskPartitionWidget::showEvent(QShowEvent *event)
{
    if (event->type() != QEvent::Show)
        return;
    m_recordArmed = true;
    m_pictureArmed = true;
    // With 300000 of 400000 this fires onRecPartitionChanged, which computes 100000 and writes the
    // picture field with that handler off. The next setText then repeats the same text, for which
    // QLineEdit sends no textChanged.
    m_editRecord->setText(QStringLiteral("%1").arg(m_recordSize));
    m_editPicture->setText(QStringLiteral("%1").arg(m_snapshotSize));
}

void CDiskPartitionWidget::onRecPartitionChanged(QString text)
{
    if (!m_recordArmed)
        return;
    // Writing the picture field emits textChanged at once; without this, onPicPartitionChanged
    // would answer by writing the record field while the user types in it.
    m_pictureArmed = false;
    const int value = numberOf(text);
    // With m_total 400000, an entry of 500000 becomes 400000 and 0, and an entry of -5 becomes 0
    // and 400000.
    if (value < 0 || value > m_total) {
        m_recordSize = value < 0 ? 0 : m_total;
        m_snapshotSize = m_total - m_recordSize;
        // The other field first, while its handler is off; writing our own
        // field runs this handler once more with a value in range.
        m_editPicture->setText(QStringLiteral("%1").arg(m_snapshotSize));
        m_editRecord->setText(QStringLiteral("%1").arg(m_recordSize));
    } else {
        m_recordSize = value;
        m_snapshotSize = m_total - value;
        m_editPicture->setText(QStringLiteral("%1").arg(m_snapshotSize));
    }
    m_pictureArmed = true;
}

// Mirror of onRecPartitionChanged: with m_total 400000, typing 150000 here writes 250000 into the
// record field.
void CDiskPartitionWidget::onPicPartitionChanged(QString text)
{
    if (!m_pictureArmed)
        return;
    m_recordArmed = false;
    const int value = numberOf(text);
    if (value < 0 || value > m_total) {
        m_snapshotSize = value < 0 ? 0 : m_total;
        m_recordSize = m_total - m_snapshotSize;
        // The record field goes first because the nested call made by the next line arms its
        // handler again on return.
        m_editRecord->setText(QStringLiteral("%1").arg(m_recordSize));
        m_editPicture->setText(QStringLiteral("%1").arg(m_snapshotSize));
    } else {
        m_snapshotSize = value;
        m_recordSize = m_total - value;
        m_editRecord->setText(QStringLiteral("%1").arg(m_recordSize));
    }
    m_recordArmed = true;
}

void CDiskPartitionWidget::onBtnOK()
{
    if (m_recordSize < kLeastPart) {
        showFancyMessage(tr("Record partition size can not be less than 1G"));
    } else if (m_snapshotSize < kLeastPart) {
        showFancyMessage(tr("Snap partition size can not be less than 1G"));
    } else {
        accept();
    }
}

// reject() makes exec return 0, so the caller leaves without filling an operation.
void CDiskPartitionWidget::onBtnCancel()
{
    reject();
}

void CDiskPartitionWidget::paintEvent(QPaintEvent *event)
{
    CBoxDialog::paintEvent(event);
}

void CDiskPartitionWidget::resizeEvent(QResizeEvent *event)
{
    CBoxDialog::resizeEvent(event);
}
