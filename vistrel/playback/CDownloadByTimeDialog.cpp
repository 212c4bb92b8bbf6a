/*
 * Lets the user narrow the span of a record to the part to download. The constructor fills both
 * edits from the record and sets their outer limits; onOK commits typed text, checks the order,
 * and either accepts or keeps the dialog open. beginTime and endTime read the edits directly, so a
 * caller must fetch them while the dialog still exists.
 */
#include "CDownloadByTimeDialog.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CDownloadByTimeDialog::CDownloadByTimeDialog(const Tesra_RecordInfo *record, QWidget *parent)
    : QDialog(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("CDownloadByTimeDialog"));
    auto *layout = new QGridLayout(this);
    layout->setSpacing(scaledPixels(4));
    layout->setContentsMargins(scaledPixels(10), scaledPixels(25), scaledPixels(10), scaledPixels(10));

    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The format is captured by reference, so this helper must stay within the constructor.
    auto makeEdit = [this, &format] {
        auto *edit = new QDateTimeEdit(this);
        edit->setFixedHeight(scaledPixels(25));
        edit->setDisplayFormat(format);
        return edit;
    };
    m_beginEdit = makeEdit();
    m_endEdit = makeEdit();
    // Times stay 64-bit: a record past 2038 keeps its span.
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record ? record->BeginTime : 0);
    // A null record makes both times 0. The limits below then leave no span that onOK would
    // accept.
    const QDateTime end = QDateTime::fromSecsSinceEpoch(record ? record->EndTime : 0);
    // The limits first, so that the values are not clamped by the defaults.
    m_beginEdit->setMinimumDateTime(begin);
    m_beginEdit->setDateTime(begin);
    // Each edit is limited on its outer side only. Once onOK has made sure that the begin is
    // earlier than the end, both lie within the record.
    m_endEdit->setMaximumDateTime(end);
    m_endEdit->setDateTime(end);

    layout->addWidget(new QLabel(tr("begin time:"), this), 0, 0);
    layout->addWidget(m_beginEdit, 0, 1);
    layout->addWidget(new QLabel(tr("end time:"), this), 1, 0);
    layout->addWidget(m_endEdit, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scaledPixels(4));
    auto makeButton = [this](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(85), scaledPixels(25));
        return button;
    };
    m_downloadButton = makeButton(tr("Download"));
    m_cancelButton = makeButton(tr("Cancel"));
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons, 2, 1);

    connect(m_downloadButton, &QToolButton::clicked, this, &CDownloadByTimeDialog::onOK);
    connect(m_cancelButton, &QToolButton::clicked, this, &CDownloadByTimeDialog::onCancel);
}

QDateTime CDownloadByTimeDialog::beginTime() const
{
    return m_beginEdit->dateTime();
}

QDateTime CDownloadByTimeDialog::endTime() const
{
    return m_endEdit->dateTime();
}

void CDownloadByTimeDialog::onOK()
{
    // Moving the focus commits a value still being typed.
    if (m_beginEdit->hasFocus())
        m_endEdit->setFocus();
    else
        m_beginEdit->setFocus();
    // Parses the text at once, so the comparison below does not depend on a focus change being
    // delivered. Clicking a tool button does not take the focus from an edit.
    m_beginEdit->interpretText();
    m_endEdit->interpretText();
    // Equal times give 0 and are refused too; one second is the shortest span that passes. After
    // the message the dialog stays open with the values as entered.
    if (beginTime().secsTo(endTime()) <= 0) {
        showFancyMessage(tr("Begin time must be earlier end time."));
        return;
    }
    accept();
}

void CDownloadByTimeDialog::onCancel()
{
    reject();
}
